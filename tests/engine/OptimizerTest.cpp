// The PDF optimiser: a scanned-style file with one large photograph and a born-digital text file
// come out smaller, pass qpdf --check and draw page 1 as before; a file that cannot be made
// smaller comes back byte for byte; cancelling leaves nothing; encryption stays on.
#include <gtest/gtest.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "common/OfdBuilder.h"
#include "common/PdfBuilder.h"
#include "common/UmaskScope.h"
#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

namespace {

using orvend::test::ReadBytes;
using orvend::test::ScratchFolder;

std::string Deflate(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 6);
    out.resize(size);
    return out;
}

std::string StreamText(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A photograph-like picture: smooth shading with a little grain, as a scanner gives.
std::string PhotoSamples(int width, int height)
{
    std::string rgb(static_cast<size_t>(width) * height * 3, '\0');
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245 + 12345;
            const int grain = static_cast<int>((seed >> 16) % 9) - 4;
            const double u = x / static_cast<double>(width), v = y / static_cast<double>(height);
            const int r = static_cast<int>(128 + 100 * std::sin(6 * u + 2 * v)) + grain;
            const int g = static_cast<int>(128 + 90 * std::cos(5 * v - 3 * u)) + grain;
            const int b = static_cast<int>(128 + 80 * std::sin(4 * (u + v))) + grain;
            char* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            p[0] = static_cast<char>(std::clamp(r, 0, 255));
            p[1] = static_cast<char>(std::clamp(g, 0, 255));
            p[2] = static_cast<char>(std::clamp(b, 0, 255));
        }
    }
    return rgb;
}

// An A4 page filled by a 1600 x 2263 picture (about 194 pixels per inch) under a line of text.
void WriteScan(const std::string& path)
{
    const std::string content = "q 595 0 0 842 0 0 cm /Im0 Do Q BT /F1 24 Tf 72 760 Td (Scanned page) Tj ET";
    ASSERT_TRUE(orvend::test::WritePdf(path, {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /XObject << /Im0 5 0 R >> /Font << /F1 6 0 R >> >> >>",
        StreamText("", content),
        StreamText("/Type /XObject /Subtype /Image /Width 1600 /Height 2263 /ColorSpace /DeviceRGB "
               "/BitsPerComponent 8 /Filter /FlateDecode", Deflate(PhotoSamples(1600, 2263))),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }));
}

// Pages of text with plain content streams, each page's stream written twice (the copy unused
// by any page) and a font dictionary repeated: what a careless producer writes.
void WriteTextBook(const std::string& path, int pages)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"};
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        std::string text = "BT /F1 11 Tf 13 TL 56 780 Td\n";
        for (int line = 0; line < 55; ++line)
            text += "(Line " + std::to_string(line) + " of page " + std::to_string(p + 1) +
                    ": the optimiser packs objects and deflates streams) '\n";
        text += "ET\n";
        const size_t pageNumber = objects.size() + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                          std::to_string(pageNumber + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.push_back(StreamText("", text));
        objects.push_back(StreamText("", text));  // an unused duplicate
        kids += std::to_string(pageNumber) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    ASSERT_TRUE(orvend::test::WritePdf(path, objects));
}

// The text book encrypted with AES-256 (user password "user", owner password "owner").
void WriteEncrypted(const std::string& plain, const std::string& path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = pdf_open_document(ctx, plain.c_str());
    pdf_write_options options = pdf_default_write_options;
    options.do_encrypt = PDF_ENCRYPT_AES_256;
    std::snprintf(options.upwd_utf8, sizeof options.upwd_utf8, "user");
    std::snprintf(options.opwd_utf8, sizeof options.opwd_utf8, "owner");
    options.permissions = -4;
    pdf_save_document(ctx, doc, path.c_str(), &options);
    pdf_drop_document(ctx, doc);
}

