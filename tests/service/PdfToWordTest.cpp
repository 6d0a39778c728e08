// PDF to Word: the .docx the service writes, read back by LibreOffice and Poppler.
#include "service/ConvertTestSupport.h"

#include "common/PdfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace orvend::test {
namespace {

// PDF to Word: the .docx opens again in LibreOffice, each source page's text from a new page, in
// order (Writer's PDF import made frames that ran into each other on one page, and documents that
// did not reopen).
TEST(ServiceConvert, PdfToWordReopensWithItsPagesInOrder) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string pdf = TwoPagePdf(PageContent({{72, 700, "Harbour report first page"}, {72, 680, "tides and moorings"}}),
                                       PageContent({{72, 700, "Second page of the report"}}));
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word", "report", pdf);
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext -f 1 -l 1 back/report.pdf first.txt && pdftotext -f 2 back/report.pdf rest.txt"), 0);
    std::string first = ReadAll(folder + "/first.txt"), rest = ReadAll(folder + "/rest.txt");
    EXPECT_LT(first.find("Harbour report first page"), first.find("tides and moorings")) << first;
    EXPECT_EQ(first.find("tides and moorings") == std::string::npos, false) << first;
    EXPECT_EQ(first.find("Second page"), std::string::npos) << first;
    EXPECT_NE(rest.find("Second page of the report"), std::string::npos) << rest;
}

std::string Numbered(const char* word, int n) { return word + std::string(n < 10 ? "0" : "") + std::to_string(n); }

// A report of three pages as office programs print them: a full page of prose under a bold
// heading (A4), a table of thirty rows set landscape, and a short closing page (Letter).
std::string ReportPdf() {
    std::vector<Line> prose = {{72, 790, "F2", 18, "Harbour survey of the year"}};
    for (int i = 1; i <= 56; ++i)
        prose.push_back({72, 760 - 12 * i, "F1", 10, Numbered("Tide", i) + " the sea wall and the outer moorings were measured at low water"});
    std::vector<Line> table = {{60, 550, "F2", 14, "Moorings by berth"}};
    for (int i = 1; i <= 30; ++i) {
        int y = 520 - 15 * i;
        table.push_back({60, y, "F1", 10, Numbered("Berth", i)});
        table.push_back({250, y, "F1", 10, "fishing vessel " + std::to_string(i)});
        table.push_back({450, y, "F1", 10, std::to_string(8 + i) + " m"});
        table.push_back({650, y, "F1", 10, i % 2 ? "taken" : "free"});
    }
    std::vector<Line> closing = {{72, 720, "F2", 14, "Closing remarks"}};
    for (int i = 1; i <= 5; ++i) closing.push_back({72, 700 - 12 * i, "F1", 10, Numbered("Close", i) + " the survey ends here"});
    return SizedPagesPdf(
        {{{595, 842}, LinesContent(prose)}, {{842, 595}, LinesContent(table)}, {{612, 792}, LinesContent(closing)}});
}

// Page n's size as pdfinfo gives it ("Page    2 size: 842 x 595 pts"); zeros when it does not.
std::array<float, 2> PageSize(const std::string& info, int n) {
    std::string label = "Page" + std::string(n < 10 ? "    " : "   ") + std::to_string(n) + " size: ";
    size_t at = info.find(label);
    std::array<float, 2> size = {0, 0};
    if (at != std::string::npos) std::sscanf(info.c_str() + at + label.size(), "%f x %f", &size[0], &size[1]);
    return size;
}

