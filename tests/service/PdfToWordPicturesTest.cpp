// PDF to Word: the pictures of a page as the page shows them (upright, turned, transparent), and
// nothing the page does not show. Each picture is read back out of the .docx, and LibreOffice
// prints the document to be looked at through Poppler.
#include "service/ConvertTestSupport.h"

#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orvend::test {
namespace {

// A picture of the .docx: its colours and its transparency (all opaque when it has none).
struct Picture {
    std::string name;
    Pixels colour, alpha;
};

// The pictures the document holds (word/media), unpacked in folder.
std::vector<Picture> PicturesOf(const std::string& folder, const std::string& docx) {
    std::vector<Picture> pictures;
    // RunIn sends the command's own output away: each command here writes into a file of its own.
    if (RunIn(folder, "rm -rf media && mkdir media && (cd media && unzip -q -j ../'" + docx +
                          "' 'word/media/*' && ls > ../media.txt)") != 0)
        return pictures;
    std::string list = ReadAll(folder + "/media.txt");
    for (size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1) {
        Picture picture{list.substr(at, end - at), {}, {}};
        const std::string path = "media/" + picture.name;
        if (RunIn(folder, "(pngtopnm '" + path + "' > colour.pnm || djpeg -pnm '" + path + "' > colour.pnm)") != 0)
            continue;
        picture.colour = ReadPnm(ReadAll(folder + "/colour.pnm"));
        if (RunIn(folder, "(pngtopnm -alpha '" + path + "' > alpha.pnm)") == 0)
            picture.alpha = ReadPnm(ReadAll(folder + "/alpha.pnm"));
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// The first picture that holds a pixel of the colour; null when none does.
const Picture* WithColour(const std::vector<Picture>& pictures, const std::function<bool(const unsigned char*)>& colour) {
    for (const Picture& picture : pictures)
        for (int y = 0; y < picture.colour.height; ++y)
            for (int x = 0; x < picture.colour.width; ++x)
                if (picture.colour.channels == 3 && colour(picture.colour.At(x, y))) return &picture;
    return nullptr;
}

// Each picture is stored as the page shows it: the flag red above blue, the logo's right half and
// the bar's surround transparent. The pictures that were not JPEGs were stored upside down, and
// their soft masks and colour keys were dropped (a black half, a grey block).
TEST(ServiceConvert, PdfToWordStoresPicturesUprightWithTheirTransparency) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-masks", "masked", MaskedPicturesPdf());
    ASSERT_FALSE(printed.empty());
    std::vector<Picture> pictures = PicturesOf(folder, docx);
    ASSERT_EQ(pictures.size(), 3u);

    const Picture* flag = WithColour(pictures, Red);
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(Red(flag->colour.At(0, 0))) << "the flag's top row is red: " << flag->name;
    EXPECT_TRUE(Blue(flag->colour.At(0, flag->colour.height - 1))) << "its bottom row blue: " << flag->name;

    const Picture* logo = WithColour(pictures, Green);
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(logo->alpha.width, logo->colour.width) << "the logo has no transparency: " << logo->name;
    const int w = logo->alpha.width, h = logo->alpha.height;
    EXPECT_GT(logo->alpha.At(0, h / 2)[0], 250) << "its left half is opaque";
    EXPECT_LT(logo->alpha.At(w - 1, h / 2)[0], 5) << "its right half is transparent";

    const Picture* bar = WithColour(pictures, Purple);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->alpha.width, bar->colour.width) << "the bar has no transparency: " << bar->name;
    EXPECT_GT(bar->alpha.At(0, 0)[0], 250) << "the bar is opaque";
    EXPECT_LT(bar->alpha.At(bar->alpha.width - 1, 0)[0], 5) << "the colour key's surround is transparent";

    // Printed by LibreOffice: red above blue, and white where the logo and the bar are transparent.
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 36 -f 1 -l 1 '" + printed + "' page && pdftotext '" + printed + "' words.txt"), 0);
    Pixels page = ReadPnm(ReadAll(folder + "/page-1.ppm"));
    ASSERT_GT(page.width, 0);
    std::array<int, 4> redBox = BoxOf(page, Red), blueBox = BoxOf(page, Blue), greenBox = BoxOf(page, Green),
                       purpleBox = BoxOf(page, Purple);
    ASSERT_GE(redBox[0], 0);
    ASSERT_GE(blueBox[0], 0);
    EXPECT_LT(redBox[3], blueBox[1]) << "red above blue on the printed page";
    ASSERT_GE(greenBox[0], 0);
    const int logoMiddle = (greenBox[1] + greenBox[3]) / 2, logoHalf = greenBox[2] - greenBox[0];
    EXPECT_TRUE(WhiteRow(page, logoMiddle, greenBox[2] + 2, greenBox[2] + logoHalf - 2)) << "the logo's right half is not white";
    ASSERT_GE(purpleBox[0], 0);
    const int barMiddle = (purpleBox[1] + purpleBox[3]) / 2, barColumn = purpleBox[2] - purpleBox[0];
    EXPECT_TRUE(WhiteRow(page, barMiddle, purpleBox[2] + 2, purpleBox[2] + 2 * barColumn))
        << "the bar's keyed surround is not white";
    std::string words = ReadAll(folder + "/words.txt");
    EXPECT_NE(words.find("Closing line of the page"), std::string::npos) << words;
}

// Text written invisibly over a scan (rendering mode 3) stays out of the document, as every reader
// leaves it off the page; the visible text around it stays. It was set as visible text over the picture.
TEST(ServiceConvert, PdfToWordLeavesOutTextThePageDoesNotShow) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-hidden", "scan", MaskedPicturesPdf());
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext '" + printed + "' words.txt"), 0);
    std::string words = ReadAll(folder + "/words.txt");
    EXPECT_EQ(words.find("HIDDENSCANWORDS"), std::string::npos) << words;
    EXPECT_EQ(words.find("lie over the scan"), std::string::npos) << words;
    for (const char* shown : {"Annual report of the harbour", "The keyed bar below marks the quay", "Closing line of the page"})
        EXPECT_NE(words.find(shown), std::string::npos) << shown << "\n" << words;
}

