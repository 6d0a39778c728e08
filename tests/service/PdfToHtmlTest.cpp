// PDF to HTML: the zipped page the service writes, unpacked, read as HTML and shown by headless
// Chromium beside the source page drawn by Poppler.
#include "service/ConvertTestSupport.h"

#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace orvend::test {
namespace {

// The result unpacked into folder/out: its page's HTML, "" when it is no package of one.
std::string ConvertedPage(ServiceProcess& service, const std::string& folder, const std::string& pdf) {
    std::string zipped = Converted(service, "source.pdf", pdf, "pdf-to-html");
    if (zipped.rfind("PK", 0) != 0) return "";
    WriteAll(folder + "/source.html.zip", zipped);
    if (RunIn(folder, "rm -rf out && mkdir out && cd out && unzip -q ../source.html.zip") != 0) return "";
    return ReadAll(folder + "/out/index.html");
}

// The page's text without its tags, as a browser reads it out.
std::string TextOf(const std::string& html) { return std::regex_replace(html, std::regex("<[^>]*>"), " "); }

// Two columns of prose lines; order gets the first word of each line as it is read.
std::string TwoColumnsContent(std::vector<std::string>& order) {
    std::vector<Line> lines;
    for (int column = 0; column < 2; ++column) {
        const int x = column == 0 ? 72 : 320;
        const std::string side = column == 0 ? "West" : "East";
        for (int i = 1; i <= 10; ++i) {
            std::string word = side + std::to_string(10 + i);
            lines.push_back({x, 700 - 12 * i, "F1", 10, word + " words of this column run on here"});
            order.push_back(word);
        }
    }
    return LinesContent(lines);
}

struct Case {
    const char* name;
    std::string pdf;
    std::vector<std::string> patterns;  // each found in the HTML
    std::vector<std::string> order;  // words of the text in this order
    std::vector<std::string> absent;  // texts the HTML does not hold
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    std::vector<Line> report = {{72, 720, "F2", 24, "Harbour Report"}};
    for (int i = 1; i <= 4; ++i)
        report.push_back({72, 690 - 12 * i, "F1", 10, "Para0" + std::to_string(i) + " the sea wall and the moorings"});
    cases.push_back({"a heading in its size and weight, and a paragraph of joined lines",
                     SizedPagesPdf({{{612, 792}, LinesContent(report)}}),
                     {"<h1[^>]*><span style=\"[^\"]*font-size:24\\.00pt;font-weight:bold\">Harbour Report</span></h1>",
                      "<p [^>]*><span style=\"[^\"]*font-size:10\\.00pt\">Para01 [^<]* Para02 [^<]* Para03 [^<]* Para04 "
                      "the sea wall and the moorings</span></p>"},
                     {},
                     {}});
    std::vector<Line> bill = {{72, 720, "F1", 10, "Harbour dues"}, {300, 720, "F1", 10, "$"}, {340, 720, "F1", 10, "1,250.00"},
                              {72, 706, "F1", 10, "Pilotage"},     {300, 706, "F1", 10, "$"}, {350, 706, "F1", 10, "980.50"},
                              {72, 692, "F2", 10, "Total"},        {300, 692, "F2", 10, "$"}, {340, 692, "F2", 10, "2,230.50"}};
    const std::string inCell = "(?:(?!</td>).)*";
    cases.push_back({"a table's cells, each currency sign with its amount",
                     SizedPagesPdf({{{612, 792}, LinesContent(bill)}}),
                     {"<table",
                      "<tr[^>]*><td>" + inCell + "Pilotage" + inCell + "</td><td class=\"number\"[^>]*>" + inCell + "\\$" + inCell +
                          "980\\.50" + inCell + "</td></tr>",
                      "<td class=\"number\"[^>]*>" + inCell + "font-weight:bold\">\\$" + inCell + "2,230\\.50"},
                     {"Harbour dues", "1,250.00", "Pilotage", "980.50", "Total", "2,230.50"},
                     {"<p"}});
    std::vector<Line> advice = {{40, 720, "F1", 24, "PAYMENT ADVICE"}, {300, 722, "F2", 9, "Customer"},
                                {380, 722, "F1", 9, "Bayside Wholesale"}, {300, 708, "F2", 9, "Invoice Number"},
                                {380, 708, "F1", 9, "INV-0046"},          {60, 694, "F1", 9, "To: Orange Demo Inc."},
                                {300, 694, "F2", 9, "Amount Due"},       {380, 694, "F1", 9, "273.13"}};
    cases.push_back({"a large heading beside a table's first row stays out of the table",
                     SizedPagesPdf({{{612, 792}, LinesContent(advice)}}),
                     {">PAYMENT ADVICE</span></h1>", "<td>" + inCell + "Customer" + inCell + "</td><td>" + inCell + "Bayside"},
                     {},
                     {}});
    std::vector<Line> agenda = {{72, 720, "F2", 11, "1.  CALL TO ORDER"},
                                {72, 696, "F2", 11, "2.  PUBLIC COMMENT"},
                                {90, 682, "F1", 10, "The public may address the Board on any item of the agenda and"},
                                {90, 670, "F1", 10, "any item not on it, once the president calls on them."},
                                {72, 646, "F2", 11, "3.  CLOSED SESSION"}};
    cases.push_back({"a heading over its text and the items of a list, each a paragraph of its own",
                     SizedPagesPdf({{{612, 792}, LinesContent(agenda)}}),
                     {">1\\.  CALL TO ORDER</span></(p|h\\d)>", ">2\\.  PUBLIC COMMENT</span></(p|h\\d)>",
                      "<p [^>]*><span [^>]*>The public may address the Board on any item of the agenda and any item not on "
                      "it, once the president calls on them\\.</span></p>",
                      ">3\\.  CLOSED SESSION</span></(p|h\\d)>"},
                     {},
                     {}});
    cases.push_back({"coloured text in its colour, black text without one",
                     SizedPagesPdf({{{612, 792}, "0 0 1 rg\n" + LinesContent({{72, 720, "F2", 12, "Blue notice"}}) +
                                                     "0 g\n" + LinesContent({{72, 600, "F1", 12, "Black body"}})}}),
                     {";color:#0000ff\">Blue notice</span>", "font-size:12\\.00pt\">Black body</span>"},
                     {},
                     {}});
    const std::string words = "BT /F1 12 Tf 72 720 Td (Titled page) Tj ET";
    cases.push_back({"the PDF's own title, escaped, as the page's",
                     BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
                               "/Contents 5 0 R >>",
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                               "<< /Length " + std::to_string(words.size()) + " >>\nstream\n" + words + "\nendstream",
                               "<< /Title (Harbour <Report> & Dues) >>"},
                              "/Info 6 0 R"),
                     {"<title>Harbour &lt;Report&gt; &amp; Dues</title>"},
                     {"Titled page"},
                     {}});
    cases.push_back({"a margin note that runs upwards, turned",
                     SizedPagesPdf({{{612, 792}, LinesContent({{72, 720, "F1", 10, "Body text of the page"}}) +
                                                     "BT /F1 20 Tf 0 1 -1 0 40 300 Tm (arXiv margin note) Tj ET\n"}}),
                     {"transform:rotate\\(-90deg\\)[^>]*><span [^>]*>arXiv margin note</span>"},
                     {},
                     {}});
    std::string form;
    for (int i = 0; i < 12; ++i) {
        const int y = 760 - 15 * i;
        form += i % 6 == 5 ? "BT /F2 9 Tf 40 " + std::to_string(y) + " Td (conditions apply to every person named) Tj ET\n"
                           : "BT /F1 11 Tf 40 " + std::to_string(y) + " Td (Field" + std::to_string(10 + i) +
                                 " name and number of the insured person) Tj ET\n";
    }
    cases.push_back({"glyphs without Unicode left out, the page's other text kept",
                     MappedFontPagePdf(595, 842, form, LostCmap()),
                     {},
                     {"Field10 name", "Field14 name", "Field16 name", "Field20 name"},
                     {"\xEF\xBF\xBD"}});
    const std::string stamp = "0 0.6 0 rg 0 0 200 50 re f";
    cases.push_back({"a stamp the page shows, as a picture of its area",
                     BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
                               "/Contents 5 0 R /Annots [6 0 R] >>",
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                               "<< /Length " + std::to_string(words.size()) + " >>\nstream\n" + words + "\nendstream",
                               "<< /Type /Annot /Subtype /Stamp /Rect [72 400 272 450] /F 4 /AP << /N 7 0 R >> >>",
                               "<< /Type /XObject /Subtype /Form /BBox [0 0 200 50] /Length " + std::to_string(stamp.size()) +
                                   " >>\nstream\n" + stamp + "\nendstream"}),
                     {"<img [^>]*src=\"pictures/[^\"]*annotation1\\.png\""},
                     {"Titled page"},
                     {}});
    std::vector<std::string> order;
    std::string columns = TwoColumnsContent(order);
    cases.push_back({"two columns read one after the other", SizedPagesPdf({{{612, 792}, columns}}), {}, order, {"<table"}});
    cases.push_back({"pictures and masked pictures, and the invisible text kept unseen",
                     MaskedPicturesPdf(),
                     {"(<img [^>]*src=\"pictures/[^\"]+\\.png\"[^>]*>[^]*){3}",
                      ";color:transparent\">HIDDENSCANWORDS lie over the scan</span>"},
                     {"Annual report of the harbour", "The keyed bar below marks the quay", "HIDDENSCANWORDS",
                      "Closing line of the page"},
                     {}});
    return cases;
}