struct Page1 {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Page 1 drawn at 72 pixels per inch (unless told): below every level's resolution, so what
// remains of a difference is what a reader sees, not resampling grain.
Page1 RenderPage1(const std::string& path, const char* password = nullptr, float dpi = 72)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    Page1 page;
    fz_document* doc = fz_open_document(ctx, path.c_str());
    if (password) {
        EXPECT_TRUE(fz_authenticate_password(ctx, doc, password));
    }
    fz_pixmap* pix = fz_new_pixmap_from_page_number(ctx, doc, 0, fz_scale(dpi / 72, dpi / 72), fz_device_rgb(ctx), 0);
    page.width = pix->w;
    page.height = pix->h;
    for (int y = 0; y < pix->h; ++y)
        page.rgb.insert(page.rgb.end(), pix->samples + y * pix->stride, pix->samples + y * pix->stride + pix->w * 3);
    fz_drop_pixmap(ctx, pix);
    fz_drop_document(ctx, doc);
    return page;
}

struct PageDifference {
    double mean = 0;  // mean absolute difference per channel, 0..255
    double farShare = 0;  // share of channels that differ by more than 32
};

PageDifference ComparePages(const Page1& a, const Page1& b)
{
    PageDifference d;
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty())
        return {255, 1};
    size_t far = 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const int diff = std::abs(a.rgb[i] - b.rgb[i]);
        sum += diff;
        far += diff > 32;
    }
    d.mean = sum / static_cast<double>(a.rgb.size());
    d.farShare = static_cast<double>(far) / static_cast<double>(a.rgb.size());
    return d;
}

bool QpdfAccepts(const std::string& path, const std::string& password = "")
{
    const std::string command = "qpdf --check " + (password.empty() ? "" : "--password=" + password + " ") + "'" +
                                path + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Width and filter of the first image XObject of page 1.
std::pair<int, std::string> FirstImage(const std::string& path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = pdf_open_document(ctx, path.c_str());
    pdf_obj* xobjects = pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, doc, 0), "Resources/XObject");
    pdf_obj* image = pdf_dict_get_val(ctx, xobjects, 0);
    const int width = pdf_dict_get_int(ctx, image, PDF_NAME(Width));
    const std::string filter = pdf_to_name(ctx, pdf_dict_get(ctx, image, PDF_NAME(Filter)));
    pdf_drop_document(ctx, doc);
    return {width, filter};
}

class CancelAt : public IPD_OptimizeProgress {
public:
    explicit CancelAt(int percent) : m_percent(percent) {}
    bool OnProgress(int percent) override
    {
        m_seen.push_back(percent);
        return percent < m_percent;
    }
    std::vector<int> m_seen;

private:
    int m_percent;
};

class OptimizerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, PDF_LoadSDK(nullptr)); }

    int Optimize(const std::string& in, const std::string& out, int level = PD_OPTIMIZE_HIGH,
                 const char* password = nullptr, IPD_OptimizeProgress* progress = nullptr)
    {
        EngineRef<IPD_Optimizer> optimizer(PDSDK_NewOptimizer());
        EXPECT_TRUE(optimizer);
        const int result = optimizer->Optimize(in.c_str(), password, out.c_str(), level, progress);
        m_error = optimizer->GetLastError();
        return result;
    }
    std::string In(const char* name) const { return m_folder.Path() + "/" + name; }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder m_folder{"optimize"};
    std::string m_error;
};

TEST_F(OptimizerTest, AScanShrinksAndLooksTheSame)
{
    WriteScan(In("scan.pdf"));
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("scan.pdf"), In("out.pdf"))) << m_error;
    EXPECT_LT(std::filesystem::file_size(In("out.pdf")), std::filesystem::file_size(In("scan.pdf")) / 4);
    EXPECT_TRUE(QpdfAccepts(In("out.pdf")));
    // 194 pixels per inch on A4 become 150 (the high level), as a JPEG.
    const auto [width, filter] = FirstImage(In("out.pdf"));
    EXPECT_NEAR(1240, width, 2);
    EXPECT_EQ("DCTDecode", filter);
    // JPEG at quality 70 of a smooth picture moves a channel by a few levels on average; a far
    // difference on more than a sliver of the page would be a wrong colour space or a shift.
    const PageDifference d = ComparePages(RenderPage1(In("scan.pdf")), RenderPage1(In("out.pdf")));
    EXPECT_LT(d.mean, 4.0);
    EXPECT_LT(d.farShare, 0.005);
}