// Text the page covers after drawing it (a menu under a white header, a name under a black box)
// stays out of the document as readers leave it unseen; the text drawn over the cover and beside
// it stays. Both were set as visible text, the name readable over its box.
TEST(ServiceConvert, PdfToWordLeavesOutTextThePageCovers) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-covered", "covered", CoveredTextPdf());
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext '" + printed + "' words.txt"), 0);
    const std::string words = ReadAll(folder + "/words.txt");
    for (const char* covered : {"MENUWORDS", "under the header", "REDACTEDNAME"})
        EXPECT_EQ(words.find(covered), std::string::npos) << covered << "\n" << words;
    for (const char* shown : {"Support desk", "The case file names", "as the witness", "Closing line of the page"})
        EXPECT_NE(words.find(shown), std::string::npos) << shown << "\n" << words;
}

// A page that shows stamps as annotations do: a flag (red above blue) drawn through a soft mask
// in one stamp's appearance and a green bar with its word in another's, and a purple push button,
// beside the page's own line of text. The document's page came out blank: only the page's content
// was read.
TEST(ServiceConvert, PdfToWordKeepsTheStampsAPageShows) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string red = std::string("\xFF\x00\x00", 3), blue = std::string("\x00\x00\xFF", 3);
    const auto stream = [](const std::string& dictionary, const std::string& body) {
        return "<< " + dictionary + " /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream";
    };
    const std::string page = "BT /F1 14 Tf 72 720 Td (Approved copy of the harbour plan) Tj ET";
    const std::string flag = "q /Masked gs 200 0 0 100 0 0 cm /Flag Do Q";
    const std::string mask = "1 g 0 0 200 100 re f";
    const std::string bar = "0 0.6 0 rg 0 0 200 50 re f BT 1 g /F1 20 Tf 20 15 Td (PASSED) Tj ET";
    const std::string button = "0.6 0 0.6 rg 0 0 100 30 re f";
    std::string pdf = BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R "
         "/Annots [6 0 R 7 0 R 12 0 R] /AcroForm 13 0 R >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", stream("", page),
         "<< /Type /Annot /Subtype /Stamp /Rect [330 500 530 600] /F 4 /AP << /N 8 0 R >> >>",
         "<< /Type /Annot /Subtype /Stamp /Rect [72 400 272 450] /F 4 /AP << /N 9 0 R >> >>",
         stream("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /XObject << /Flag 10 0 R >> "
                "/ExtGState << /Masked << /SMask << /S /Luminosity /G 11 0 R >> >> >> >>",
                flag),
         stream("/Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources << /Font << /F1 4 0 R >> >>", bar),
         Image("/DeviceRGB", 3, Repeat(red, 8) + Repeat(blue, 8)),
         stream("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group << /S /Transparency /CS /DeviceGray >>", mask),
         "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (Send) /Rect [72 300 172 330] /F 4 /AP << /N 14 0 R >> >>",
         "<< /Fields [12 0 R] >>", stream("/Type /XObject /Subtype /Form /BBox [0 0 100 30]", button)});
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-stamps", "stamps", pdf);
    ASSERT_FALSE(printed.empty());
    std::vector<Picture> pictures = PicturesOf(folder, docx);
    EXPECT_NE(WithColour(pictures, Red), nullptr) << "the flag's stamp is missing";
    EXPECT_NE(WithColour(pictures, Green), nullptr) << "the bar's stamp is missing";
    EXPECT_NE(WithColour(pictures, Purple), nullptr) << "the push button is missing";
    // Printed by LibreOffice: the flag red above blue right of the bar, the bar below the page's line.
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 36 -f 1 -l 1 '" + printed + "' page && pdftotext '" + printed + "' words.txt"), 0);
    Pixels shown = ReadPnm(ReadAll(folder + "/page-1.ppm"));
    ASSERT_GT(shown.width, 0);
    std::array<int, 4> redBox = BoxOf(shown, Red), blueBox = BoxOf(shown, Blue), greenBox = BoxOf(shown, Green);
    ASSERT_GE(redBox[0], 0);
    ASSERT_GE(blueBox[0], 0);
    ASSERT_GE(greenBox[0], 0);
    EXPECT_LT(redBox[3], blueBox[1]) << "red above blue";
    EXPECT_GT(redBox[0], greenBox[2]) << "the flag right of the bar";
    EXPECT_LT(redBox[3], greenBox[1]) << "the flag above the bar";
    EXPECT_NE(ReadAll(folder + "/words.txt").find("Approved copy of the harbour plan"), std::string::npos);
}