// Each fault of the HTML that held only the text of the lines, one paragraph a line: the
// heading's size and weight, paragraphs joined from their lines (and only those of one paragraph),
// tables as tables with a currency sign and its amount in one cell, colours, turned text turned,
// columns one after the other, the pictures; and rows of "�" from glyphs without Unicode, and a page's
// stamps left out.
TEST(ServiceConvert, PdfToHtmlKeepsTheLayoutOfThePage) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string folder = MakeScratchDir("pdf-to-html");
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string html = ConvertedPage(service, folder, c.pdf);
        ASSERT_FALSE(html.empty()) << "no zipped page with index.html";
        for (const std::string& pattern : c.patterns)
            EXPECT_TRUE(std::regex_search(html, std::regex(pattern))) << pattern << "\n" << html;
        std::string why;
        EXPECT_TRUE(InOrder(TextOf(html), c.order, why)) << why << "\n" << html;
        for (const std::string& text : c.absent) EXPECT_EQ(html.find(text), std::string::npos) << text << "\n" << html;
    }
}

// A letter page turned by /Rotate (a quarter, half or three quarters clockwise when shown) whose
// lines read upright as shown, one under another 60 points apart, with a red bar beside them.
// words gets the first word of each line, top to bottom as shown.
std::string TurnedPagePdf(int rotate, std::vector<std::string>& words) {
    // The lines are written on the page as shown (792 wide for a quarter turn), then mapped onto
    // the page's own space.
    const bool across = rotate % 180 == 90;
    const int shownHeight = across ? 612 : 792;
    std::vector<Line> lines;
    for (int i = 1; i <= 4; ++i) {
        words.push_back("Turned" + std::to_string(rotate) + "x" + std::to_string(i));
        lines.push_back({72, shownHeight - 60 * i - 40, "F1", 14, words.back() + " stands upright here"});
    }
    const std::map<int, std::string> toPage = {
        {90, "0 1 -1 0 612 0 cm"}, {180, "-1 0 0 -1 612 792 cm"}, {270, "0 -1 1 0 0 792 cm"}};
    const std::string content = "q " + toPage.at(rotate) + "\n1 0 0 rg 400 " + std::to_string(shownHeight - 300) +
                                " 200 40 re f\n0 g\n" + LinesContent(lines) + "Q";
    return SizedPagesPdf({{{612, 792}, content, "/Rotate " + std::to_string(rotate)}});
}