// PDF to Word keeps the pages: LibreOffice prints the .docx on as many pages as the PDF has, each
// of its page's size, each page holding its own text in order (Poppler reading the printed page
// line by line, so a table row reads across) and no other page's. The fixture's standard fonts
// have metric-compatible stand-ins on the machine, so no line grows and no tolerance is needed.
// Every line a paragraph with an office suite's default spacing and font ran a full page over onto
// the next ones.
TEST(ServiceConvert, PdfToWordKeepsEachPageOnItsOwnPageOfTheSameSize) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-pages", "survey", ReportPdf());
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdfinfo -f 1 -l 9 back/survey.pdf > info.txt && pdffonts back/survey.pdf > fonts.txt && true"), 0);
    std::string info = ReadAll(folder + "/info.txt");
    EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
    const std::array<std::array<float, 2>, 3> sizes = {{{595, 842}, {842, 595}, {612, 792}}};
    for (size_t k = 0; k < sizes.size(); ++k) {
        std::array<float, 2> size = PageSize(info, static_cast<int>(k + 1));
        EXPECT_NEAR(size[0], sizes[k][0], 1.5) << info;
        EXPECT_NEAR(size[1], sizes[k][1], 1.5) << info;
    }
    EXPECT_NE(ReadAll(folder + "/fonts.txt").find("Bold"), std::string::npos) << "the headings are bold";

    const char* kinds[] = {"Tide", "Berth", "Close"};
    std::vector<std::vector<std::string>> pages = {{"Harbour survey of the year"}, {"Moorings by berth"}, {"Closing remarks"}};
    for (int i = 1; i <= 56; ++i) pages[0].push_back(Numbered("Tide", i));
    for (int i = 1; i <= 30; ++i) pages[1].insert(pages[1].end(), {Numbered("Berth", i), "fishing vessel " + std::to_string(i)});
    for (int i = 1; i <= 5; ++i) pages[2].push_back(Numbered("Close", i));
    for (size_t k = 0; k < pages.size(); ++k) {
        std::string n = std::to_string(k + 1);
        ASSERT_EQ(RunIn(folder, "pdftotext -layout -f " + n + " -l " + n + " back/survey.pdf page" + n + ".txt"), 0);
        std::string text = ReadAll(folder + "/page" + n + ".txt"), why;
        EXPECT_TRUE(InOrder(text, pages[k], why)) << "page " << n << ": " << why << "\n" << text;
        for (size_t other = 0; other < pages.size(); ++other) {
            if (other == k) continue;
            EXPECT_EQ(text.find(kinds[other]), std::string::npos) << kinds[other] << " on page " << n;
        }
    }
}

// A book's pages (a crop box smaller than the media box, with the printer's slug beyond it) set in a
// face the office suite does not have: each page is a page of the crop box's size holding its own
// text, without the slug. The document named the PDF's Caslon, which LibreOffice set in DejaVu Sans,
// a fifth wider: the lines wrapped more often and each page ran over onto the next (a real book of
// 352 pages came out on 632).
TEST(ServiceConvert, PdfToWordKeepsABooksPagesWhoseFaceTheOfficeSuiteLacks) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::vector<SizedPage> book;
    for (int page = 1; page <= 2; ++page) {
        std::vector<Line> lines = {{70, 776, "F1", 9, "14773 chapter file " + std::to_string(page)},
                                   {400, 12, "F1", 9, "FOURTH PASS PAGES"}};
        for (int i = 1; i <= 55; ++i)
            lines.push_back({72, 754 - 12 * i, "F3", 10,
                             Numbered(page == 1 ? "Left" : "Right", i) +
                                 " the harbour master wrote the tides of the season into the ledger of the port, and every pilot read"});
        book.push_back({{612, 792}, LinesContent(lines), "/CropBox [61.2 28.8 550.8 763.2]"});
    }
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-book", "book", SizedPagesPdf(book));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdfinfo -f 1 -l 2 '" + printed + "' > info.txt && true"), 0);
    std::string info = ReadAll(folder + "/info.txt");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    std::array<float, 2> size = PageSize(info, 1);
    EXPECT_NEAR(size[0], 489.6, 1.5) << info;
    EXPECT_NEAR(size[1], 734.4, 1.5) << info;
    for (int page = 1; page <= 2; ++page) {
        std::string n = std::to_string(page);
        ASSERT_EQ(RunIn(folder, "pdftotext -f " + n + " -l " + n + " '" + printed + "' page" + n + ".txt"), 0);
        std::string text = ReadAll(folder + "/page" + n + ".txt"), why;
        std::vector<std::string> words;
        for (int i = 1; i <= 55; ++i) words.push_back(Numbered(page == 1 ? "Left" : "Right", i));
        EXPECT_TRUE(InOrder(text, words, why)) << "page " << n << ": " << why;
        EXPECT_EQ(text.find("chapter file"), std::string::npos) << text;
        EXPECT_EQ(text.find("PASS PAGES"), std::string::npos) << text;
    }
}

