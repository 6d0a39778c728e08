// PDF to PowerPoint as a user sees the slide: LibreOffice prints the presentation, and Poppler
// reads where its lines end and draws its pictures, beside the source page.
#include "service/ConvertTestSupport.h"

#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace orvend::test {
namespace {

// A word as pdftotext -bbox places it.
struct PrintedWord {
    std::string text;
    double left = 0, top = 0, right = 0;
};

// The words of every page, or of the page numbered page only.
std::vector<PrintedWord> PrintedWords(const std::string& folder, const std::string& pdf, int page = 0) {
    std::vector<PrintedWord> words;
    const std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    if (RunIn(folder, "pdftotext -bbox" + pages + " '" + pdf + "' words.html") != 0) return words;
    std::istringstream html(ReadAll(folder + "/words.html"));
    std::string line;
    while (std::getline(html, line)) {
        PrintedWord word;
        double bottom = 0;
        char text[256] = {};
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]", &word.left, &word.top,
                        &word.right, &bottom, text) == 5) {
            word.text = text;
            words.push_back(word);
        }
    }
    return words;
}

const PrintedWord* WordNamed(const std::vector<PrintedWord>& words, const std::string& text) {
    for (const PrintedWord& word : words)
        if (word.text == text) return &word;
    return nullptr;
}

// The PDF written as stem.pdf in folder, converted by the service to stem.pptx, and LibreOffice's
// print of that: its path, empty when a step failed.
std::string PrintedSlides(ServiceProcess& service, const std::string& folder, const std::string& stem, const std::string& pdf) {
    WriteAll(folder + "/" + stem + ".pdf", pdf);
    const std::string pptx = Converted(service, stem + ".pdf", pdf, "pdf-to-ppt");
    if (pptx.rfind("PK", 0) != 0) return ADD_FAILURE() << "no presentation", std::string();
    WriteAll(folder + "/" + stem + ".pptx", pptx);
    const std::string printed = PrintedByOffice(folder, stem + ".pptx");
    if (printed.empty()) ADD_FAILURE() << "LibreOffice did not print the presentation";
    return printed;
}

// A slide of 720 x 540 points drawing content with the font F1 and the picture Im1, the first of
// pictures (objects from 6 on: a picture's mask follows it).
std::string SlidePdf(const std::string& font, const std::string& content, const std::vector<std::string>& pictures) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 720 540] /Resources << /Font << /F1 4 0 R >> "
        "/XObject << /Im1 6 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype " + font + " /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    objects.insert(objects.end(), pictures.begin(), pictures.end());
    return BuildPdf(objects);
}