// The top (in points) of the element whose text begins with word, -1 when none does.
double TopOf(const std::string& html, const std::string& word) {
    std::smatch found;
    const std::regex element("top:([0-9.]+)pt[^>]*>(<span[^>]*>)?" + word);
    return std::regex_search(html, found, element) ? std::stod(found[1].str()) : -1;
}

bool HaveChromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

// Headless Chromium's picture of folder/out/index.html, as PNM in folder/shown.ppm; its pixels.
Pixels ShownByChromium(const std::string& folder) {
    // A profile of its own in the scratch folder: the real home is never touched. Chromium's exit
    // status says nothing here (its start script's own checks fail without a session bus): the
    // picture it writes does.
    RunIn(folder, "rm -f shown.png; (chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir=profile "
                  "--screenshot=shown.png --window-size=900,1100 out/index.html > chromium.log 2>&1)");
    // RunIn sends the command's own output away: the picture goes into its file in a subshell.
    if (RunIn(folder, "(pngtopnm shown.png > shown.ppm)") != 0) {
        ADD_FAILURE() << "Chromium wrote no picture:\n" << ReadAll(folder + "/chromium.log");
        return {};
    }
    return ReadPnm(ReadAll(folder + "/shown.ppm"));
}

// The PDF converted by the service in a scratch folder of the name given and shown by Chromium,
// beside its source drawn by Poppler at 96 dpi, as the browser lays points out.
void ShowBesideSource(const std::string& pdf, const std::string& name, Pixels& shown, Pixels& source) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir(name);
    ASSERT_FALSE(ConvertedPage(service, folder, pdf).empty());
    shown = ShownByChromium(folder);
    ASSERT_GT(shown.width, 0) << "Chromium drew nothing";
    WriteAll(folder + "/source.pdf", pdf);
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 96 source.pdf source"), 0);
    source = ReadPnm(ReadAll(folder + "/source-1.ppm"));
    ASSERT_GT(source.width, 0) << "Poppler drew nothing";
}