// A book's title and dedication pages whose printer's colour bars, a row of dingbats, stand half
// beyond the visible box's bottom and right edges: each page stays one page, with its words, and a
// line of words that the edge cuts (the printer's number) stays too. The bars were kept; LibreOffice
// set them in a stand-in face three times as wide, the row wrapped onto several lines, and each page
// ran over onto a second one (a real book's title, dedication and contents pages).
TEST(ServiceConvert, PdfToWordLeavesOutOrnamentsThePagesEdgeCuts) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string bars = "zxyzxy zyxzxyzxyzyx xyzzyxzxyzxyzy zxyzyxzxy zyxzxyzxyzxyzyx zxyzxy";
    const std::vector<std::vector<Line>> pages = {
        {{42, 40, "F4", 22, bars},
         {96, 226, "F1", 34, "HARBOUR TIDES"},
         {96, 205, "F1", 13, "HOW THE SEA WALL AND THE OUTER"},
         {96, 189, "F1", 13, "MOORINGS WERE MEASURED AT LOW"},
         {96, 173, "F1", 13, "WATER OVER THE YEAR"},
         {96, 148, "F1", 17, "MARGARET HOLLOWAY"}},
        {{42, 40, "F4", 22, bars},
         {120, 430, "F1", 10, "To the pilots of the outer harbour, whose"},
         {120, 416, "F1", 10, "soundings first drew me to the tides, and"},
         {120, 402, "F1", 10, "for whom the sea wall stands still."},
         {36, 300, "F1", 9, "Proof 0451"}}};
    std::vector<SizedPage> book;
    for (const std::vector<Line>& lines : pages)
        book.push_back({{480, 678}, LinesContent(lines), "/CropBox [41.76 41.76 438.24 636.24]"});
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-ornaments", "title", SizedPagesPdf(book));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdfinfo '" + printed + "' > info.txt && pdftotext -f 1 -l 1 '" + printed +
                                "' page1.txt && pdftotext -f 2 -l 2 '" + printed + "' page2.txt"),
              0);
    std::string info = ReadAll(folder + "/info.txt");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    std::string first = ReadAll(folder + "/page1.txt"), second = ReadAll(folder + "/page2.txt"), why;
    EXPECT_TRUE(InOrder(first, {"HARBOUR", "SEA", "MOORINGS", "YEAR", "HOLLOWAY"}, why)) << why << "\n" << first;
    EXPECT_TRUE(InOrder(second, {"pilots", "soundings", "still"}, why)) << why << "\n" << second;
    EXPECT_NE(second.find("0451"), std::string::npos) << second;
    EXPECT_EQ(second.find("HOLLOWAY"), std::string::npos) << second;
}