// A slide of 720 x 540 points: a line in Verdana, a face this machine lacks and whose stand-in
// is wider than the widths the page sets it in, ending just before its neighbour; and a red
// picture of 2 x 2 pixels whose soft mask of 64 x 64 shows a quarter of it, in stripes (as a
// heading drawn as a picture shows its letters in one colour through a fine mask).
std::string MaskedSlidePdf() {
    const std::string line = "BT /F1 18 Tf 40 480 Td (Quarterly revenue grew in every region) Tj ET\n"
                             "BT /F1 18 Tf 372 480 Td (Neighbour) Tj ET\n"
                             "q 200 0 0 100 400 200 cm /Im1 Do Q\n";
    std::string mask;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) mask += static_cast<char>(x % 8 == 2 || x % 8 == 3 ? 255 : 0);
    return SlidePdf("/TrueType /BaseFont /Verdana", line,
                    {"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                     "/SMask 7 0 R /Length 12 >>\nstream\n" + std::string("\xff\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00", 12) +
                         "\nendstream",
                     "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                     "/Length 4096 >>\nstream\n" + mask + "\nendstream"});
}

bool ShowsRed(const unsigned char* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }
bool ShowsWhite(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }

// A line whose face is replaced by a wider one kept its width and did not break (it ran into the
// word beside it and wrapped under itself), and a picture with a soft mask shows through where
// the mask is clear, in the fine shape of its mask (the import kept a mask as coarse as the
// picture's colours: a block, or nothing).
TEST(ServiceConvert, PdfToPowerPointKeepsLineWidthsAndTransparentPictures) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-ppt");
    WriteAll(folder + "/slide.pdf", MaskedSlidePdf());
    const std::string pptx = Converted(service, "slide.pdf", ReadAll(folder + "/slide.pdf"), "pdf-to-ppt");
    ASSERT_EQ(pptx.rfind("PK", 0), 0u);
    WriteAll(folder + "/slide.pptx", pptx);
    const std::string printed = PrintedByOffice(folder, "slide.pptx");
    ASSERT_FALSE(printed.empty()) << "LibreOffice did not print the presentation";

    const std::vector<PrintedWord> source = PrintedWords(folder, folder + "/slide.pdf"), shown = PrintedWords(folder, printed);
    const PrintedWord *first = WordNamed(shown, "Quarterly"), *last = WordNamed(shown, "region"), *neighbour = WordNamed(shown, "Neighbour");
    const PrintedWord* sourceLast = WordNamed(source, "region");
    ASSERT_TRUE(first && last && neighbour && sourceLast);
    EXPECT_NEAR(last->top, first->top, 2) << "the line broke";
    EXPECT_LT(last->right, neighbour->left) << "the line runs into its neighbour";
    EXPECT_NEAR(last->right, sourceLast->right, 0.03 * (sourceLast->right - 40));

    ASSERT_EQ(RunIn(folder, "pdftoppm -r 72 -singlefile '" + printed + "' slide"), 0);
    const Pixels page = ReadPnm(ReadAll(folder + "/slide.ppm"));
    ASSERT_EQ(page.width, 720);
    // The picture covers x 400-600, y 240-340 from the top: a quarter red stripes, the rest clear.
    int red = 0, white = 0, all = 0;
    for (int y = 245; y < 335; ++y)
        for (int x = 405; x < 595; ++x, ++all) {
            red += ShowsRed(page.At(x, y));
            white += ShowsWhite(page.At(x, y));
        }
    EXPECT_GT(red, all / 6) << "the picture's stripes are missing";
    EXPECT_GT(white, all / 2) << "the picture is not clear between its stripes";
}

// Two pictures drawn at one place, each a colour of 2 x 2 pixels shown through its own soft mask
// of 64 x 64 in stripes: red in the third and fourth column of every eight, blue in the seventh
// and eighth (as layers of one artwork, each showing through its own shape).
std::string LayeredSlidePdf() {
    auto stripes = [](int first) {
        std::string mask;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) mask += static_cast<char>(x % 8 == first || x % 8 == first + 1 ? 255 : 0);
        return "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/Length 4096 >>\nstream\n" + mask + "\nendstream";
    };
    auto colour = [](const std::string& pixel, int mask) {
        std::string pixels;
        for (int i = 0; i < 4; ++i) pixels += pixel;
        return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask " +
               std::to_string(mask) + " 0 R /Length 12 >>\nstream\n" + pixels + "\nendstream";
    };
    std::string pdf = SlidePdf("/Type1 /BaseFont /Helvetica", "q 256 0 0 128 400 200 cm /Im1 Do /Im2 Do Q\n",
                               {colour(std::string("\xff\x00\x00", 3), 7), stripes(2), colour(std::string("\x00\x00\xff", 3), 9),
                                stripes(6)});
    const std::string one = "/XObject << /Im1 6 0 R >>";
    return pdf.replace(pdf.find(one), one.size(), "/XObject << /Im1 6 0 R /Im2 8 0 R >>");
}