TEST_F(OptimizerTest, ATextFileShrinksAndDrawsTheSamePixels)
{
    WriteTextBook(In("book.pdf"), 12);
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("book.pdf"), In("out.pdf"), PD_OPTIMIZE_MAXIMUM)) << m_error;
    EXPECT_LT(std::filesystem::file_size(In("out.pdf")), std::filesystem::file_size(In("book.pdf")) / 3);
    EXPECT_TRUE(QpdfAccepts(In("out.pdf")));
    // Nothing visible was re-encoded: page 1 draws the very same pixels.
    const PageDifference d = ComparePages(RenderPage1(In("book.pdf")), RenderPage1(In("out.pdf")));
    EXPECT_EQ(0.0, d.mean);
    // The unused copies are gone and the rest sits in object streams.
    const std::string bytes = ReadBytes(In("out.pdf"));
    EXPECT_NE(std::string::npos, bytes.find("/ObjStm"));
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = pdf_open_document(ctx, In("out.pdf").c_str());
    EXPECT_EQ(12, pdf_count_pages(ctx, doc));
    EXPECT_LT(pdf_xref_len(ctx, doc), 12 * 2 + 10);
    pdf_drop_document(ctx, doc);
}

// A ruled form scanned at 200 pixels per inch, with a scanner's grain (so it is written as a
// JPEG): one-pixel rules at every phase of the scaling, the page drawn at 50 dpi as a reader
// shows a page whole. Scaled to 150 (3 : 4), whole source pixels given to one target pixel or the
// next made every rule a third darker or lighter in turn; and a side of an odd number of pixels
// is stretched by half a pixel when MuPDF decodes the JPEG at half size to draw it small. A real
// 200-dpi scan had 4.4 % of its pixels far off at the high level, against 0.075 % at the maximum
// level, whose 1 : 2 has no such phase.
TEST_F(OptimizerTest, AScannedFormKeepsItsRulesAtEveryLevel)
{
    constexpr int kWidth = 1654, kHeight = 2338;
    std::string samples(static_cast<size_t>(kWidth) * kHeight, '\0');
    uint32_t seed = 7;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245 + 12345;
            const int grain = static_cast<int>((seed >> 16) % 12);
            const bool rule = y % 37 == 0 || x % 41 == 0;
            samples[static_cast<size_t>(y) * kWidth + x] = static_cast<char>(rule ? 20 + grain : 243 - grain);
        }
    }
    ASSERT_TRUE(orvend::test::WritePdf(In("form.pdf"), {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.44 841.68] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> >> >>",
        StreamText("", "q 595.44 0 0 841.68 0 0 cm /Im0 Do Q"),
        StreamText("/Type /XObject /Subtype /Image /Width 1654 /Height 2338 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/Filter /FlateDecode", Deflate(samples)),
    }));
    const Page1 original = RenderPage1(In("form.pdf"), nullptr, 50);
    for (int level : {PD_OPTIMIZE_LOW, PD_OPTIMIZE_MEDIUM, PD_OPTIMIZE_HIGH, PD_OPTIMIZE_MAXIMUM}) {
        const int result = Optimize(In("form.pdf"), In("out.pdf"), level);
        ASSERT_TRUE(result == PD_OPTIMIZE_OK || result == PD_OPTIMIZE_KEPT) << m_error;
        const PageDifference d = ComparePages(original, RenderPage1(In("out.pdf"), nullptr, 50));
        EXPECT_LT(d.farShare, 0.005) << "level " << level;
    }
    EXPECT_EQ("DCTDecode", FirstImage(In("out.pdf")).second);
}