// A page set in two columns whose headings and short lines stand at the same heights on both sides:
// the document reads the left column through, then the right one. Lines of the two columns were
// joined into one line ("1 Introduction 2.2 Lists") and the columns' words mixed.
TEST(ServiceConvert, PdfToWordReadsAPageOfTwoColumnsColumnByColumn) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::vector<Line> lines;
    std::vector<std::string> order;
    for (int column = 0; column < 2; ++column) {
        const int x = column == 0 ? 72 : 320;
        const char* side = column == 0 ? "West" : "East";
        lines.push_back({x, 700, "F2", 12, column == 0 ? "1 Introduction" : "2.2 Lists"});
        order.push_back(column == 0 ? "Introduction" : "Lists");
        for (int i = 1; i <= 12; ++i) {
            lines.push_back({x, 680 - 12 * i, "F1", 10, Numbered(side, i) + " words of this column run on here"});
            order.push_back(Numbered(side, i));
        }
        for (int i = 1; i <= 4; ++i) {
            lines.push_back({x, 500 - 14 * i, "F1", 10, Numbered(side == std::string("West") ? "Wlist" : "Elist", i)});
            order.push_back(Numbered(side == std::string("West") ? "Wlist" : "Elist", i));
        }
    }
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-columns", "paper", SizedPagesPdf({{{612, 792}, LinesContent(lines)}}));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext '" + printed + "' paper.txt"), 0);
    std::string text = ReadAll(folder + "/paper.txt"), why;
    EXPECT_TRUE(InOrder(text, order, why)) << why << "\n" << text;
}

// A page with two pictures (raw RGB image XObjects of one colour each): a red banner over the text
// where a title would be, and a blue figure with a label on it. Both are in the printed document,
// the banner above the first line and the figure at its place behind its label, on one page. The
// documents had no pictures at all.
// A Letter page of Helvetica text (F1) and two raw RGB image XObjects, /Red and /Blue, of one
// colour each.
std::string TwoPicturePdf(const std::string& content) {
    auto image = [](const char* pixel) {
        std::string bytes;
        for (int i = 0; i < 4; ++i) bytes.append(pixel, 3);
        return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               "/Length 12 >>\nstream\n" + bytes + "\nendstream";
    };
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
                     "/XObject << /Red 5 0 R /Blue 6 0 R >> >> /Contents 7 0 R >>",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", image("\xFF\x00\x00"),
                     image("\x00\x00\xFF"),
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
}

std::string PicturesPdf() {
    return TwoPicturePdf("q 300 0 0 60 72 700 cm /Red Do Q\n"
                         "BT /F1 12 Tf 72 660 Td (Harbour report under its banner) Tj ET\n"
                         "BT /F1 12 Tf 72 640 Td (The figure below shows the moorings) Tj ET\n"
                         "q 200 0 0 100 72 300 cm /Blue Do Q\n"
                         "BT /F1 10 Tf 100 340 Td (Label on the figure) Tj ET\n");
}

// The rows (top to bottom) of a binary PPM picture in which a pixel of the colour appears: a
// strong red or blue.
std::vector<int> RowsWith(const std::string& ppm, bool red) {
    int width = 0, height = 0, depth = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &used) != 3) return {};
    const size_t start = static_cast<size_t>(used) + 1;
    if (ppm.size() < start + static_cast<size_t>(width) * height * 3) return {};
    std::vector<int> rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data()) + start + (static_cast<size_t>(y) * width + x) * 3;
            bool hit = red ? (p[0] > 200 && p[1] < 60 && p[2] < 60) : (p[2] > 200 && p[0] < 60 && p[1] < 60);
            if (hit) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

TEST(ServiceConvert, PdfToWordPlacesThePagesPictures) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-pictures", "pictures", PicturesPdf());
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdfinfo '" + printed + "' > info.txt && pdftoppm -r 20 -f 1 -l 1 '" + printed +
                                "' page && pdftotext -bbox -f 1 -l 1 '" + printed + "' words.html && true"),
              0);
    EXPECT_NE(ReadAll(folder + "/info.txt").find("Pages:           1\n"), std::string::npos);
    std::string ppm = ReadAll(folder + "/page-1.ppm");
    std::vector<int> red = RowsWith(ppm, true), blue = RowsWith(ppm, false);
    ASSERT_FALSE(red.empty()) << "no banner";
    ASSERT_FALSE(blue.empty()) << "no figure";
    // 20 dots per inch: the page is 220 rows high; the first line of text is below the banner.
    std::string words = ReadAll(folder + "/words.html");
    size_t first = words.find(">Harbour<");
    ASSERT_NE(first, std::string::npos) << words;
    float top = 0;
    size_t at = words.rfind("yMin=\"", first);
    ASSERT_NE(at, std::string::npos);
    std::sscanf(words.c_str() + at, "yMin=\"%f", &top);
    EXPECT_LT(red.back(), top * 20 / 72 + 1) << "the banner ends below the first line";
    // The figure lies at its place of the page: its top 392 points down, row 109.
    EXPECT_NEAR(blue.front(), 109, 4) << "the figure's place";
    EXPECT_NE(words.find(">Label<"), std::string::npos);
}