// The centre of the box of the colour's pixels on the page (x, y); -1s when there are none.
std::array<float, 2> CentreOf(const Pixels& page, const std::function<bool(const unsigned char*)>& colour) {
    std::array<int, 4> box = BoxOf(page, colour);
    if (box[0] < 0) return {-1, -1};
    return {(box[0] + box[2]) / 2.0f, (box[1] + box[3]) / 2.0f};
}

// Pictures drawn turned show turned as on the page: a flag (red half, blue half) drawn a quarter
// turn on an upright page, and a landscape scan on a page turned a quarter. From the red half to
// the blue one is the same direction on each printed page of the document as on the source page
// Poppler draws. The pictures were placed as stored, unturned: the flag red above blue instead of
// red beside blue, the scan sideways and mirrored.
TEST(ServiceConvert, PdfToWordPlacesTurnedPicturesTurned) {
    const std::string red = std::string("\xFF\x00\x00", 3), blue = std::string("\x00\x00\xFF", 3);
    const std::string flag = Image("/DeviceRGB", 3, Repeat(red, 8) + Repeat(blue, 8));
    auto page = [&](const std::string& content, const std::string& extra) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + extra +
               " /Resources << /Font << /F1 5 0 R >> /XObject << /Flag 6 0 R >> >> /Contents " + content + " >>";
    };
    const std::string turnedFlag = "BT /F1 12 Tf 72 720 Td (A flag turned a quarter) Tj ET\nq 0 200 -100 0 300 400 cm /Flag Do Q\n";
    const std::string scan = "BT /F1 12 Tf 72 560 Td (A landscape scan on a turned page) Tj ET\nq 400 0 0 300 100 150 cm /Flag Do Q\n";
    std::string pdf = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                page("7 0 R", ""), page("8 0 R", "/Rotate 90"),
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", flag,
                                "<< /Length " + std::to_string(turnedFlag.size()) + " >>\nstream\n" + turnedFlag + "\nendstream",
                                "<< /Length " + std::to_string(scan.size()) + " >>\nstream\n" + scan + "\nendstream"});
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-turned", "turned", pdf);
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 20 '" + printed + "' out && pdftoppm -r 20 turned.pdf source"), 0);
    for (const char* n : {"1", "2"}) {
        Pixels source = ReadPnm(ReadAll(folder + "/source-" + n + ".ppm")), out = ReadPnm(ReadAll(folder + "/out-" + n + ".ppm"));
        std::array<float, 2> sourceRed = CentreOf(source, Red), sourceBlue = CentreOf(source, Blue);
        std::array<float, 2> outRed = CentreOf(out, Red), outBlue = CentreOf(out, Blue);
        ASSERT_GE(sourceRed[0], 0) << "page " << n;
        ASSERT_GE(outRed[0], 0) << "page " << n << ": no red";
        ASSERT_GE(outBlue[0], 0) << "page " << n << ": no blue";
        const float sourceAcross = sourceBlue[0] - sourceRed[0], sourceDown = sourceBlue[1] - sourceRed[1];
        const float outAcross = outBlue[0] - outRed[0], outDown = outBlue[1] - outRed[1];
        // The halves lie side by side on both pages of the source: across, the same way round.
        ASSERT_GT(std::abs(sourceAcross), 3 * std::abs(sourceDown)) << "page " << n;
        EXPECT_GT(std::abs(outAcross), 3 * std::abs(outDown)) << "page " << n << ": the halves are not side by side";
        EXPECT_GT(outAcross * sourceAcross, 0) << "page " << n << ": the picture is mirrored";
    }
}

