// PDF to Word: a table of a real statistical page keeps its rows, each row's label beside its own
// figures and the figures in their columns, and a real article its sidebar beside it, as
// LibreOffice prints the document and Poppler reads it.
#include "service/ConvertTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace orvend::test {
namespace {

struct Word {
    std::string text;
    float x, y, right, bottom;
};

// The words of a PDF's page (the first unless told) as `pdftotext -bbox` places them (points from
// the upper left).
std::vector<Word> WordsOf(const std::string& folder, const std::string& pdf, int number = 1) {
    const std::string page = std::to_string(number);
    if (RunIn(folder, "pdftotext -f " + page + " -l " + page + " -bbox '" + pdf + "' words.html") != 0) return {};
    const std::string html = ReadAll(folder + "/words.html");
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[5].str(), std::stof((*it)[1].str()), std::stof((*it)[2].str()), std::stof((*it)[3].str()),
                         std::stof((*it)[4].str())});
    return words;
}

// The first word with the text below (the y of) the word after, or null.
const Word* Find(const std::vector<Word>& words, const std::string& text, float below = -1) {
    for (const Word& word : words)
        if (word.text == text && word.y > below) return &word;
    return nullptr;
}

// The real PDF at source converted to Word by the service and printed by LibreOffice in a scratch
// folder named after scratch; a failed step leaves printed empty.
WordDocument PrintedWord(const std::string& source, const std::string& scratch) {
    ServiceProcess service;
    if (!service.Start()) return {};
    return ConvertedToWord(service, scratch, "source", ReadAll(source));
}

