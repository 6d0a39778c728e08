#include "service/OcrConverter.h"

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "service/ChildProgram.h"
#include "service/PageReaders.h"
#include "service/WorkFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace OcrConverter {

namespace {

// The OCR dialog's language names and Tesseract's codes for them.
const std::map<std::string, std::string>& LanguageCodes() {
    static const std::map<std::string, std::string> codes = {
        {"ChinesePRC", "chi_sim"}, {"ChineseTaiwan", "chi_tra"}, {"English", "eng"},   {"French", "fra"},
        {"German", "deu"},         {"Italian", "ita"},           {"Japanese", "jpn"},  {"PortugueseStandard", "por"},
        {"Spanish", "spa"},        {"Czech", "ces"},             {"Danish", "dan"},    {"Dutch", "nld"},
        {"Estonian", "est"},       {"Faeroese", "fao"},          {"Finnish", "fin"},   {"Hebrew", "heb"},
        {"Hungarian", "hun"},      {"Icelandic", "isl"},         {"Korean", "kor"},    {"Latvian", "lav"},
        {"Lithuanian", "lit"},     {"Norwegian", "nor"},         {"Polish", "pol"},    {"Romanian", "ron"},
        {"Russian", "rus"},        {"Slovak", "slk"},            {"Swedish", "swe"},   {"Thai", "tha"},
        {"Turkish", "tur"}};
    return codes;
}

// The languages this machine's Tesseract has data for.
std::set<std::string> InstalledLanguages(const std::string& tesseract, const std::string& folder, bool isolate) {
    std::string error, listed;
    std::set<std::string> installed;
    if (!ChildProgram::Run({tesseract, "--list-langs"}, folder, isolate, error, &listed)) return installed;
    std::istringstream lines(listed);
    std::string line;
    std::getline(lines, line); // the heading names the data folder
    while (std::getline(lines, line))
        if (!line.empty()) installed.insert(line);
    return installed;
}

// Tesseract reads pictures at up to 32,767 pixels a side; huge pages are read at a lower
// resolution instead of failing.
constexpr int kDpi = 300;
constexpr int kMaxSide = 12000;
// Below this a scan's own picture reads too poorly: such a page is rendered at kDpi.
constexpr int kMinScanDpi = 150;

// The page's R, G, B rows as they are: a binary PPM holds exactly that after its header.
bool WritePpm(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    out.flush();
    return static_cast<bool>(out);
}

// The visible box of the page: the crop box, else the media box.
FloatRect VisibleBox(IPD_Page* page) {
    const FloatRect crop = page->GetCropBox();
    return crop.Width() > 0 && crop.Height() > 0 ? crop : page->GetPageBox();
}

bool Near(float a, float b, float tolerance) { return std::abs(a - b) <= tolerance * std::max(std::abs(a), std::abs(b)); }

// A page that is one upright JPEG picture covering it, as a scanner makes it: Tesseract reads the
// picture's own bytes, at their resolution, instead of a rendering. False for any other page,
// which is rendered.
bool ScanPicture(IPD_Page* page, const std::string& base, std::string* file, int* dpi) {
    if (page->GetRotation() != 0 || page->Parse() != 0 || page->CountObjects() != 1) return false;
    EngineRef<IPD_PageObject> object(page->GetObject(0));
    IPD_ImageObject* image = object ? object->IsImage() : nullptr;
    FloatRect bounds;
    const FloatRect box = VisibleBox(page);
    if (!image || object->GetBounds(&bounds) != 0 || !Near(bounds.Width(), box.Width(), 0.02f) ||
        !Near(bounds.Height(), box.Height(), 0.02f))
        return false;
    const int width = image->GetPixelWidth(), height = image->GetPixelHeight();
    // A picture turned on the page shows its sides the other way round.
    if (width < 1 || height < 1 || !Near(float(width) / float(height), bounds.Width() / bounds.Height(), 0.01f))
        return false;
    *dpi = static_cast<int>(std::lround(width * 72.0 / bounds.Width()));
    if (*dpi < kMinScanDpi || *dpi > 1200 || std::max(width, height) > kMaxSide) return false;
    // Tesseract reads a file of JPEG bytes; other encodings are rendered.
    if (!image->IsPlainJpeg()) return false;
    const std::string jpeg = base + ".jpg";
    if (image->SaveToFile(jpeg.c_str()) != 0) return false;
    *file = jpeg;
    return true;
}

// A page without text of its own (a scan, or drawings) keeps its content as it is, and only the
// text Tesseract read is laid over it: its pictures stay in their own encoding, colours and
// resolution (a 1-bit fax stays 1-bit), so the searchable file is the scan plus its text. Tesseract's
// picture of a page, rendered at 300 dpi in colour, made a 200-dpi grey scan of 711 KB a page of
// 994 KB. A page with text is replaced by its picture under the recognised text: a second text
// layer over its own would repeat every word.
bool KeepsItsContent(IPD_Page* page) {
    EngineRef<IPD_TextPage> text(page->GetTextPage());
    return text && text->Load() == 0 && text->CountChars() == 0;
}

// Writes the document with each page's recognised text (pages[i], a one-page PDF of Tesseract's):
// over the page kept as it is, or in place of the page.
bool WriteSearchable(IPD_Document* document, const std::vector<std::string>& pages, const std::vector<bool>& kept,
                     const std::string& output) {
    EngineRef<IPD_PageOrganizer> organizer(document->GetPageOrganizer());
    if (!organizer) return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        EngineRef<IPD_Document> read(PDSDK_NewDocument());
        const int page = static_cast<int>(i), first = 0;
        if (!read || read->Load(pages[i].c_str(), 0) != PD_LOAD_OK ||
            (kept[i] ? organizer->OverlayPage(page, read.get(), 0) : organizer->ReplacePages(page, 1, read.get(), &first, 1)) != 0)
            return false;
    }
    // Objects of earlier revisions that nothing refers to any longer are left out; pictures are
    // written as they are stored.
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    return creator && creator->Attach(document, PD_CREATE_REMOVE_UNUSED | PD_CREATE_COMPRESS) == 0 &&
           creator->Save(output.c_str(), nullptr, nullptr) == PD_SAVE_OK;
}

} // namespace