// A report page whose figures are drawn with paths: a green header bar over the page's width, a
// chart of blue and red bars on two axes with a label under it, and a rule under the text. Each
// figure is in the printed document, at its place among the text as on the source page Poppler
// draws: the header at the top, the chart between the title and the text below it. The figures
// were lost: only the text came over.
TEST(ServiceConvert, PdfToWordKeepsFiguresDrawnWithPaths) {
    const std::string content = "0 0.75 0 rg 0 752 612 40 re f\n"
                                "0 g BT /F1 14 Tf 72 720 Td (Tides by month) Tj ET\n"
                                "0 0 1 rg 100 500 40 150 re f 160 500 40 90 re f 1 0 0 rg 220 500 40 190 re f\n"
                                "0 G 1 w 90 500 m 300 500 l S 90 500 m 90 700 l S\n"
                                "0 g BT /F1 9 Tf 105 488 Td (Jan) Tj ET\n"
                                "BT /F1 12 Tf 72 440 Td (The text under the chart goes on here) Tj ET\n"
                                "0.5 w 72 420 m 540 420 l S\n";
    const std::string pdf = PicturePagePdf({}, content);
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-drawings", "chart", pdf);
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 20 -f 1 -l 1 '" + printed + "' out && pdftoppm -r 20 chart.pdf source && "
                            "pdftotext -bbox '" + printed + "' words.html"), 0);
    Pixels source = ReadPnm(ReadAll(folder + "/source-1.ppm")), out = ReadPnm(ReadAll(folder + "/out-1.ppm"));
    ASSERT_GT(out.width, 0);
    // 20 dots per inch: 220 rows a page; the text under the chart is 352 points down, row 98.
    std::string words = ReadAll(folder + "/words.html");
    size_t under = words.find(">under<");
    ASSERT_NE(under, std::string::npos) << words;
    float underTop = 0;
    std::sscanf(words.c_str() + words.rfind("yMin=\"", under), "yMin=\"%f", &underTop);
    const float underRow = underTop * 20 / 72;
    for (auto [name, colour] : {std::pair<const char*, bool (*)(const unsigned char*)>{"header", Green}, {"blue bars", Blue},
                                {"red bar", Red}}) {
        std::array<int, 4> expected = BoxOf(source, colour), got = BoxOf(out, colour);
        ASSERT_GE(expected[0], 0) << name;
        ASSERT_GE(got[0], 0) << name << " missing";
        EXPECT_NEAR(got[0], expected[0], 3) << name << " left";
        EXPECT_NEAR(got[2], expected[2], 3) << name << " right";
        EXPECT_NEAR(got[3] - got[1], expected[3] - expected[1], 3) << name << " height";
        EXPECT_LT(got[3], underRow) << name << " lies above the text under the chart";
    }
    EXPECT_LT(BoxOf(out, Green)[3], BoxOf(out, Blue)[1]) << "the header above the chart";
}

// The real PDF at source converted to Word by the service, printed by LibreOffice: the first page of
// each as Poppler draws it at dpi. False when a step failed.
bool DrawnBeside(const std::string& source, int dpi, Pixels& page, Pixels& printedPage) {
    ServiceProcess service;
    if (!service.Start()) return false;
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-real", "real", ReadAll(source));
    const std::string draw = "pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 '";
    if (printed.empty() || RunIn(folder, draw + printed + "' out && " + draw + source + "' source") != 0) return false;
    page = ReadPnm(ReadAll(folder + "/source-1.ppm"));
    printedPage = ReadPnm(ReadAll(folder + "/out-1.ppm"));
    return page.width > 0 && printedPage.width > 0;
}

// The dark red of the bars of a real chart (tests/data/tables/eu-015.pdf).
bool BarRed(const unsigned char* p) { return p[0] > 110 && p[0] < 200 && p[1] < 100 && p[2] < 100 && p[0] > p[1] + 50; }