// A page of two columns, each with a tall figure and its prose: set one after the other over the whole
// width, the columns' text takes half its height and the figures not, so the figures are made
// smaller to keep the page on one page, both shown. The page ran over onto a second one.
TEST(ServiceConvert, PdfToWordMakesColumnFiguresSmallerToKeepThePage) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // The left column's figure above its text, the right one's below.
    std::string content = "q 220 0 0 260 72 480 cm /Red Do Q\nq 220 0 0 260 320 60 cm /Blue Do Q\n";
    for (int column = 0; column < 2; ++column)
        for (int i = 0; i < 34; ++i)
            content += "BT /F1 10 Tf " + std::to_string(column == 0 ? 72 : 320) + " " +
                       std::to_string((column == 0 ? 460 : 736) - 12 * i) + " Td (" +
                       Numbered(column == 0 ? "West" : "East", i) + " words of this column run on here) Tj ET\n";
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-figures", "figures", TwoPicturePdf(content));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdfinfo '" + printed + "' > info.txt && pdftoppm -r 20 -f 1 -l 1 '" + printed +
                                "' page && pdftotext '" + printed + "' figures.txt && true"),
              0);
    EXPECT_NE(ReadAll(folder + "/info.txt").find("Pages:           1\n"), std::string::npos) << ReadAll(folder + "/info.txt");
    std::string ppm = ReadAll(folder + "/page-1.ppm");
    EXPECT_FALSE(RowsWith(ppm, true).empty()) << "no left figure";
    EXPECT_FALSE(RowsWith(ppm, false).empty()) << "no right figure";
    std::string why;
    EXPECT_TRUE(InOrder(ReadAll(folder + "/figures.txt"), {"West00", "West33", "East00", "East33"}, why))
        << why << "\n" << ReadAll(folder + "/figures.txt");
}

// A figure of three pictures side by side, each touching the next, over the whole text width: they
// stay on one line. A tab stop at the place where the line already was went on to the next stop,
// and the third picture broke onto a line of its own.
TEST(ServiceConvert, PdfToWordKeepsTouchingPicturesOnOneLine) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string content = "BT /F1 12 Tf 72 720 Td (Three charts of the tides side by side) Tj ET\n"
                          "q 160 0 0 120 72 560 cm /Red Do Q\nq 160 0 0 120 232 560 cm /Blue Do Q\n"
                          "q 160 0 0 120 392 560 cm /Red Do Q\n"
                          "BT /F1 10 Tf 72 540 Td (Figure 3. Tides at the three quays) Tj ET\n";
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-charts", "charts", TwoPicturePdf(content));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftoppm -r 20 -f 1 -l 1 '" + printed + "' page"), 0);
    std::string ppm = ReadAll(folder + "/page-1.ppm");
    std::vector<int> red = RowsWith(ppm, true), blue = RowsWith(ppm, false);
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    EXPECT_NEAR(red.front(), blue.front(), 1) << "the pictures start on one line";
    EXPECT_NEAR(red.back(), blue.back(), 1) << "the pictures end on one line";
}