// Table 325 of the Statistical Abstract's page (tests/data/tables): rows whose label, first and last
// figure the page's analysis reads as lines side by side. Each row's three words stand on one line
// of the printed document, the first figure as far right of its label as on the page. The figures
// were joined to their label with spaces, lost their columns, and the last two columns fell onto a
// line of their own beside the next row's label.
TEST(ServiceConvert, PdfToWordKeepsATablesRowsWithTheirLabelsAndColumns) {
    const std::string source = ORVEND_SOURCE_DIR "/tests/data/tables/12s0324.pdf";
    const auto [folder, docx, printed] = PrintedWord(source, "pdf-to-word-tables");
    ASSERT_FALSE(printed.empty());
    const std::vector<Word> page = WordsOf(folder, source), print = WordsOf(folder, printed);
    ASSERT_FALSE(page.empty());
    ASSERT_FALSE(print.empty());
    struct Row {
        const char *label, *first, *last;
    };
    const Row rows[] = {{"Forcible", "16,362", "169"}, {"Robbery", "100,496", "726"}, {"Vagrancy", "26,347", "543"},
                        {"Embezzlement", "13,960", "75"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Table 325 is the page's second table: its label is the last one above its first figure.
        const Word *pageFirst = Find(page, row.first), *printFirst = Find(print, row.first);
        ASSERT_NE(pageFirst, nullptr);
        ASSERT_NE(printFirst, nullptr);
        const Word *pageLabel = nullptr, *printLabel = nullptr, *printLast = nullptr;
        for (const Word& w : page)
            if (w.text.rfind(row.label, 0) == 0 && std::abs(w.y - pageFirst->y) < 2) pageLabel = &w;
        for (const Word& w : print) {
            if (w.text.rfind(row.label, 0) == 0 && std::abs(w.y - printFirst->y) < 2) printLabel = &w;
            if (w.text == row.last && std::abs(w.y - printFirst->y) < 2) printLast = &w;
        }
        ASSERT_NE(pageLabel, nullptr);
        ASSERT_NE(printLabel, nullptr) << "the label is not on its figures' line";
        ASSERT_NE(printLast, nullptr) << "the last figure is not on its row's line";
        const float onPage = pageFirst->x - pageLabel->x, printedAt = printFirst->x - printLabel->x;
        EXPECT_NEAR(printedAt, onPage, 0.15f * onPage);
    }
}

// A table printed sideways on a tall page (its rows running up the page, as a wide table is turned to
// fit): the printed document shows it upright, each row's label and figures on one line in order.
// Read as the page shows it, every cell was a line of its own, one column of lines.
TEST(ServiceConvert, PdfToWordSetsATablePrintedSidewaysUpright) {
    const char* rows[][3] = {{"Harbour", "1201", "3405"}, {"Lighthouse", "2202", "4406"}, {"Moorings", "3203", "5407"},
                             {"Slipway", "4204", "6408"}, {"Customs", "5205", "7409"}};
    std::string content;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            content += "BT /F1 12 Tf 0 1 -1 0 " + std::to_string(200 + 20 * r) + " " + std::to_string(100 + 200 * c) +
                       " Tm (" + rows[r][c] + ") Tj ET\n";
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(
        service, "pdf-to-word-sideways", "sideways", TwoPagePdf(content, "BT /F1 12 Tf 72 700 Td (Notes) Tj ET"));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext -layout -f 1 -l 1 '" + printed + "' table.txt"), 0);
    const std::string text = ReadAll(folder + "/table.txt");
    // Each row on a line of its own, its figures in the columns of the first row's.
    long first = -1, second = -1;
    for (const auto& row : rows) {
        std::smatch found;
        const std::regex line(std::string(row[0]) + "( +)" + row[1] + "( +)" + row[2]);
        ASSERT_TRUE(std::regex_search(text, found, line)) << row[0] << " not on one line with its figures:\n" << text;
        const long at = found.position(0) - static_cast<long>(text.rfind('\n', static_cast<size_t>(found.position(0))) + 1);
        const long figure = at + static_cast<long>(std::strlen(row[0]) + found.length(1));
        const long last = figure + static_cast<long>(std::strlen(row[1]) + found.length(2));
        if (first < 0) first = figure, second = last;
        EXPECT_NEAR(figure, first, 1) << row[0] << "'s first figure out of its column:\n" << text;
        EXPECT_NEAR(last, second, 1) << row[0] << "'s second figure out of its column:\n" << text;
    }
}

// A Wikipedia article printed to PDF (tests/data/layout): its infobox is a sidebar beside the
// article, drawn with a grid and pictures. The printed document keeps the sidebar's rows at their
// places in their grid and the article's lines beside it. The sidebar was set after the article,
// 125 pt below its grid, and the article's lines ran across the sidebar.
TEST(ServiceConvert, PdfToWordKeepsASidebarBesideTheArticle) {
    const std::string source = ORVEND_SOURCE_DIR "/tests/data/layout/pdfjs_wikipedia.pdf";
    const auto [folder, docx, printed] = PrintedWord(source, "pdf-to-word-sidebar");
    ASSERT_FALSE(printed.empty());
    const std::vector<Word> page = WordsOf(folder, source), print = WordsOf(folder, printed);
    for (const char* label : {"Original", "Developer(s)", "Repository", "Platform", "License"}) {
        SCOPED_TRACE(label);
        const Word *onPage = Find(page, label), *printedAt = Find(print, label);
        ASSERT_NE(onPage, nullptr);
        ASSERT_NE(printedAt, nullptr);
        EXPECT_NEAR(printedAt->x, onPage->x, 4);
        EXPECT_NEAR(printedAt->y, onPage->y, 6);
    }
    // The sidebar's column, from its first row to its last, holds none of the article's words.
    const Word *first = Find(page, "Original"), *last = Find(page, "License");
    for (const Word& word : print)
        if (word.y > first->y && word.y < last->y) {
            EXPECT_FALSE(word.x < first->x - 8 && word.right > first->x) << word.text;
        }
}

// The same article's links are underlined by thin rules the page draws under their words. In the
// printed document each link word has its line just under it, and no word of the article is struck
// through. The rules stayed at their places on the page while the words reflowed: they lay under
// other words, and one ran through "PDF documents".
TEST(ServiceConvert, PdfToWordUnderlinesTheWordsThePageUnderlines) {
    const std::string source = ORVEND_SOURCE_DIR "/tests/data/pages/pdfjs_wikipedia.pdf";
    const auto [folder, docx, printed] = PrintedWord(source, "pdf-to-word-underlines");
    ASSERT_FALSE(printed.empty());
    const int dpi = 150;
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 150 -f 1 -l 1 '" + printed + "' printed"), 0);
    const Pixels page = ReadPnm(ReadAll(folder + "/printed-1.ppm"));
    ASSERT_GT(page.width, 0);
    const float scale = dpi / 72.0f;
    // Whether a row of pixels from y0 to y1 (points) is marked over nine tenths of the word's width.
    auto ruled = [&](const Word& word, float y0, float y1) {
        const int x0 = static_cast<int>(word.x * scale) + 1, x1 = static_cast<int>(word.right * scale) - 1;
        for (int y = static_cast<int>(y0 * scale); y <= static_cast<int>(y1 * scale) && y < page.height; ++y) {
            int marked = 0;
            for (int x = x0; x <= x1 && x < page.width; ++x) marked += page.At(x, y)[0] < 200 || page.At(x, y)[2] < 200 ? 1 : 0;
            if (x1 > x0 && marked >= (x1 - x0 + 1) * 9 / 10) return true;
        }
        return false;
    };
    const std::vector<Word> print = WordsOf(folder, printed);
    for (const char* link : {"JavaScript", "Canvas.", "Thunderbird,", "Dropbox,", "sandboxed"}) {
        SCOPED_TRACE(link);
        const Word* word = Find(print, link);
        ASSERT_NE(word, nullptr);
        EXPECT_TRUE(ruled(*word, word->y + 0.7f * (word->bottom - word->y), word->bottom + 0.2f * (word->bottom - word->y)));
    }
    // The article's lines above its heading "Behavior" (the rule under a heading, across the column,
    // is a figure of its own).
    const Word* behavior = Find(print, "Behavior");
    ASSERT_NE(behavior, nullptr);
    for (const Word& word : print)
        if (word.text.size() > 2 && word.y < behavior->y && word.x < behavior->x + 340) {
            EXPECT_FALSE(ruled(word, word.y + 0.3f * (word.bottom - word.y), word.y + 0.6f * (word.bottom - word.y)))
                << word.text << " struck through";
        }
}

// A court transcript's first page (tests/data/layout): its lines numbered 1 to 25 in a column beside
// them, some of its lines read as paragraphs of two. Each printed line carries the text of its number.
// Lines 13 and 14 were set after line 25, and line 3 after line 9, beside no number.
TEST(ServiceConvert, PdfToWordKeepsNumberedLinesBesideTheirNumbers) {
    const auto [folder, docx, printed] =
        PrintedWord(ORVEND_SOURCE_DIR "/tests/data/layout/scotus-transcript-p1.pdf", "pdf-to-word-numbered");
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext -layout '" + printed + "' lines.txt"), 0);
    const std::string text = ReadAll(folder + "/lines.txt");
    const char* lines[][2] = {{"3", "MICHAEL A. KNOWLES,"},
                              {"12", "The above-entitled matter came on for oral"},
                              {"13", "argument before the Supreme Court of the United States"},
                              {"14", "at 1:01 p.m."},
                              {"15", "APPEARANCES:"}};
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("(^|\n) *") + line[0] + " +" + line[1])))
            << line[0] << " is not beside " << line[1] << ":\n" << text;
}