// A scanned page: a grey picture over most of the page, its recognised text written over it
// without being shown (render mode 3), and a caption printed below it.
std::string ScannedSlidePdf() {
    const std::string content = "q 600 0 0 300 60 180 cm /Im1 Do Q\n"
                                "BT 3 Tr /F1 24 Tf 100 380 Td (Recognised scanned wording) Tj 0 -40 Td (Another hidden sentence) Tj ET\n"
                                "BT 0 Tr /F1 18 Tf 60 120 Td (Visible caption below) Tj ET\n";
    return SlidePdf("/Type1 /BaseFont /Helvetica", content,
                    {"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                     "/Length 4 >>\nstream\n" + std::string("\xc0\x90\x90\xc0", 4) + "\nendstream"});
}

// Each picture drawn at one place shows on the slide (the first of them was shown for all).
TEST(ServiceConvert, PdfToPowerPointKeepsEachPictureDrawnAtOnePlace) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-ppt-layers");
    const std::string pptx = Converted(service, "layers.pdf", LayeredSlidePdf(), "pdf-to-ppt");
    ASSERT_EQ(pptx.rfind("PK", 0), 0u);
    WriteAll(folder + "/layers.pptx", pptx);
    const std::string printed = PrintedByOffice(folder, "layers.pptx");
    ASSERT_FALSE(printed.empty()) << "LibreOffice did not print the presentation";
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 72 -singlefile '" + printed + "' layers"), 0);
    const Pixels page = ReadPnm(ReadAll(folder + "/layers.ppm"));
    ASSERT_EQ(page.width, 720);
    // The pictures cover x 400-656, y 212-340 from the top; a stripe is 8 points wide, one in 16.
    int red = 0, blue = 0, all = 0;
    for (int y = 220; y < 330; ++y)
        for (int x = 408; x < 648; ++x, ++all) {
            const unsigned char* p = page.At(x, y);
            red += ShowsRed(p);
            blue += p[2] > 200 && p[0] < 80 && p[1] < 80;
        }
    EXPECT_GT(red, all / 6) << "the red layer is missing";
    EXPECT_GT(blue, all / 6) << "the blue layer is missing";
}

// A picture red above and blue below, with a soft mask (a transparent stripe down its left edge)
// or without, drawn by content as Im1: turned or mirrored (as a scan the page shows upside down)
// or clipped (as a banner cut to its frame, or coloured lettering drawn through its text).
std::string PictureSlidePdf(const std::string& content, bool masked) {
    std::string mask;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) mask += static_cast<char>(x < 4 ? 0 : 255);
    return SlidePdf("/Type1 /BaseFont /Helvetica", content,
                    {"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 " +
                         std::string(masked ? "/SMask 7 0 R " : "") + "/Length 12 >>\nstream\n" +
                         std::string("\xff\x00\x00\xff\x00\x00\x00\x00\xff\x00\x00\xff", 12) + "\nendstream",
                     "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                     "/Length 4096 >>\nstream\n" + mask + "\nendstream"});
}

bool ShowsBlue(const unsigned char* p) { return p[2] > 200 && p[0] < 80 && p[1] < 80; }

// A picture drawn turned, mirrored or clipped shows on the slide as on the page, its red and blue
// halves where Poppler draws them: a masked one the page turned half a turn stood upright (turned
// as the page shows it, then again by its frame), and a clipped one was drawn whole, over what
// lies beside its clip.
TEST(ServiceConvert, PdfToPowerPointShowsPicturesAsThePageDrawsThem) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-ppt-turned");
    struct Case {
        const char* name;
        const char* content;
        bool masked;
    };
    const Case cases[] = {{"half a turn", "q -300 0 0 -200 500 400 cm /Im1 Do Q", true},
                          {"a quarter turn", "q 0 300 -200 0 460 120 cm /Im1 Do Q", true},
                          {"mirrored", "q -300 0 0 200 500 200 cm /Im1 Do Q", true},
                          {"clipped", "q 250 150 200 200 re W n 400 0 0 300 150 100 cm /Im1 Do Q", false},
                          {"clipped and masked", "q 250 150 200 200 re W n 400 0 0 300 150 100 cm /Im1 Do Q", true},
                          {"clipped by text", "q BT 7 Tr /F1 96 Tf 160 200 Td (WIDE) Tj ET 400 0 0 300 150 100 cm /Im1 Do Q", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = PictureSlidePdf(std::string(c.content) + "\n", c.masked);
        const std::string printed = PrintedSlides(service, folder, "picture", pdf);
        ASSERT_FALSE(printed.empty());
        ASSERT_EQ(RunIn(folder, "rm -f source.ppm slide.ppm && pdftoppm -r 72 -singlefile picture.pdf source && "
                                "pdftoppm -r 72 -singlefile '" + printed + "' slide"), 0);
        const Pixels source = ReadPnm(ReadAll(folder + "/source.ppm")), slide = ReadPnm(ReadAll(folder + "/slide.ppm"));
        ASSERT_EQ(slide.width, source.width);
        const std::array<int, 4> red = BoxOf(source, ShowsRed), blue = BoxOf(source, ShowsBlue);
        ASSERT_GE(red[0], 0);
        ASSERT_GE(blue[0], 0);
        const std::array<int, 4> shownRed = BoxOf(slide, ShowsRed), shownBlue = BoxOf(slide, ShowsBlue);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(shownRed[k], red[k], 4) << "the red half's side " << k;
            EXPECT_NEAR(shownBlue[k], blue[k], 4) << "the blue half's side " << k;
        }
    }
}

// An encrypted PDF that opens without a password (as many a published file) is converted: the
// office suite's import opens no encrypted file, and the conversion failed.
TEST(ServiceConvert, PdfToPowerPointConvertsAnEncryptedPdfThatOpensWithoutAPassword) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-ppt-encrypted");
    WriteAll(folder + "/plain.pdf", ScannedSlidePdf());
    ASSERT_EQ(RunIn(folder, "qpdf --encrypt '' owner-secret 256 --modify=none -- plain.pdf locked.pdf"), 0);
    ASSERT_EQ(RunIn(folder, "qpdf --show-encryption locked.pdf | grep -q 'R = 6'"), 0) << "qpdf did not encrypt";
    const std::string pptx = Converted(service, "locked.pdf", ReadAll(folder + "/locked.pdf"), "pdf-to-ppt");
    ASSERT_EQ(pptx.rfind("PK", 0), 0u) << "no presentation";
    WriteAll(folder + "/locked.pptx", pptx);
    const std::string printed = PrintedByOffice(folder, "locked.pptx");
    ASSERT_FALSE(printed.empty()) << "LibreOffice did not print the presentation";
    const std::vector<PrintedWord> shown = PrintedWords(folder, printed);
    for (const char* word : {"Visible", "caption", "below"}) EXPECT_TRUE(WordNamed(shown, word)) << word << " is missing";
}