// A word that a line of a paragraph broke with a hyphen is one word again in the flowing paragraph;
// a hyphen before a capital stays. The paragraph read "inter-face" in the middle of its line.
TEST(ServiceConvert, PdfToWordJoinsAWordALineBrokeWithAHyphen) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::vector<Line> lines = {{72, 700, "F1", 10, "The harbour office keeps a foreign function inter-"},
                               {72, 688, "F1", 10, "face for the pilots and the tide gauges of the North-"},
                               {72, 676, "F1", 10, "East quay, which the wardens read every single morning"},
                               {72, 664, "F1", 10, "before the boats go out to sea."}};
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-hyphen", "broken", SizedPagesPdf({{{612, 792}, LinesContent(lines)}}));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext -layout '" + printed + "' broken.txt"), 0);
    std::string text = ReadAll(folder + "/broken.txt");
    EXPECT_NE(text.find("interface"), std::string::npos) << text;
    EXPECT_EQ(text.find("inter-"), std::string::npos) << text;
    EXPECT_NE(text.find("North-East"), std::string::npos) << text;
}

// A word a line broke at its soft hyphen (U+00AD, as office programs write the hyphen of a word
// they break) is one word again in the flowing paragraph, without the hyphen. It came out as two,
// "inter\u00AD face".
TEST(ServiceConvert, PdfToWordJoinsAWordALineBrokeAtASoftHyphen) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string content = "BT /F1 10 Tf 72 700 Td (The harbour office keeps a foreign function inter\xAD) Tj ET\n"
                                "BT /F1 10 Tf 72 688 Td (face for the pilots and the tide gauges of the quay) Tj ET\n";
    const std::string pdf = BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding /BaseEncoding "
         "/WinAnsiEncoding /Differences [173 /sfthyphen] >> >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-soft-hyphen", "soft", pdf);
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext '" + printed + "' soft.txt"), 0);
    std::string text = ReadAll(folder + "/soft.txt");
    EXPECT_NE(text.find("function interface for the pilots"), std::string::npos) << text;
}

// Two pages whose font maps every code to U+FFFD (a font without a usable map to Unicode, as
// real papers have): the text is read from the pages' pictures, each page on a page of its own.
// It came out as rows of "�".
TEST(ServiceConvert, PdfToWordReadsTextWhoseFontHasNoUnicodeFromThePagesPicture) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string cmap = LostCmap();
    const char* words[2][3] = {{"Harbour", "moorings", "lighthouse"}, {"Shipyard", "anchors", "breakwater"}};
    std::vector<std::string> contents;
    for (const auto& page : words) {
        std::string content;
        for (int i = 0; i < 16; ++i)
            content += "BT /F1 16 Tf 72 " + std::to_string(720 - 40 * i) + " Td (" + page[i % 3] +
                       " survey of the northern quay) Tj ET\n";
        contents.push_back(content);
    }
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >>";
    std::string pdf = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                page + " /Contents 6 0 R >>", page + " /Contents 7 0 R >>",
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 8 0 R >>",
                                "<< /Length " + std::to_string(contents[0].size()) + " >>\nstream\n" + contents[0] + "\nendstream",
                                "<< /Length " + std::to_string(contents[1].size()) + " >>\nstream\n" + contents[1] + "\nendstream",
                                "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream"});
    const auto [folder, docx, printed] = ConvertedToWord(service, "pdf-to-word-unmapped", "lost", pdf);
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdfinfo '" + printed + "' > info.txt && true"), 0);
    EXPECT_NE(ReadAll(folder + "/info.txt").find("Pages:           2\n"), std::string::npos) << ReadAll(folder + "/info.txt");
    for (int n = 1; n <= 2; ++n) {
        std::string number = std::to_string(n);
        ASSERT_EQ(RunIn(folder, "pdftotext -f " + number + " -l " + number + " '" + printed + "' page" + number + ".txt"), 0);
        std::string text = ReadAll(folder + "/page" + number + ".txt");
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;
        for (const char* word : words[n - 1]) EXPECT_NE(text.find(word), std::string::npos) << word << " on page " << n << "\n" << text;
        EXPECT_EQ(text.find(words[2 - n][0]), std::string::npos) << "the other page's text on page " << n;
    }
}

