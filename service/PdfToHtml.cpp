#include "service/PdfToHtml.h"

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "service/HtmlPageLayout.h"
#include "service/HtmlWriter.h"
#include "service/PdfPageReading.h"
#include "service/WordOcr.h"
#include "service/WorkFolder.h"

#include <vector>

namespace PdfToHtml {

int Run(const std::string& input, const std::string& output, const std::function<void(int, int)>& progress,
        std::string& error) {
    EngineRef<IPD_Document> document = PdfPageReading::OpenDocument(input, error);
    if (!document) return 2;
    // The pictures are written here and taken into the package when it is written.
    WorkFolder work(output);
    if (!work.Made()) return error = "no working folder for the conversion", 3;
    int count = document->CountPages();
    std::vector<PdfPageReading::PageRead> pages;
    std::vector<std::vector<WordPageLayout::Piece>> texts;
    for (int i = 0; i < count; ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        // A scan's recognised text stays, unseen over the scan, so that the page is found and
        // copied as the PDF is. Figures are drawings a browser draws sharp: as pictures, a box's
        // thin edges faded when the browser showed them smaller.
        pages.push_back(PdfPageReading::ReadPage(page.get(), i, work.Path(), true, false, true));
        PdfPageReading::PageRead& read = pages.back();
        // A page whose text is mostly glyphs without Unicode keeps none: the scraps of it that
        // have Unicode would only cover the page's pictures.
        if (WordOcr::Unreadable(read.count)) read.text.clear();
        PdfPageReading::PlaceAmongText(read.text, std::move(read.fields));
        texts.push_back(read.text);
        progress(i + 1, count);
    }
    float bodySize = HtmlPageLayout::BodySize(texts);
    HtmlWriter writer;
    if (const char* title = document->GetInfo("Title")) writer.SetTitle(title);
    for (PdfPageReading::PageRead& read : pages) {
        PdfPageReading::PlaceAmongText(read.text, std::move(read.pictures));
        writer.AddPage(HtmlPageLayout::Arrange(read.width, read.height, read.text, bodySize));
    }
    return writer.Save(output, error) ? 0 : 3;
}

} // namespace PdfToHtml