// A real page (an EU report's page turned by /Rotate, tests/data/tables) whose bar chart paints its
// frame, then a gradient picture as its background, then its grid and bars over the picture. In the
// printed document the bars show over the background where the page has them, the background
// picture at its place. The bars lay under the picture, which covered them and was set in the
// flow, away from its chart.
TEST(ServiceConvert, PdfToWordPaintsAChartsBarsOverItsBackgroundPicture) {
    Pixels page, out;
    ASSERT_TRUE(DrawnBeside(ORVEND_SOURCE_DIR "/tests/data/tables/eu-015.pdf", 30, page, out));
    const std::array<int, 4> bars = BoxOf(page, BarRed);
    ASSERT_GE(bars[0], 0);
    // Every bar shows, over the background picture (a bar's pixel has the picture's blue beside it).
    const int onPage = CountIn(page, bars, BarRed), printedBars = CountIn(out, bars, BarRed);
    EXPECT_GT(printedBars, 0.85 * onPage) << "bars shown " << printedBars << " of " << onPage;
    auto background = [](const unsigned char* p) { return p[2] > 200 && p[2] > p[0] + 25 && p[0] > 120; };
    const std::array<int, 4> expected = BoxOf(page, background), got = BoxOf(out, background);
    ASSERT_GE(expected[0], 0);
    ASSERT_GE(got[0], 0) << "no background picture";
    for (int side = 0; side < 4; ++side) EXPECT_NEAR(got[side], expected[side], 3) << "background's side " << side;
}

// A white panel painted over a coloured ground is white in the printed document, as on the page
// Poppler draws, with the chart's bars and the picture painted on it: the ground showed through it.
TEST(ServiceConvert, PdfToWordShowsAWhitePanelOverItsGroundAsThePageDoes) {
    const std::string pdf = PanelOverGroundPdf();
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-panel", "panel", pdf);
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 36 -f 1 -l 1 '" + printed + "' out && pdftoppm -r 36 panel.pdf source"), 0);
    const Pixels source = ReadPnm(ReadAll(folder + "/source-1.ppm")), out = ReadPnm(ReadAll(folder + "/out-1.ppm"));
    ASSERT_GT(out.width, 0);
    for (auto [name, colour] : {std::pair<const char*, bool (*)(const unsigned char*)>{"bars", Blue}, {"picture", Purple}}) {
        const std::array<int, 4> expected = BoxOf(source, colour), got = BoxOf(out, colour);
        ASSERT_GE(expected[0], 0) << name;
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], expected[k], 2) << name << "' side " << k;
    }
    for (const Pixels* page : {&source, &out}) {
        SCOPED_TRACE(page == &source ? "Poppler's source page" : "the printed document");
        ExpectPanelOverGround(*page, 36);
    }
}

// A real newsletter page (tests/data/pictures/pr12564.pdf) whose arrow icons are stamp annotations
// over its corners and beside its title. Each icon is in the printed document at its place and of
// its size, as Poppler draws the page. Set in the flow among the text, the icons beside the title
// went down below the address block, and those at the foot came out two thirds of their size.
TEST(ServiceConvert, PdfToWordKeepsAPagesStampsAtTheirPlaces) {
    Pixels page, out;
    ASSERT_TRUE(DrawnBeside(ORVEND_SOURCE_DIR "/tests/data/pictures/pr12564.pdf", 50, page, out));
    auto lime = [](const unsigned char* p) { return p[1] > 200 && p[0] > 80 && p[0] < 160 && p[2] < 60; };
    // The green arrows' upper-left corners (points from the page's upper left): beside the title, and
    // at the foot.
    const std::array<float, 2> arrows[] = {{416.6f, 35.7f}, {136.8f, 41.1f}, {119.5f, 936.9f}, {436.8f, 934.9f}};
    for (const auto& [x, y] : arrows) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        // A window of the 24-point icon and a margin, in pixels at 50 dots per inch.
        auto within = [&](const Pixels& pixels) {
            Pixels window;
            window.width = window.height = 45;
            window.channels = 3;
            const int left = static_cast<int>(x * 50 / 72) - 6, top = static_cast<int>(y * 50 / 72) - 6;
            for (int row = top; row < top + 45; ++row)
                for (int column = left; column < left + 45; ++column) {
                    const bool inside = row >= 0 && column >= 0 && row < pixels.height && column < pixels.width;
                    window.bytes.append(inside ? reinterpret_cast<const char*>(pixels.At(column, row)) : "\xff\xff\xff", 3);
                }
            return window;
        };
        const std::array<int, 4> expected = BoxOf(within(page), lime), got = BoxOf(within(out), lime);
        ASSERT_GE(expected[0], 0);
        ASSERT_GE(got[0], 0) << "no arrow at its place";
        for (int side = 0; side < 4; ++side) EXPECT_NEAR(got[side], expected[side], 2) << "arrow's side " << side;
    }
}