// The texts of the paragraphs of word/document.xml, each of its runs' texts joined.
std::vector<std::string> ParagraphTexts(const std::string& xml) {
    std::vector<std::string> paragraphs;
    for (size_t at = 0; (at = xml.find("<w:p", at)) != std::string::npos;) {
        const char next = at + 4 < xml.size() ? xml[at + 4] : '\0';
        const size_t end = xml.find("</w:p>", at);
        if ((next != '>' && next != ' ') || end == std::string::npos) {
            at += 4;
            continue;
        }
        std::string text;
        for (size_t t = xml.find("<w:t", at); t != std::string::npos && t < end; t = xml.find("<w:t", t + 4)) {
            const size_t open = xml.find('>', t), close = xml.find("</w:t>", t);
            if (xml[t + 4] != '>' && xml[t + 4] != ' ') continue;
            if (open != std::string::npos && close != std::string::npos && close < end) text += xml.substr(open + 1, close - open - 1);
        }
        paragraphs.push_back(text);
        at = end;
    }
    return paragraphs;
}

// Headings, a paragraph and list items set as closely as the paragraph's own lines: each heading
// and each item is a paragraph of its own, and the paragraph's lines stay one paragraph. They ran
// together into one paragraph.
TEST(ServiceConvert, PdfToWordSetsHeadingsAndListItemsAsParagraphsOfTheirOwn) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::vector<std::string> starts = {"Rules of the harbour", "Every vessel entering", "\xE2\x80\xA2 Anchors are raised",
                                             "\xE2\x80\xA2 Lights are shown", "1. Fuel is taken", "2. Waste is handed",
                                             "Fees of the year", "Fees are paid monthly"};
    const std::vector<Line> lines = {
        {72, 720, "F2", 12, "Rules of the harbour"},
        {72, 707, "F1", 10, "Every vessel entering the harbour reports to the harbour master on arrival"},
        {72, 694, "F1", 10, "and keeps to the speed the channel markers show until it is moored at its"},
        {72, 681, "F1", 10, "berth, whatever the hour of the tide."},
        {72, 668, "F1", 10, "\\267 Anchors are raised before the outer mole is passed"},
        {72, 655, "F1", 10, "\\267 Lights are shown from sunset to sunrise"},
        {72, 642, "F1", 10, "1. Fuel is taken only at the eastern quay"},
        {72, 629, "F1", 10, "2. Waste is handed to the collection boat"},
        {72, 616, "F2", 12, "Fees of the year"},
        {72, 603, "F1", 10, "Fees are paid monthly at the office of the harbour master in the old custom house."}};
    const WordDocument word = ConvertedToWord(service, "pdf-to-word-paragraphs", "rules",
                                              SizedPagesPdf({{{612, 792}, LinesContent(lines)}}), false);
    ASSERT_FALSE(word.docx.empty());
    const std::string& folder = word.folder;
    ASSERT_EQ(RunIn(folder, "(unzip -p rules.docx word/document.xml > document.xml)"), 0);
    std::vector<std::string> paragraphs = ParagraphTexts(ReadAll(folder + "/document.xml"));
    std::string all;
    for (const std::string& paragraph : paragraphs) all += "[" + paragraph + "]\n";
    size_t next = 0;
    for (const std::string& start : starts) {
        auto found = std::find_if(paragraphs.begin() + static_cast<std::ptrdiff_t>(std::min(next, paragraphs.size())),
                                  paragraphs.end(), [&](const std::string& p) { return p.rfind(start, 0) == 0; });
        ASSERT_NE(found, paragraphs.end()) << "no paragraph begins with " << start << "\n" << all;
        next = static_cast<size_t>(found - paragraphs.begin()) + 1;
    }
    EXPECT_TRUE(std::any_of(paragraphs.begin(), paragraphs.end(), [](const std::string& p) {
        return p.find("on arrival and keeps") != std::string::npos && p.find("hour of the tide.") != std::string::npos;
    })) << all;
}