// A thesis's contents page (tests/data/layout): entries with dotted leaders to their page numbers.
// Each printed entry stands on a line of its own with its number at the line's end, on one page.
// The entries ran together into one paragraph, their numbers at the starts of lines.
TEST(ServiceConvert, PdfToWordSetsAContentsListOneEntryALine) {
    const auto [folder, docx, printed] =
        PrintedWord(ORVEND_SOURCE_DIR "/tests/data/layout/bug886717.pdf", "pdf-to-word-contents");
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext -layout '" + printed + "' contents.txt"), 0);
    const std::string text = ReadAll(folder + "/contents.txt");
    EXPECT_EQ(text.find('\f'), text.size() - 1) << "more than one page:\n" << text;
    const char* entries[][2] = {{"Abstract", "3"},
                                {"1.1 Research question", "12"},
                                {"2.2.1 Substitution-permutation networks", "17"},
                                {"4.1 Generic approach to block cipher implementation construction", "35"},
                                {"Appendices", "73"}};
    for (const auto& entry : entries)
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("\n *") + entry[0] + " *\\.[ .]*" + entry[1] + " *\n")))
            << entry[0] << " not on one line with its page number " << entry[1] << ":\n" << text;
}

// Five pages of a town's action plan (tests/data/layout), each a wide table whose last columns
// (resources, partners) stand right of its axes, actions and dates. The printed document takes no
// more pages than it did when every column was read in the flow: 7 (two of the tables still run
// over onto a second page each). Taken for a sidebar, the last columns were set in frames that do
// not break across pages, and the tables took 9.
TEST(ServiceConvert, PdfToWordKeepsATablesLastColumnsInTheFlow) {
    const auto [folder, docx, printed] =
        PrintedWord(ORVEND_SOURCE_DIR "/tests/data/layout/chelsea-plan-p26-30.pdf", "pdf-to-word-plan");
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "{ pdfinfo '" + printed + "' > info.txt; }"), 0);
    std::smatch pages;
    const std::string info = ReadAll(folder + "/info.txt");
    ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages: +([0-9]+)"))) << info;
    EXPECT_LE(std::stoi(pages[1].str()), 7) << info;
}