// A real page (tests/data/pictures/alphatrans.pdf) that paints a photograph at half opacity over
// squares and a gradient drawn half transparent. In the printed document the photograph's area
// looks as Poppler draws the page, the blue square seen through the photograph. The photograph was
// written opaque and hid what lies under it.
TEST(ServiceConvert, PdfToWordKeepsAPictureThePagePaintsHalfTransparent) {
    Pixels page, out;
    ASSERT_TRUE(DrawnBeside(ORVEND_SOURCE_DIR "/tests/data/pictures/alphatrans.pdf", 30, page, out));
    // The photograph: 170 points square, 255 points from the left and 283 from the top.
    const int left = 255 * 30 / 72 + 2, top = 283 * 30 / 72 + 2, side = 170 * 30 / 72 - 4;
    ASSERT_LE(left + side, std::min(page.width, out.width));
    double difference = 0;
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            for (int c = 0; c < 3; ++c) difference += std::abs(page.At(x, y)[c] - out.At(x, y)[c]);
    EXPECT_LT(difference / (3.0 * side * side), 12) << "mean difference of the photograph's area";
}

// A page of two pictures, the blue one drawn turned over the red one (as turned logos scattered
// over a page overlap). Both are in the printed document where the page has them. Set in the flow
// one after the other, the overlapping pictures moved apart.
TEST(ServiceConvert, PdfToWordKeepsOverlappingPicturesAtTheirPlaces) {
    // Pictures of 64 x 64 pixels: a turned one is drawn at about its own resolution.
    auto picture = [](const std::string& pixel) {
        return "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               "/Length 12288 >>\nstream\n" + Repeat(pixel, 64 * 64) + "\nendstream";
    };
    const std::string red = picture(std::string("\xFF\x00\x00", 3)), blue = picture(std::string("\x00\x00\xFF", 3));
    const std::string content = "BT /F1 12 Tf 72 720 Td (Logos of the season) Tj ET\n"
                                "q 200 0 0 150 72 450 cm /Red Do Q\n"
                                "q 112.6 65 -65 112.6 240 380 cm /Blue Do Q\n";
    const std::string folder = MakeScratchDir("pdf-to-word-overlapping");
    WriteAll(folder + "/logos.pdf", PicturePagePdf({{"Red", red}, {"Blue", blue}}, content));
    Pixels page, out;
    ASSERT_TRUE(DrawnBeside(folder + "/logos.pdf", 30, page, out));
    for (auto [name, colour] : {std::pair<const char*, bool (*)(const unsigned char*)>{"red", Red}, {"blue", Blue}}) {
        const std::array<int, 4> expected = BoxOf(page, colour), got = BoxOf(out, colour);
        ASSERT_GE(expected[0], 0) << name;
        ASSERT_GE(got[0], 0) << name << " missing";
        for (int side = 0; side < 4; ++side) EXPECT_NEAR(got[side], expected[side], 2) << name << "'s side " << side;
    }
}

// A real page of brain maps (tests/data/pictures/S2.pdf): three rows of pictures side by side, labels
// on some, and in the last row two grating pictures with their colour scales between the maps. In
// the printed document the gratings' area looks as Poppler draws the page. The lower grating, beside
// no label, was set in the flow, smaller and under the other, and the last row's maps rose into the
// row above.
TEST(ServiceConvert, PdfToWordKeepsAFiguresPanelsSideBySideAtTheirPlaces) {
    Pixels page, out;
    ASSERT_TRUE(DrawnBeside(ORVEND_SOURCE_DIR "/tests/data/pictures/S2.pdf", 30, page, out));
    // The gratings and their scales: 240 to 330 points from the left, 460 to 590 from the top; and the
    // last row's left map beside them, 30 to 230 from the left.
    for (const std::array<int, 4> area : {std::array<int, 4>{240, 460, 330, 590}, std::array<int, 4>{30, 440, 230, 640}}) {
        const int left = area[0] * 30 / 72, top = area[1] * 30 / 72, right = area[2] * 30 / 72, bottom = area[3] * 30 / 72;
        ASSERT_LE(right, std::min(page.width, out.width));
        ASSERT_LE(bottom, std::min(page.height, out.height));
        double difference = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                for (int c = 0; c < 3; ++c) difference += std::abs(page.At(x, y)[c] - out.At(x, y)[c]);
        EXPECT_LT(difference / (3.0 * (right - left) * (bottom - top)), 20) << "mean difference from " << area[0] << "," << area[1];
    }
}