TEST_F(OptimizerTest, FewColoursStayFlateAndSharp)
{
    // Four flat colour bands at 300 pixels per inch on a 4-inch page: scaled to 150, kept lossless.
    std::string samples;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; ++x)
            samples += std::string(x < 600 ? (y < 600 ? "\xFF\x00\x00" : "\x00\xFF\x00") : (y < 600 ? "\x00\x00\xFF" : "\xFF\xFF\xFF"), 3);
    ASSERT_TRUE(orvend::test::WritePdf(In("chart.pdf"), {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 288] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> >> >>",
        StreamText("", "q 288 0 0 288 0 0 cm /Im0 Do Q"),
        StreamText("/Type /XObject /Subtype /Image /Width 1200 /Height 1200 /ColorSpace /DeviceRGB /BitsPerComponent 8", samples),
    }));
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("chart.pdf"), In("out.pdf"))) << m_error;
    const auto [width, filter] = FirstImage(In("out.pdf"));
    EXPECT_EQ(600, width);
    EXPECT_EQ("FlateDecode", filter);
    const PageDifference d = ComparePages(RenderPage1(In("chart.pdf")), RenderPage1(In("out.pdf")));
    EXPECT_LT(d.mean, 1.0);
}

// As small as a PDF gets, written to path: object streams and the writer's header would only add
// bytes, so the optimiser gives it back as it is. Its bytes.
std::string WriteTinyPdf(const std::string& path)
{
    const std::string tiny = orvend::test::BuildPdf({
        "<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 9 9]>>",
    });
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(tiny.data(), 1, tiny.size(), file);
    std::fclose(file);
    return tiny;
}

TEST_F(OptimizerTest, AFileThatCannotShrinkComesBackByteForByte)
{
    const std::string tiny = WriteTinyPdf(In("tiny.pdf"));
    EXPECT_EQ(PD_OPTIMIZE_KEPT, Optimize(In("tiny.pdf"), In("out.pdf"))) << m_error;
    EXPECT_EQ(tiny, ReadBytes(In("out.pdf")));
    EXPECT_EQ((std::vector<std::string>{"out.pdf", "tiny.pdf"}), FolderEntries());
}

// The output is made as the user's other new files are (0666 less the umask, not a fixed 0644),
// and an output that replaces a file keeps that file's mode.
TEST_F(OptimizerTest, TheOutputFollowsTheUmaskAndAReplacedFileKeepsItsMode)
{
    WriteTinyPdf(In("tiny.pdf"));
    for (const mode_t mask : {mode_t(027), mode_t(002)}) {
        const UmaskScope scope(mask);
        ::unlink(In("new.pdf").c_str());
        ASSERT_EQ(PD_OPTIMIZE_KEPT, Optimize(In("tiny.pdf"), In("new.pdf"))) << m_error;
        EXPECT_EQ(0666u & ~unsigned(mask), FileModeOf(In("new.pdf").c_str())) << std::oct << unsigned(mask);
    }
    ASSERT_EQ(0, ::chmod(In("new.pdf").c_str(), 0604));
    ASSERT_EQ(PD_OPTIMIZE_KEPT, Optimize(In("tiny.pdf"), In("new.pdf"))) << m_error;
    EXPECT_EQ(0604u, FileModeOf(In("new.pdf").c_str()));
}

TEST_F(OptimizerTest, CancelLeavesNoOutput)
{
    WriteScan(In("scan.pdf"));
    for (int stopAt : {0, 50, 90, 99}) {
        CancelAt cancel(stopAt);
        EXPECT_EQ(PD_OPTIMIZE_CANCELLED, Optimize(In("scan.pdf"), In("out.pdf"), PD_OPTIMIZE_HIGH, nullptr, &cancel)) << stopAt;
        EXPECT_EQ(std::vector<std::string>{"scan.pdf"}, FolderEntries()) << stopAt;
    }
}

TEST_F(OptimizerTest, AnExistingOutputSurvivesAFailedRun)
{
    WriteScan(In("scan.pdf"));
    WriteEncrypted(In("scan.pdf"), In("locked.pdf"));
    std::FILE* file = std::fopen(In("out.pdf").c_str(), "wb");
    std::fputs("earlier result", file);
    std::fclose(file);
    EXPECT_EQ(PD_OPTIMIZE_PASSWORD, Optimize(In("locked.pdf"), In("out.pdf"), PD_OPTIMIZE_HIGH, "wrong"));
    EXPECT_EQ(PD_OPTIMIZE_CANNOT_OPEN, Optimize(In("missing.pdf"), In("out.pdf")));
    EXPECT_EQ("earlier result", ReadBytes(In("out.pdf")));
    EXPECT_EQ((std::vector<std::string>{"locked.pdf", "out.pdf", "scan.pdf"}), FolderEntries());
}