// A slide-like report page (tests/data/layout) whose title is a picture of blue lettering, beside a
// sidebar's panel that has text on it. In the printed document the first paragraph begins below the
// title. Kept at its place with the panel, the title lost its room in the flow and the paragraph was
// printed over it.
TEST(ServiceConvert, PdfToWordKeepsATitlePictureAboveTheTextBelowIt) {
    const auto [folder, docx, printed] =
        PrintedWord(ORVEND_SOURCE_DIR "/tests/data/layout/chrome-text-selection-markedContent.pdf",
                    "pdf-to-word-title");
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 72 -f 1 -l 1 -x 0 -y 0 -W 300 -H 100 '" + printed + "' top"), 0);
    const Pixels top = ReadPnm(ReadAll(folder + "/top-1.ppm"));
    const std::array<int, 4> title = BoxOf(top, [](const unsigned char* p) { return p[2] > 150 && p[0] < 100; });
    ASSERT_GE(title[0], 0) << "no title";
    const std::vector<Word> words = WordsOf(folder, printed);
    const Word* first = Find(words, "reiterate");
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->y, title[3] - 1) << "the first paragraph runs over the title";
}

// A page of two bar charts side by side on a green ground, each a white panel with its title, its
// axis's figures and an axis label set upwards, and a paragraph under them. In the printed document
// each label's words stand at their places over their chart (the turned one turned), and the
// paragraph under the charts begins at its place. Set in the flow, the labels were read as lines of
// text among the others: the turned ones set across, their words away from their axes.
TEST(ServiceConvert, PdfToWordKeepsAChartsLabelsOnTheChart) {
    // The ground, a logo over it, then the panels (as a poster paints them, the charts a figure apart
    // from the ground the paragraph lies on).
    std::string content = "0 0.6 0 rg 20 20 572 752 re f\nq 100 0 0 30 40 730 cm /Logo Do Q\n";
    for (int x : {40, 316}) {
        const std::string at = std::to_string(x);
        content += "1 1 1 rg " + at + " 420 256 300 re f\n0 0.4 0 rg";
        for (int bar = 0; bar < 6; ++bar)
            content += " " + std::to_string(x + 60 + 30 * bar) + " 450 18 " + std::to_string(40 + 30 * bar) + " re f";
        content += "\n0 g BT /F1 12 Tf " + std::to_string(x + 30) + " 690 Td (" + (x == 40 ? "Commits per Month" : "Hackers per Week") +
                   ") Tj ET\n";
        for (int tick = 0; tick < 4; ++tick)
            content += "BT /F1 8 Tf " + std::to_string(x + 34) + " " + std::to_string(448 + 60 * tick) + " Td (" +
                       std::to_string(500 * tick) + ") Tj ET\n";
        content += "BT /F1 9 Tf 0 1 -1 0 " + std::to_string(x + 22) + " 470 Tm (" + (x == 40 ? "Commits counted" : "Hackers counted") +
                   ") Tj ET\n";
    }
    content += "BT /F1 11 Tf 14 TL 60 380 Td (Figures were taken from the public repositories of the project and counted) Tj "
               "(by the month in which each change was made, from September of the first year onwards.) ' ET\n";
    const std::string red = std::string("\xFF\x00\x00", 3);
    std::string logo = "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                       "/Length 3 >>\nstream\n" + red + "\nendstream";
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-chart-labels", "charts", PicturePagePdf({{"Logo", logo}}, content));
    ASSERT_FALSE(printed.empty());
    const std::vector<Word> page = WordsOf(folder, folder + "/charts.pdf"), print = WordsOf(folder, printed);
    ASSERT_FALSE(page.empty());
    for (const char* text : {"Commits", "Hackers", "Month", "Week", "1000", "1500", "counted", "Figures"}) {
        for (float below = -1;;) {
            const Word* expected = Find(page, text, below);
            if (!expected) break;
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(expected->x) + "," + std::to_string(expected->y));
            const Word* got = nullptr;
            for (const Word& word : print)
                if (word.text == text && (!got || std::hypot(word.x - expected->x, word.y - expected->y) <
                                                      std::hypot(got->x - expected->x, got->y - expected->y)))
                    got = &word;
            ASSERT_NE(got, nullptr) << "not printed";
            EXPECT_NEAR(got->x, expected->x, 6);
            EXPECT_NEAR(got->y, expected->y, 6);
            EXPECT_NEAR(got->right - got->x, expected->right - expected->x, 0.35f * (expected->right - expected->x) + 2)
                << "the word set along another direction";
            below = expected->y;
        }
    }
}

