#include "service/PdfToWord.h"

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "service/ChildProgram.h"
#include "service/DocxWriter.h"
#include "service/OcrConverter.h"
#include "service/PageReaders.h"
#include "service/PdfPageReading.h"
#include "service/WordOcr.h"
#include "service/WordPageLayout.h"
#include "service/WorkFolder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace PdfToWord {

namespace {

using PdfPageReading::PageRead;

// Reads the text of pages whose fonts give no Unicode from their pictures with Tesseract, up to
// slots pages at once while the next pages are read; without Tesseract (or its languages) such a
// page keeps no text, so that its rows of "�" do not run it over onto another page.
class Recognition {
public:
    Recognition(const std::string& folder, bool isolate, int slots, int pages)
        : m_folder(folder), m_isolate(isolate), m_readers(slots, pages, [](int, int) {}) {}

    void Ask(IPD_Page* page, int index, PageRead& read) {
        if (!Available()) return;
        // Tesseract runs in the folder and is given names in it.
        std::string name = "read" + std::to_string(index + 1), base = m_folder + "/" + name;
        int dpi = 0;
        if (!OcrConverter::RenderPage(page, base + ".ppm", dpi)) return;
        read.recognised = base + ".tsv";
        read.pointsPerPixel = 72.0f / static_cast<float>(dpi);
        m_readers.Read({m_tesseract, name + ".ppm", name, "-l", m_languages, "--dpi", std::to_string(dpi), "tsv"},
                       m_folder, m_isolate, base + ".ppm");
    }
    void Finish() { m_readers.Finish(); }

private:
    bool Available() {
        if (!m_looked) {
            m_looked = true;
            m_tesseract = ChildProgram::Find("tesseract");
            if (!m_tesseract.empty()) m_languages = OcrConverter::UsableLanguages(m_tesseract, m_folder, m_isolate, "");
        }
        return !m_languages.empty();
    }

    std::string m_folder;
    bool m_isolate;
    PageReaders m_readers;
    bool m_looked = false;
    std::string m_tesseract, m_languages;
};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page laid out: its text (recognised from its picture where its fonts gave none) with its
// pictures among it.
DocxWriter::Page Laid(PageRead read) {
    if (!read.recognised.empty()) read.text = WordOcr::PiecesOfTsv(FileText(read.recognised), read.pointsPerPixel);
    else if (WordOcr::Unreadable(read.count)) read.text.clear();
    PdfPageReading::PlaceAmongText(read.text, std::move(read.fields));
    PdfPageReading::PlaceAmongText(read.text, std::move(read.pictures));
    return WordPageLayout::Arrange(read.width, read.height, read.text);
}

} // namespace

int Run(const std::string& input, const std::string& output, bool isolate, int slots,
        const std::function<void(int, int)>& progress, std::string& error) {
    EngineRef<IPD_Document> document = PdfPageReading::OpenDocument(input, error);
    if (!document) return 2;
    // The pictures and the pages read by Tesseract are written here and read when the document is
    // put together.
    WorkFolder work(output);
    if (!work.Made()) return error = "no working folder for the conversion", 3;
    int count = document->CountPages();
    std::vector<PageRead> pages;
    Recognition recognition(work.Path(), isolate, slots, count);
    for (int i = 0; i < count; ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        // A table printed sideways becomes a page of upright rows and columns; a page read from its
        // picture is read as shown, where Tesseract's places lie.
        pages.push_back(PdfPageReading::ReadPage(page.get(), i, work.Path(), false, true));
        if (pages.back().turns != 0 && WordOcr::Unreadable(pages.back().count))
            pages.back() = PdfPageReading::ReadPage(page.get(), i, work.Path());
        if (page && WordOcr::Unreadable(pages.back().count)) recognition.Ask(page.get(), i, pages.back());
        progress(i + 1, count);
    }
    recognition.Finish();
    DocxWriter writer;
    for (PageRead& page : pages) writer.AddPage(Laid(std::move(page)));
    return writer.Save(output, error) ? 0 : 3;
}

} // namespace PdfToWord