TEST_F(OptimizerTest, AnEncryptedFileStaysEncrypted)
{
    WriteTextBook(In("book.pdf"), 12);
    WriteEncrypted(In("book.pdf"), In("locked.pdf"));
    EXPECT_EQ(PD_OPTIMIZE_PASSWORD, Optimize(In("locked.pdf"), In("out.pdf")));
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("locked.pdf"), In("out.pdf"), PD_OPTIMIZE_HIGH, "user")) << m_error;
    EXPECT_LT(std::filesystem::file_size(In("out.pdf")), std::filesystem::file_size(In("locked.pdf")));
    EXPECT_TRUE(QpdfAccepts(In("out.pdf"), "user"));
    fz_context* ctx = orvend::engine::ThreadContext();
    fz_document* doc = fz_open_document(ctx, In("out.pdf").c_str());
    EXPECT_TRUE(fz_needs_password(ctx, doc));
    EXPECT_FALSE(fz_authenticate_password(ctx, doc, "wrong"));
    EXPECT_TRUE(fz_authenticate_password(ctx, doc, "owner"));
    fz_drop_document(ctx, doc);
    EXPECT_EQ(0.0, ComparePages(RenderPage1(In("book.pdf")), RenderPage1(In("out.pdf"), "user")).mean);
}

// Forty forms, each drawing a square, each with its own copy of one long resource list (as some
// form writers give every field): the list is stored once, in a compressed object stream, and
// the page draws the same.
TEST_F(OptimizerTest, AResourceListEveryFormRepeatsIsStoredOnce)
{
    constexpr int kForms = 40;
    std::string states, forms, content;
    for (int i = 0; i < 300; ++i)
        states += "/G" + std::to_string(i) + " 5 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "",
        "",
        "<< /Type /ExtGState /CA 1 >>",
    };
    for (int i = 0; i < kForms; ++i) {
        forms += "/Fm" + std::to_string(i) + " " + std::to_string(6 + i) + " 0 R ";
        content += "q 1 0 0 1 " + std::to_string(40 + (i % 8) * 60) + " " + std::to_string(700 - (i / 8) * 60) +
                   " cm /Fm" + std::to_string(i) + " Do Q\n";
        objects.push_back(StreamText("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /ExtGState << " + states + ">> >>",
                                 "/G" + std::to_string(i) + " gs 0." + std::to_string(i % 10) + " 0 0 rg 0 0 " +
                                     std::to_string(10 + i) + " 40 re f"));
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /XObject << " + forms + ">> >> >>";
    objects[3] = StreamText("", content);
    ASSERT_TRUE(orvend::test::WritePdf(In("forms.pdf"), objects));
    const auto before = std::filesystem::file_size(In("forms.pdf"));
    for (int level : {PD_OPTIMIZE_LOW, PD_OPTIMIZE_MAXIMUM}) {
        ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("forms.pdf"), In("out.pdf"), level)) << m_error;
        // One list is some 4 KB as text; forty were 150 KB.
        EXPECT_LT(std::filesystem::file_size(In("out.pdf")), before / 10) << level;
        EXPECT_TRUE(QpdfAccepts(In("out.pdf"))) << level;
        EXPECT_EQ(0.0, ComparePages(RenderPage1(In("forms.pdf")), RenderPage1(In("out.pdf"))).mean) << level;
    }
}

TEST_F(OptimizerTest, TheOutputMayReplaceItsSource)
{
    WriteScan(In("scan.pdf"));
    const auto before = std::filesystem::file_size(In("scan.pdf"));
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("scan.pdf"), In("scan.pdf"))) << m_error;
    EXPECT_LT(std::filesystem::file_size(In("scan.pdf")), before);
    EXPECT_TRUE(QpdfAccepts(In("scan.pdf")));
    EXPECT_EQ(std::vector<std::string>{"scan.pdf"}, FolderEntries());
}

}  // namespace
