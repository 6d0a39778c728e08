#include "app/Host.h"

CHost::CHost() : CHostInputDispatch(*this, *this)
{
}

CHost::~CHost() = default;

void CHost::Initialize()
{
    ClearCurrentTool();
    ClearKindColors();
}

void CHost::Shutdown()
{
    ReleaseModules();
    ReleaseDefaultTool();
    ReleaseBaseHandler();
    ClearListeners();
    ClearObjectHandlersAndOperations();
    ClearTools();
}

IDocument* CHost::OpenEngineDocument(IPD_Document* /*document*/, const QString& /*title*/)
{
    return nullptr;  // no document template in a bare host
}

IDocument* CHost::NewDocument(float /*width*/, float /*height*/, int /*pageCount*/, const QString& /*title*/)
{
    return nullptr;
}

IDocument* CHost::OpenDocumentFile(const QString& /*path*/)
{
    return nullptr;
}
