#include "common/PageTexts.h"

#include <QFile>

#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"

namespace orvend::test {

QStringList PageTexts(const QString& path)
{
    QStringList texts;
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (document->Load(QFile::encodeName(path).constData(), 0) != 0)
        return texts;
    for (int i = 0; i < document->CountPages(); ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        EngineRef<IPD_TextPage> text(page ? page->GetTextPage() : nullptr);
        if (!text || text->Load() != 0) {
            texts.append(QString());
            continue;
        }
        const char* chars = text->GetText(0, text->CountChars());
        texts.append(QString::fromUtf8(chars ? chars : "").simplified());
    }
    return texts;
}

}  // namespace orvend::test