// pdf.js's filled-in tax form (tests/data/layout): the boxes of the signing block at the foot of its
// second page hold sparse labels, which are set in frames over them. The page's other lines run
// under those frames: "Here" of "Sign Here" keeps its place at the margin and the form's foot line
// "Form 1040 (2010)" stays on the second page. Wrapped around the frames, the lines beside them were
// pushed right and the foot line printed alone on a third page.
TEST(ServiceConvert, PdfToWordRunsAFormsLinesUnderItsLabels) {
    const auto [folder, docx, printed] =
        PrintedWord(ORVEND_SOURCE_DIR "/tests/data/layout/prefilled_f1040.pdf", "pdf-to-word-form-labels");
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(RunIn(folder, "pdfinfo '" + printed + "' | grep -q '^Pages: *2$'"), 0) << "not printed on two pages";
    const std::vector<Word> page = WordsOf(folder, printed, 2);
    const Word* here = Find(page, "Here");
    ASSERT_NE(here, nullptr);
    EXPECT_LT(here->x, 45) << "the line beside the signing block's labels pushed aside";
    EXPECT_TRUE(std::any_of(page.begin(), page.end(), [](const Word& word) { return word.text == "(2010)" && word.x > 500; }))
        << "the foot line is not on the second page";
}

// A census table on a page of its own: a title over a ruled grid of 130 rows in small print, each
// row a name and two figures. The grid's text is sparse on it, as a chart's labels are on a chart,
// but so many lines make it a table: they stay in the document's flow after the title, row after
// row, where a reader and a user editing it find them. Taken for labels, the rows were set as
// frames first on the page, before the title.
TEST(ServiceConvert, PdfToWordKeepsARuledTablesManyRowsInTheFlow) {
    const int rows = 130, top = 740;
    const float height = 5.2f;
    std::string content = "BT /F1 14 Tf 36 760 Td (Checks by State) Tj ET\n0 g 0.5 w\n";
    auto at = [](float value) { return std::to_string(value); };
    for (int row = 0; row <= rows; ++row)
        content += "36 " + at(top - height * row) + " m 576 " + at(top - height * row) + " l S\n";
    for (int x : {36, 216, 396, 576})
        content += at(x) + " " + at(top) + " m " + at(x) + " " + at(top - height * rows) + " l S\n";
    std::vector<std::string> order = {"Checks by State"};
    for (int row = 1; row <= rows; ++row) {
        char name[16];
        std::snprintf(name, sizeof name, "Row%03d", row);
        order.push_back(name);
        const std::string y = at(top - height * row + 1.2f);
        content += "BT /F1 4 Tf 40 " + y + " Td (" + name + ") Tj ET\nBT /F1 4 Tf 220 " + y + " Td (" + std::to_string(row * 8) +
                   ") Tj ET\nBT /F1 4 Tf 400 " + y + " Td (" + std::to_string(row * 9) + ") Tj ET\n";
    }
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-ruled-table", "census", PicturePagePdf({}, content), false);
    ASSERT_FALSE(docx.empty());
    ASSERT_EQ(RunIn(folder, "(unzip -p census.docx word/document.xml > document.xml)"), 0);
    std::string why;
    EXPECT_TRUE(InOrder(ReadAll(folder + "/document.xml"), order, why)) << why;
}

}  // namespace
}  // namespace orvend::test