// The service's own command writes a result named relative to the folder it runs in (the office
// suite was handed its profile as a relative URL, which names no folder, and waited for ever).
TEST(ServiceConvert, PdfToPowerPointCommandWritesAResultNamedRelatively) {
    const std::string folder = MakeScratchDir("pdf-to-ppt-relative");
    WriteAll(folder + "/slide.pdf", ScannedSlidePdf());
    // timeout only bounds a converter that hangs: a conversion takes seconds.
    ASSERT_EQ(RunIn(folder, "timeout 300 '" ORVEND_BINARY_DIR "/orvend-service' convert pdf-to-ppt slide.pdf pdf slide.pptx '' 0 1"), 0);
    EXPECT_EQ(ReadAll(folder + "/slide.pptx").rfind("PK", 0), 0u);
}

// Text the page writes without showing it is not drawn on the slide (the import set it visibly
// over the scan), and the page's visible text still is.
TEST(ServiceConvert, PdfToPowerPointLeavesInvisibleTextUndrawn) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-ppt-hidden");
    const std::string pptx = Converted(service, "scan.pdf", ScannedSlidePdf(), "pdf-to-ppt");
    ASSERT_EQ(pptx.rfind("PK", 0), 0u);
    WriteAll(folder + "/scan.pptx", pptx);
    const std::string printed = PrintedByOffice(folder, "scan.pptx");
    ASSERT_FALSE(printed.empty()) << "LibreOffice did not print the presentation";

    const std::vector<PrintedWord> shown = PrintedWords(folder, printed);
    for (const char* word : {"Visible", "caption", "below"}) EXPECT_TRUE(WordNamed(shown, word)) << word << " is missing";
    for (const char* word : {"Recognised", "scanned", "wording", "Another", "hidden", "sentence"})
        EXPECT_FALSE(WordNamed(shown, word)) << word << " is drawn";
    // The scan itself is still there: its grey covers the middle of the slide.
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 72 -singlefile '" + printed + "' scan"), 0);
    const Pixels page = ReadPnm(ReadAll(folder + "/scan.ppm"));
    ASSERT_EQ(page.width, 720);
    const unsigned char* middle = page.At(360, 210);
    EXPECT_TRUE(middle[0] < 230 && middle[0] > 100) << "the scan is missing";
}