// A blue picture drawn under a clip of a square turned by 45 degrees, a diamond (as turned logos
// are clipped to their turned edges). The printed document shows a blue diamond as Poppler draws
// the page, not more of the picture. The picture was cut to the box around the clip: a blue square
// twice the diamond's area, and a turned logo's lines beyond its edges showed.
TEST(ServiceConvert, PdfToWordShowsAPictureThroughATurnedClip) {
    const std::string blue = "<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB "
                             "/BitsPerComponent 8 /Length 192 >>\nstream\n" + Repeat(std::string("\x00\x00\xFF", 3), 64) + "\nendstream";
    const std::string content = "BT /F1 12 Tf 72 720 Td (A badge turned on its corner) Tj ET\n"
                                "q 300 600 m 400 500 l 300 400 l 200 500 l h W n 200 0 0 200 200 400 cm /Blue Do Q\n";
    const std::string folder = MakeScratchDir("pdf-to-word-turned-clip");
    WriteAll(folder + "/badge.pdf", PicturePagePdf({{"Blue", blue}}, content));
    Pixels page, out;
    ASSERT_TRUE(DrawnBeside(folder + "/badge.pdf", 30, page, out));
    auto count = [](const Pixels& pixels) {
        int blues = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) blues += Blue(pixels.At(x, y)) ? 1 : 0;
        return blues;
    };
    const int onPage = count(page), printed = count(out);
    ASSERT_GT(onPage, 0);
    EXPECT_NEAR(printed, onPage, 0.1 * onPage) << "blue pixels printed " << printed << ", on the page " << onPage;
    const std::array<int, 4> expected = BoxOf(page, Blue), got = BoxOf(out, Blue);
    for (int side = 0; side < 4; ++side) EXPECT_NEAR(got[side], expected[side], 2) << "side " << side;
}

// A poster page taller than Word's largest page (1247 x 1984 points) with a blue bar drawn near its
// foot. The printed document is one page of the poster's shape with the bar where the poster has
// it. The page was cut to Word's largest height and the bar, lying below it, was lost.
TEST(ServiceConvert, PdfToWordSetsAPageLargerThanWordTakesSmallerAsAWhole) {
    const std::string folder = MakeScratchDir("pdf-to-word-poster");
    WriteAll(folder + "/poster.pdf", SizedPagesPdf({{{1247, 1984},
                                                     "BT /F1 36 Tf 72 1900 Td (Poster of the year) Tj ET\n"
                                                     "0 0 1 rg 100 60 400 120 re f\n"}}));
    Pixels page, out;
    ASSERT_TRUE(DrawnBeside(folder + "/poster.pdf", 20, page, out));
    const std::array<int, 4> expected = BoxOf(page, Blue), got = BoxOf(out, Blue);
    ASSERT_GE(expected[0], 0);
    ASSERT_GE(got[0], 0) << "the bar is not on the page";
    EXPECT_NEAR(static_cast<float>(out.width) / out.height, static_cast<float>(page.width) / page.height, 0.02f);
    for (int side = 0; side < 4; ++side)
        EXPECT_NEAR(static_cast<float>(got[side]) / out.height, static_cast<float>(expected[side]) / page.height, 0.01f)
            << "the bar's side " << side;
}

// A full page of text ruled as a ledger (a rule drawn under each heading and each line) stays one
// page: the rules lie behind the text at their places. Set in the flow, each rule took a paragraph
// of its own and the page ran over onto a second one.
TEST(ServiceConvert, PdfToWordKeepsARuledPageOnOnePage) {
    std::string content;
    int y = 760;
    for (int section = 1; section <= 6; ++section) {
        content += "BT /F1 14 Tf 72 " + std::to_string(y) + " Td (Section " + std::to_string(section) + " of the survey) Tj ET\n";
        content += "0.5 w 72 " + std::to_string(y - 4) + " m 540 " + std::to_string(y - 4) + " l S\n";
        y -= 20;
        for (int line = 0; line < 8; ++line, y -= 12) {
            content += "BT /F1 10 Tf 72 " + std::to_string(y) + " Td (Line " + std::to_string(line) + " of section " +
                       std::to_string(section) + " where the tides and the moorings are told) Tj ET\n";
            // A ledger's ruled lines: one under each line of text.
            content += "0.3 w 72 " + std::to_string(y - 3) + " m 540 " + std::to_string(y - 3) + " l S\n";
        }
        y -= 4;
    }
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-rules", "ruled", PicturePagePdf({}, content));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdfinfo '" + printed + "' > info.txt && pdftoppm -r 20 -f 1 -l 1 '" + printed + "' out"), 0);
    EXPECT_NE(ReadAll(folder + "/info.txt").find("Pages:           1\n"), std::string::npos) << ReadAll(folder + "/info.txt");
    // The rules are there: rows of the printed page that are dark over most of the text's width.
    Pixels page = ReadPnm(ReadAll(folder + "/out-1.ppm"));
    int rules = 0;
    for (int row = 0; row < page.height; ++row) {
        int dark = 0;
        for (int x = 0; x < page.width; ++x) dark += page.At(x, row)[0] < 200 ? 1 : 0;
        rules += dark > page.width / 2 ? 1 : 0;
    }
    EXPECT_GE(rules, 6) << "rows of rules";
}