// In a browser the pictures show as on the page: the flag red above blue, the logo's masked right
// half and the bar's keyed surround transparent (white), and the scan's recognised text unseen,
// the same as Poppler draws the source.
TEST(ServiceConvert, PdfToHtmlShowsThePicturesInABrowserAsThePageDoes) {
    if (!HaveChromium()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not shown";
    Pixels shown, source;
    ASSERT_NO_FATAL_FAILURE(ShowBesideSource(MaskedPicturesPdf(), "pdf-to-html-shown", shown, source));
    for (const Pixels* page : {&source, &shown}) {
        SCOPED_TRACE(page == &source ? "Poppler's source page" : "Chromium's page");
        std::array<int, 4> red = BoxOf(*page, Red), blue = BoxOf(*page, Blue), green = BoxOf(*page, Green),
                           purple = BoxOf(*page, Purple);
        ASSERT_GE(red[0], 0);
        ASSERT_GE(blue[0], 0);
        EXPECT_LT(red[3], blue[1]) << "red above blue";
        EXPECT_NEAR(red[0], 96, 3) << "the flag at its place";
        EXPECT_NEAR(red[1], 96 * (792 - 680) / 72, 3) << "the flag at its place";
        ASSERT_GE(green[0], 0);
        const int middle = (green[1] + green[3]) / 2, half = green[2] - green[0];
        EXPECT_TRUE(WhiteRow(*page, middle, green[2] + 2, green[2] + half - 2)) << "the logo's right half is not white";
        ASSERT_GE(purple[0], 0);
        const int bar = (purple[1] + purple[3]) / 2, column = purple[2] - purple[0];
        EXPECT_TRUE(WhiteRow(*page, bar, purple[2] + 2, purple[2] + 2 * column)) << "the keyed surround is not white";
        // The scan's recognised text (12 points on the baseline at 300) is not drawn.
        for (int y = (792 - 300 - 9) * 96 / 72; y <= (792 - 300) * 96 / 72; ++y)
            EXPECT_TRUE(WhiteRow(*page, y, 96, 400)) << "the invisible text shows in row " << y;
    }
}

// A real paper (two pages of a two-column PLDI paper with figures, tests/data/papers): every
// picture the HTML names is in the package, Chromium shows its first page, and the text reads as
// Poppler reads the source's columns.
TEST(ServiceConvert, PdfToHtmlOfARealPaperHasItsPicturesAndItsText) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string folder = MakeScratchDir("pdf-to-html-paper");
    const std::string pdf = ReadAll(ORVEND_TEST_DATA_DIR "/papers/tracemonkey-p8-p11.pdf");
    std::string html = ConvertedPage(service, folder, pdf);
    ASSERT_FALSE(html.empty());
    std::regex picture("<img [^>]*src=\"(pictures/[^\"]+)\"");
    int pictures = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), picture); it != std::sregex_iterator(); ++it, ++pictures)
        EXPECT_FALSE(ReadAll(folder + "/out/" + (*it)[1].str()).empty()) << (*it)[1].str();
    EXPECT_GE(pictures, 4);
    EXPECT_NE(html.find("<div class=\"page\" id=\"page2\""), std::string::npos);
    std::string why;
    EXPECT_TRUE(InOrder(TextOf(html), {"Optimizations", "Register Allocation", "Implementation", "Calling Compiled Traces"}, why)) << why;
    if (!HaveChromium()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not shown";
    Pixels shown = ShownByChromium(folder);
    ASSERT_GT(shown.width, 0) << "Chromium drew nothing";
}