// A real page (tests/data/tables/us-032.pdf) writes a line of letters 120 points high without
// showing it, reaching over its table from the left margin far beyond the page's right edge. It
// is not drawn on the slide, and the table's words still are (the line's box spans more of the
// table's visible words than of its own, and it stayed).
TEST(ServiceConvert, PdfToPowerPointLeavesALargeInvisibleLineOverATableUndrawn) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-ppt-hidden-line");
    const std::string printed = PrintedSlides(service, folder, "us-032", ReadAll(ORVEND_TEST_DATA_DIR "/tables/us-032.pdf"));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext -layout '" + printed + "' shown.txt"), 0);
    const std::string shown = ReadAll(folder + "/shown.txt");
    EXPECT_EQ(shown.find("yxwv"), std::string::npos) << shown;
    std::string why;
    EXPECT_TRUE(InOrder(shown, {"Table 1-1: Sources of Air Toxics", "Stationary", "Utilities, refineries", "On-road"}, why))
        << why << "\n" << shown;
}

// A page of a deck whose first page is portrait shows all of itself, scaled to fit the slide and
// centred: a landscape page, a portrait page turned a quarter, and a landscape page showing its
// right part only, all with a media box shown 792 x 612 (the deck took the first page's size,
// and they were cut off on the right; the import places a page by its media box, the cropped
// one too). The landscape page's lines are drawn thinner as it is scaled.
TEST(ServiceConvert, PdfToPowerPointFitsAPageOfAnotherSizeOnItsSlide) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-ppt-sizes");
    // Each page shows a blue square in its far corner, at 752-772 across and 572-592 down, and
    // words ending near its right edge, from 560 across and 60 down.
    const std::string words = "BT /F1 24 Tf 560 528 Td (Rightmost words) Tj ET\n";
    const std::string pdf = SizedPagesPdf(
        {{{612, 792}, "0 0 1 rg 572 20 20 20 re f BT /F1 24 Tf 72 700 Td (Portrait) Tj ET\n"},
         {{792, 612}, "0 0 1 rg 752 20 20 20 re f 0 1 0 RG 20 w 300 100 m 300 300 l S 0 g " + words},
         {{612, 792}, "0 0 1 rg 572 752 20 20 re f 0 g BT /F1 24 Tf 0 1 -1 0 84 560 Tm (Rightmost words) Tj ET\n", "/Rotate 90"},
         {{792, 612}, "0 0 1 rg 752 20 20 20 re f 0 g " + words, "/CropBox [100 0 792 612]"}});
    const std::string printed = PrintedSlides(service, folder, "sizes", pdf);
    ASSERT_FALSE(printed.empty());

    // 792 x 612 on 612 x 792: scaled by 612 / 792, 473 high, 160 down; the words by as much.
    const double scale = 612.0 / 792, top = (792 - 612 * scale) / 2;
    const std::vector<PrintedWord> source = PrintedWords(folder, folder + "/sizes.pdf", 2);
    const PrintedWord *sourceFirst = WordNamed(source, "Rightmost"), *sourceLast = WordNamed(source, "words");
    ASSERT_TRUE(sourceFirst && sourceLast);
    for (int number : {2, 3, 4}) {
        SCOPED_TRACE("page " + std::to_string(number));
        ASSERT_EQ(RunIn(folder, "rm -f slide.ppm && pdftoppm -r 72 -singlefile -f " + std::to_string(number) + " -l " +
                                    std::to_string(number) + " '" + printed + "' slide"), 0);
        const Pixels slide = ReadPnm(ReadAll(folder + "/slide.ppm"));
        ASSERT_EQ(slide.width, 612);
        const std::array<int, 4> mark = BoxOf(slide, Blue);
        ASSERT_GE(mark[0], 0) << "the far corner's mark is off the slide";
        EXPECT_NEAR(mark[0], 752 * scale, 3);
        EXPECT_NEAR(mark[2], 772 * scale, 3);
        EXPECT_NEAR(mark[1], top + 572 * scale, 3);
        EXPECT_NEAR(mark[3], top + 592 * scale, 3);
        if (number == 2) {
            // A line 20 points wide is drawn thinner by as much as the page is scaled (it kept its width).
            const std::array<int, 4> line = BoxOf(slide, Green);
            ASSERT_GE(line[0], 0) << "the line is not drawn";
            EXPECT_NEAR(line[2] - line[0] + 1, 20 * scale, 2) << "the line's width";
        }
        const std::vector<PrintedWord> shown = PrintedWords(folder, printed, number);
        const PrintedWord* first = WordNamed(shown, "Rightmost");
        const PrintedWord* last = WordNamed(shown, "words");
        ASSERT_TRUE(first && last) << "the words are not text on the slide";
        EXPECT_NEAR(first->left, 560 * scale, 4);
        EXPECT_NEAR(last->right - first->left, (sourceLast->right - sourceFirst->left) * scale, 4) << "the words are not scaled";
        EXPECT_NEAR(last->top, first->top, 2) << "the line broke";
    }
}

