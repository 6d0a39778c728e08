#include "tests/model/ModelTestSupport.h"

#include "common/TestEnvironment.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Document.h"
#include "engine/PDSDK.h"

namespace modeltest {

void LoadEngine()
{
    if (!PDF_IsSDKLoaded())
        PDF_LoadSDK(nullptr);
}

QString ScratchDir(const char* prefix)
{
    return QString::fromStdString(orvend::test::MakeScratchDir(prefix));
}

bool WritePdf(const QString& path, int pageCount)
{
    LoadEngine();
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->CreateNew(300, 500, pageCount) != 0)
        return false;
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    creator->Attach(document.get(), PD_CREATE_COMPRESS);
    return creator->Save(path.toUtf8().constData(), nullptr, nullptr) == PD_SAVE_OK;
}

}  // namespace modeltest