bool Dark(const unsigned char* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; }

// A chart drawn as pages draw them: its frame, then a picture as its ground, then its bars over
// the picture.
std::string ChartOverPicturePdf() {
    const std::string blue = std::string("\x00\x00\xFF", 3);
    return PicturePagePdf({{"Ground", Image("/DeviceRGB", 3, Repeat(blue, 16))}},
                          "BT /F1 14 Tf 72 720 Td (Harbour traffic by month) Tj ET\n"
                          "0 0 0 RG 4 w 100 400 300 200 re S\n"
                          "q 300 0 0 200 100 400 cm /Ground Do Q\n"
                          "1 0 0 rg 130 400 40 120 re f 200 400 40 160 re f 270 400 40 90 re f\n");
}

// A picture drawn through text used as a clip (render mode 7), as a picture editor writes
// coloured lettering: the page shows the picture's red in the letters' shapes only.
std::string LetteringPdf() {
    return PicturePagePdf({{"Ground", Image("/DeviceRGB", 3, Repeat(std::string("\xFF\x00\x00", 3), 16))}},
                          "q BT 7 Tr /F1 72 Tf 80 600 Td (HARBOUR) Tj ET 400 0 0 150 60 560 cm /Ground Do Q\n");
}

// A picture clipped by text shows in a browser in the letters' shapes, as Poppler draws it, and
// the clipping text itself is not drawn over it (the picture was a solid bar of red, and the
// text was written over it in black).
TEST(ServiceConvert, PdfToHtmlShowsAPictureClippedByTextInTheLetters) {
    if (!HaveChromium()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not shown";
    Pixels shown, source;
    ASSERT_NO_FATAL_FAILURE(ShowBesideSource(LetteringPdf(), "pdf-to-html-lettering", shown, source));
    const std::array<int, 4> letters = BoxOf(source, Red), shownLetters = BoxOf(shown, Red);
    ASSERT_GE(letters[0], 0);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(shownLetters[k], letters[k], 3) << "the letters' side " << k;
    auto count = [&](const Pixels& page, bool (*colour)(const unsigned char*)) {
        int found = 0;
        for (int y = letters[1]; y <= letters[3]; ++y)
            for (int x = letters[0]; x <= letters[2]; ++x) found += colour(page.At(x, y));
        return found;
    };
    const int red = count(source, Red);
    EXPECT_NEAR(count(shown, Red), red, red / 5) << "not the letters' shapes";
    EXPECT_LT(count(shown, Dark), red / 20) << "the clipping text is drawn";
}

// The figures and pictures of a page lie one over another as the page paints them: a chart's
// bars painted over its ground picture show over it in a browser, as Poppler draws the source
// (every figure lay under every picture, and the bars were hidden).
TEST(ServiceConvert, PdfToHtmlStacksFiguresAndPicturesAsThePagePaintsThem) {
    if (!HaveChromium()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not shown";
    Pixels shown, source;
    ASSERT_NO_FATAL_FAILURE(ShowBesideSource(ChartOverPicturePdf(), "pdf-to-html-stacked", shown, source));
    const std::array<int, 4> bars = BoxOf(source, Red), ground = BoxOf(source, Blue);
    ASSERT_GE(bars[0], 0);
    ASSERT_GE(ground[0], 0);
    const std::array<int, 4> shownBars = BoxOf(shown, Red), shownGround = BoxOf(shown, Blue);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(shownBars[k], bars[k], 3) << "the bars' side " << k;
        EXPECT_NEAR(shownGround[k], ground[k], 3) << "the ground's side " << k;
    }
    // Points as pixels at 96 dpi.
    auto pixel = [](double points) { return static_cast<int>(points * 96 / 72); };
    for (const Pixels* page : {&source, &shown}) {
        SCOPED_TRACE(page == &source ? "Poppler's source page" : "Chromium's page");
        // Between two bars the ground shows, not the bars' figure drawn whole over it; the frame
        // stays around the ground.
        EXPECT_TRUE(Blue(page->At(pixel(185), pixel(792 - 410))));
        EXPECT_TRUE(Dark(page->At(pixel(185), pixel(792 - 601))));
    }
}

// A white panel painted over a coloured ground shows white, as Poppler draws the page, with what
// the page paints on it after it: the chart's bars, its title, a picture. The panel's white was
// left out of the figures, and the ground showed through it.
TEST(ServiceConvert, PdfToHtmlShowsAWhitePanelOverItsGroundAsThePageDoes) {
    if (!HaveChromium()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not shown";
    Pixels shown, source;
    ASSERT_NO_FATAL_FAILURE(ShowBesideSource(PanelOverGroundPdf(), "pdf-to-html-panel", shown, source));
    auto pixel = [](double points) { return static_cast<int>(points * 96 / 72); };
    const std::array<int, 4> bars = BoxOf(source, Blue), picture = BoxOf(source, Purple);
    ASSERT_GE(bars[0], 0);
    ASSERT_GE(picture[0], 0);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(BoxOf(shown, Blue)[k], bars[k], 3) << "the bars' side " << k;
        EXPECT_NEAR(BoxOf(shown, Purple)[k], picture[k], 3) << "the picture's side " << k;
    }
    // The title's letters, within the panel's upper rows.
    const std::array<int, 4> title = {pixel(80), pixel(792 - 595), pixel(360), pixel(792 - 570)};
    for (const Pixels* page : {&source, &shown}) {
        SCOPED_TRACE(page == &source ? "Poppler's source page" : "Chromium's page");
        ExpectPanelOverGround(*page, 96);
        EXPECT_GT(CountIn(*page, title, Dark), 50) << "the title over the panel";
    }
}

// Text the page covers after drawing it (a menu under a white header, a name under a black box)
// is kept only unseen, for finding, as the scan's hidden text is; the text drawn over the cover
// and beside it shows. Both were shown, the name readable over its box.
TEST(ServiceConvert, PdfToHtmlShowsNoTextThePageCovers) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-html-covered");
    const std::string html = ConvertedPage(service, folder, CoveredTextPdf());
    ASSERT_FALSE(html.empty());
    const std::string shown = TextOf(std::regex_replace(html, std::regex("<span [^>]*color:transparent\">[^<]*</span>"), ""));
    for (const char* covered : {"MENUWORDS", "under the header", "REDACTEDNAME"}) {
        EXPECT_EQ(shown.find(covered), std::string::npos) << covered << " shows\n" << html;
        EXPECT_NE(html.find(covered), std::string::npos) << covered << " is not kept for finding\n" << html;
    }
    for (const char* text : {"Support desk", "The case file names", "as the witness", "Closing line of the page"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << html;
}

// Chromium shows the converted page (in folder/out) as Poppler draws the source: the red bar and
// the box of the lines' letters at their places and of their shapes, within a few pixels.
void ExpectShownAsPoppler(const std::string& folder, const std::string& pdf) {
    Pixels shown = ShownByChromium(folder);
    ASSERT_GT(shown.width, 0) << "Chromium drew nothing";
    WriteAll(folder + "/source.pdf", pdf);
    ASSERT_EQ(RunIn(folder, "rm -f source-1.ppm && pdftoppm -r 96 source.pdf source"), 0);
    Pixels source = ReadPnm(ReadAll(folder + "/source-1.ppm"));
    const std::array<int, 4> bar = BoxOf(source, Red), letters = BoxOf(source, Dark);
    ASSERT_GE(bar[0], 0);
    ASSERT_GE(letters[0], 0);
    // Another face stands in for Helvetica: its lines end a little elsewhere.
    const std::array<int, 4> slack = {4, 6, 30, 6};
    const std::array<int, 4> shownBar = BoxOf(shown, Red), shownLetters = BoxOf(shown, Dark);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(shownBar[k], bar[k], 3) << "the bar's side " << k;
        EXPECT_NEAR(shownLetters[k], letters[k], slack[k]) << "the letters' side " << k;
    }
}

// A page its /Rotate turns is laid out as it is shown: its lines upright (they were turned a
// quarter again and piled up), in their order and apart; the page as wide as it shows.
TEST(ServiceConvert, PdfToHtmlLaysOutATurnedPageAsItIsShown) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string folder = MakeScratchDir("pdf-to-html-turned");
    for (int rotate : {90, 180, 270}) {
        SCOPED_TRACE("/Rotate " + std::to_string(rotate));
        std::vector<std::string> words;
        const std::string pdf = TurnedPagePdf(rotate, words);
        std::string html = ConvertedPage(service, folder, pdf);
        ASSERT_FALSE(html.empty()) << "no zipped page with index.html";
        EXPECT_EQ(html.find("rotate("), std::string::npos) << html;
        const std::string size = rotate == 180 ? "width:612.00pt;height:792.00pt" : "width:792.00pt;height:612.00pt";
        EXPECT_NE(html.find(size), std::string::npos) << html;
        std::string why;
        EXPECT_TRUE(InOrder(TextOf(html), words, why)) << why << "\n" << html;
        for (size_t i = 0; i < words.size(); ++i) {
            const double top = TopOf(html, words[i]);
            EXPECT_NEAR(top, 60.0 * static_cast<double>(i + 1) + 40 - 14, 8) << words[i] << "\n" << html;
        }
        if (HaveChromium()) ExpectShownAsPoppler(folder, pdf);
    }
}

