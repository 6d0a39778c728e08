#include "conversion/PdfTextProbe.h"

#include <QFile>

#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"

namespace PdfTextProbe {

namespace {

bool PageHoldsText(IPD_Document* document, int index)
{
    EngineRef<IPD_Page> page(document->GetPage(index));
    EngineRef<IPD_TextPage> text(page ? page->GetTextPage() : nullptr);
    if (!text)
        return false;
    text->Load();
    const int count = text->CountChars();
    const char* chars = count > 0 ? text->GetText(0, count) : nullptr;
    return chars && !QString::fromUtf8(chars).trimmed().isEmpty();
}

}  // namespace

Result Probe(const QString& path, const std::atomic<bool>* cancelled)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(QFile::encodeName(path).constData(), 0) != PD_LOAD_OK)
        return kUnknown;
    const int pages = document->CountPages();
    for (int i = 0; i < pages; ++i) {
        if (cancelled && cancelled->load())
            return kUnknown;
        if (PageHoldsText(document.get(), i))
            return kHasText;
    }
    return pages > 0 ? kNoText : kUnknown;
}

}  // namespace PdfTextProbe