bool RenderPage(IPD_Page* page, const std::string& path, int& dpi) {
    float width = page->GetWidth(), height = page->GetHeight();
    if (page->GetRotation() % 2 == 1) std::swap(width, height);
    if (!(width > 0) || !(height > 0)) return false;
    dpi = std::max(36, std::min(kDpi, static_cast<int>(kMaxSide * 72.0f / std::max(width, height))));
    int pixelsWide = std::max(1, static_cast<int>(width / 72.0f * dpi + 0.5f));
    int pixelsHigh = std::max(1, static_cast<int>(height / 72.0f * dpi + 0.5f));
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !context || page->GetDisplayMatrix(matrix.get(), 0, 0, pixelsWide, pixelsHigh, 0) != 0)
        return false;
    // Drawn on white paper as the R, G, B rows the picture holds: no alpha to drop afterwards.
    std::vector<uint8_t> rgb(size_t(pixelsWide) * size_t(pixelsHigh) * 3, 0xFF);
    PD_RenderOptions options;
    if (context->AppendPage(page, matrix.get()) != 0 || context->RenderRgb(rgb.data(), pixelsWide, pixelsHigh, &options) != 0)
        return false;
    return WritePpm(rgb, pixelsWide, pixelsHigh, path);
}

std::string UsableLanguages(const std::string& tesseract, const std::string& folder, bool isolate,
                            const std::string& names) {
    std::set<std::string> installed = InstalledLanguages(tesseract, folder, isolate);
    std::string wanted = TesseractLanguages(names.empty() ? "English,ChinesePRC," : names), usable;
    std::istringstream codes(wanted);
    for (std::string code; std::getline(codes, code, '+');)
        if (installed.count(code)) usable += (usable.empty() ? "" : "+") + code;
    return usable;
}

std::string TesseractLanguages(const std::string& names) {
    std::string codes;
    std::istringstream list(names);
    std::string name;
    std::set<std::string> seen;
    while (std::getline(list, name, ',')) {
        auto code = LanguageCodes().find(name);
        if (code == LanguageCodes().end() || !seen.insert(code->second).second) continue;
        codes += (codes.empty() ? "" : "+") + code->second;
    }
    return codes;
}

int Run(const std::string& input, const std::string& output, const std::string& languages, bool isolate, int slots,
        const std::function<void(int, int)>& progress, std::string& error) {
    std::string tesseract = ChildProgram::Find("tesseract");
    if (tesseract.empty()) return error = "this service has no OCR engine (Tesseract is not installed)", 2;
    WorkFolder work(output);
    if (!work.Made()) return error = "no working folder for the conversion", 3;
    std::string usable = UsableLanguages(tesseract, work.Path(), isolate, languages);
    if (usable.empty()) return error = "none of the OCR languages asked for is installed on this service", 2;

    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    int status = document ? document->Load(input.c_str(), 0) : PD_ERROR;
    if (status != PD_LOAD_OK)
        return error = status == PD_LOAD_PASSWORD ? "the PDF is protected by a password" : "the file is no readable PDF", 2;
    const int count = document->CountPages();
    if (count < 1) return error = "the PDF has no pages", 2;
    PageReaders readers(slots, count, progress);
    std::vector<std::string> pages;
    std::vector<bool> kept;
    for (int i = 0; i < count && readers.Failure().empty(); ++i) {
        std::string base = work.Path() + "/page-" + std::to_string(i + 1);
        EngineRef<IPD_Page> page(document->GetPage(i));
        int dpi = kDpi;
        std::string picture = base + ".ppm";
        if (!page || (!ScanPicture(page.get(), base, &picture, &dpi) && !RenderPage(page.get(), picture, dpi))) {
            readers.Finish();
            return error = "page " + std::to_string(i + 1) + " could not be rendered", 4;
        }
        kept.push_back(KeepsItsContent(page.get()));
        std::vector<std::string> argv = {tesseract, picture, base, "-l", usable, "--dpi", std::to_string(dpi)};
        if (kept.back()) argv.insert(argv.end(), {"-c", "textonly_pdf=1"});
        argv.push_back("pdf");
        readers.Read(argv, work.Path(), isolate, picture);
        pages.push_back(base + ".pdf");
    }
    readers.Finish();
    if (!readers.Failure().empty()) return error = readers.Failure(), 4;
    if (!WriteSearchable(document.get(), pages, kept, output)) return error = "the recognised pages could not be joined into one PDF", 4;
    return 0;
}

} // namespace OcrConverter