// A real form (tests/data/forms/libreoffice-form.pdf) written by a program that leaves drawing its
// fields to readers: /NeedAppearances, and appearances that draw nothing. Readers show the values
// in their fields; HTML and Text left out the first name "Alice" and the second field's "Bob".
TEST(ServiceConvert, PdfToHtmlAndTextShowTheValuesOfAFormThatLeavesItsFieldsToReaders) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string folder = MakeScratchDir("pdf-to-html-form-values");
    const std::string pdf = ReadAll(ORVEND_TEST_DATA_DIR "/forms/libreoffice-form.pdf");
    const std::string html = ConvertedPage(service, folder, pdf);
    ASSERT_FALSE(html.empty());
    std::string why;
    EXPECT_TRUE(InOrder(TextOf(html), {"Alice", "Bob"}, why)) << why;
    // In the first name's field (its rectangle 710.4 to 718.1 points up a page 841.9 high).
    EXPECT_NEAR(TopOf(html, "Alice"), 841.9 - 718.1, 4) << html;
    const std::string text = Converted(service, "form.pdf", pdf, "pdf-to-text");
    for (const char* value : {"First Name", "Alice", "Bob"}) EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
}

// The rows (or columns) between from and to, along the line at across, where the page is dark:
// a line drawn across it.
std::vector<int> DarkLines(const Pixels& page, bool rows, int across, int from, int to) {
    std::vector<int> found;
    for (int at = from; at <= to; ++at)
        if (Dark(rows ? page.At(across, at) : page.At(at, across))) found.push_back(at);
    return found;
}