// A row of two cells far apart, the second's word underlined by a rule the page draws under it: the
// word is underlined in the document, and the tab that sets it at its place is not (the line ran
// from the first cell to the word).
TEST(ServiceConvert, PdfToWordUnderlinesAWordInACellWithoutTheGapBeforeIt) {
    const std::string content = "BT /F1 12 Tf 72 700 Td (Total) Tj ET\n"
                                "BT /F1 12 Tf 360 700 Td (amount) Tj ET\n"
                                "360 697.4 39 0.6 re f\n";
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string docx = Converted(service, "cells.pdf", PicturePagePdf({}, content), "pdf-to-word");
    ASSERT_EQ(docx.rfind("PK", 0), 0u);
    std::string folder = MakeScratchDir("pdf-to-word-cell-underline");
    WriteAll(folder + "/cells.docx", docx);
    ASSERT_EQ(RunIn(folder, "(unzip -p cells.docx word/document.xml > document.xml)"), 0);
    const std::string xml = ReadAll(folder + "/document.xml");
    EXPECT_NE(xml.find("<w:u w:val=\"single\"/></w:rPr><w:t xml:space=\"preserve\">amount"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:u w:val=\"single\"/></w:rPr><w:tab/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:drawing>"), std::string::npos) << "the rule kept as a figure";
}

// A filled-in form: the labels are the page's text, the values live in the fields' appearances (a
// text field and a choice list). Both conversions that write the page's text keep the values, as
// every reader shows them: Word (printed by LibreOffice) and Text. Neither held them.
std::string FilledFormPdf() {
    auto appearance = [](const std::string& value) {
        const std::string content = "/Tx BMC q BT /Helv 12 Tf 0 g 2 7 Td (" + value + ") Tj ET Q EMC";
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 250 25] /Resources << /Font << /Helv 4 0 R >> >> /Length " +
               std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    };
    const std::string labels = "BT /F1 12 Tf 72 700 Td (Name of the applicant:) Tj ET\n"
                               "BT /F1 12 Tf 72 660 Td (Berth asked for:) Tj ET\n";
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R] /DA (/Helv 0 Tf 0 g) "
                     "/DR << /Font << /Helv 4 0 R >> >> >> >>",
                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 7 0 R] "
                     "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                     "<< /Length " + std::to_string(labels.size()) + " >>\nstream\n" + labels + "\nendstream",
                     "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Jane Harbourmaster) /Rect [250 690 500 715] "
                     "/P 3 0 R /F 4 /DA (/Helv 12 Tf 0 g) /AP << /N 8 0 R >> >>",
                     "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (berth) /Opt [(North quay) (South quay)] "
                     "/V (South quay) /Rect [250 650 500 675] /P 3 0 R /F 4 /DA (/Helv 12 Tf 0 g) /AP << /N 9 0 R >> >>",
                     appearance("Jane Harbourmaster"), appearance("South quay")});
}

TEST(ServiceConvert, PdfToWordAndTextKeepFilledInFormValues) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-form", "form", FilledFormPdf());
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext -layout '" + printed + "' words.txt"), 0);
    std::string words = ReadAll(folder + "/words.txt"), why;
    EXPECT_TRUE(InOrder(words, {"Name of the applicant:", "Jane Harbourmaster", "Berth asked for:", "South quay"}, why))
        << why << "\n" << words;

    std::string text = Converted(service, "form.pdf", FilledFormPdf(), "pdf-to-text");
    for (const char* value : {"Name of the applicant:", "Jane Harbourmaster", "Berth asked for:", "South quay"})
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
}

}  // namespace
}  // namespace orvend::test