// A form whose labels are set in a font with a usable map to Unicode and whose small print is set
// in a font that maps every code to U+FFFD (too little of the page to be read from its picture):
// the small print is left out and the page stays one page. It came out as rows of "�", which, wider
// in the office suite's face than the glyphs on the page, pushed a real form onto further pages.
TEST(ServiceConvert, PdfToWordLeavesOutGlyphsWithoutUnicode) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string content;
    for (int i = 0; i < 52; ++i) {
        const int y = 800 - 15 * i;
        if (i % 6 == 5)
            content += "BT /F2 11 Tf 40 " + std::to_string(y) + " Td (conditions of the declaration apply to every person named, see the notice overleaf) Tj ET\n";
        else
            content += "BT /F1 11 Tf 40 " + std::to_string(y) + " Td (" + Numbered("Field", i) +
                       " name and number of the insured person) Tj ET\n";
    }
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-small-print", "form", MappedFontPagePdf(595, 842, content, LostCmap()));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdfinfo '" + printed + "' > info.txt && pdftotext '" + printed + "' form.txt"), 0);
    EXPECT_NE(ReadAll(folder + "/info.txt").find("Pages:           1\n"), std::string::npos) << ReadAll(folder + "/info.txt");
    std::string text = ReadAll(folder + "/form.txt"), why;
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;
    EXPECT_TRUE(InOrder(text, {"Field00 name", "Field04 name", "Field06 name", "Field51 name"}, why)) << why << "\n" << text;
}

// A font whose ToUnicode map gives characters XML cannot hold (U+FFFF, a control character, a
// surrogate): the .docx leaves them out and still opens; with them in its XML, LibreOffice said
// "source file could not be loaded".
TEST(ServiceConvert, PdfToWordLeavesOutCharactersADocumentCannotHold) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Odd def /CMapType 2 def "
                             "1 begincodespacerange <00> <FF> endcodespacerange 3 beginbfchar <41> <FFFF> <42> <0001> "
                             "<43> <D800> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string content = "BT /F2 12 Tf 72 700 Td (Tide gauge ABC reading) Tj ET";
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-odd", "gauge", MappedFontPagePdf(612, 792, content, cmap));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext back/gauge.pdf gauge.txt"), 0);
    std::string text = ReadAll(folder + "/gauge.txt"), why;
    EXPECT_TRUE(InOrder(text, {"Tide gauge", "reading"}, why)) << why << "\n" << text;
}

// An invoice that draws its payment slip (at the page's foot) before its title and its lines, as
// some invoicing programs do: the printed document reads title, lines, slip, as the page shows
// them. The slip printed above the title, in the order the page drew its parts.
TEST(ServiceConvert, PdfToWordSetsThePartsOfAPageFromTheTopDown) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::vector<Line> lines = {
        {72, 160, "F2", 11, "Payment slip"},
        {72, 146, "F1", 10, "Account holder Harbour Supplies Ltd"},
        {72, 132, "F1", 10, "Amount due 1,250.00"},
        {72, 40, "F1", 8, "Harbour Supplies Ltd, Quay Street 4, registered office"},
        {72, 720, "F2", 16, "Invoice 2024-117"},
        {72, 690, "F1", 10, "Mooring fees for March"},
        {400, 690, "F1", 10, "1,000.00"},
        {72, 676, "F1", 10, "Harbour dues"},
        {400, 676, "F1", 10, "250.00"}};
    const auto [folder, docx, printed] =
        ConvertedToWord(service, "pdf-to-word-top-down", "invoice", SizedPagesPdf({{{612, 792}, LinesContent(lines)}}));
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(RunIn(folder, "pdftotext '" + printed + "' invoice.txt"), 0);
    std::string text = ReadAll(folder + "/invoice.txt"), why;
    EXPECT_TRUE(InOrder(text, {"Invoice 2024-117", "Mooring fees", "Harbour dues", "Payment slip", "Amount due", "registered office"}, why))
        << why << "\n" << text;
}

}  // namespace
}  // namespace orvend::test