// The same real form draws its fields' boxes as 0.1-point hairlines, which readers draw a pixel
// wide and dark. In a browser they showed as faint grey traces (their darkest pixel about 210 of
// 255): the figure's picture drew them to their width and the browser shrank it. Each edge of the
// nationality box shows dark where Poppler draws it.
TEST(ServiceConvert, PdfToHtmlShowsAFormsHairlineBoxesAsReadersDo) {
    if (!HaveChromium()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not shown";
    Pixels shown, source;
    ASSERT_NO_FATAL_FAILURE(ShowBesideSource(ReadAll(ORVEND_TEST_DATA_DIR "/forms/libreoffice-form.pdf"),
                                             "pdf-to-html-form-boxes", shown, source));
    // Points as pixels at 96 dpi; the box spans 57 to 227 points across and 236 to 259 down.
    auto pixel = [](double points) { return static_cast<int>(points * 96 / 72); };
    const struct {
        bool rows;
        int across, from, to;
    } cuts[] = {{true, pixel(140), pixel(226), pixel(270)}, {false, pixel(247), pixel(45), pixel(240)}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.rows ? "down the box" : "across the box");
        const std::vector<int> edges = DarkLines(source, cut.rows, cut.across, cut.from, cut.to);
        ASSERT_EQ(edges.size(), 2u) << "Poppler draws the box's two edges";
        const std::vector<int> drawn = DarkLines(shown, cut.rows, cut.across, cut.from, cut.to);
        for (int edge : edges)
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](int at) { return std::abs(at - edge) <= 2; }))
                << "no dark edge near " << edge;
    }
}