// A deck whose pages show less than their media box, all alike, keeps every page at its own size
// (each slide is the size of the media box, while the page shows its crop box: the two differ, yet
// no page differs from the deck's first).
TEST(ServiceConvert, PdfToPowerPointKeepsCroppedPagesOfOneSizeUnscaled) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-ppt-cropped");
    const SizedPage page = {{612, 792}, "0 0 1 rg 500 60 20 20 re f\n", "/CropBox [50 50 562 742]"};
    const std::string printed = PrintedSlides(service, folder, "cropped", SizedPagesPdf({page, page}));
    ASSERT_FALSE(printed.empty());
    for (int number : {1, 2}) {
        SCOPED_TRACE("page " + std::to_string(number));
        ASSERT_EQ(RunIn(folder, "rm -f slide.ppm && pdftoppm -r 72 -singlefile -f " + std::to_string(number) + " -l " +
                                    std::to_string(number) + " '" + printed + "' slide"), 0);
        const Pixels slide = ReadPnm(ReadAll(folder + "/slide.ppm"));
        const std::array<int, 4> mark = BoxOf(slide, Blue);
        // Where the media box places it: 500-520 across, 712-732 down.
        EXPECT_NEAR(mark[0], 500, 3);
        EXPECT_NEAR(mark[1], 712, 3);
    }
}

}  // namespace
}  // namespace orvend::test