// A real page (tests/data/pages/pdfjs_wikipedia.pdf, a Wikipedia article printed by a browser)
// draws its sidebar's box with edges 0.75 point wide in grey. In a browser each edge shows where
// and as dark as Poppler draws it: drawn as pictures and shrunk by the browser, they were a paler
// grey smeared over two pixels.
TEST(ServiceConvert, PdfToHtmlShowsASidebarsThinEdgesAsSharpAsThePage) {
    if (!HaveChromium()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not shown";
    Pixels shown, source;
    ASSERT_NO_FATAL_FAILURE(ShowBesideSource(ReadAll(ORVEND_TEST_DATA_DIR "/pages/pdfjs_wikipedia.pdf"), "pdf-to-html-sidebar",
                                             shown, source));
    auto grey = [](const unsigned char* p) { return p[0] < 190 && p[1] < 190 && p[2] < 190; };
    // Rows through the sidebar's picture and between two rows of its table (at 96 dpi), right of
    // the article's text.
    for (int row : {300, 547}) {
        SCOPED_TRACE("row " + std::to_string(row));
        int edges = 0;
        for (int x = 522; x < std::min(source.width, shown.width); ++x) {
            if (!grey(source.At(x, row))) continue;
            ++edges;
            EXPECT_TRUE(grey(shown.At(x, row))) << "the edge at " << x << " is paler than the page's";
        }
        EXPECT_EQ(edges, 2) << "Poppler draws the box's two edges";
    }
}

}  // namespace
}  // namespace orvend::test
