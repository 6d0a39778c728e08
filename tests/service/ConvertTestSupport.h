#pragma once
// What the conversion tests share: tasks run through the service's own interface, the files they
// hand in and what they read back.
#include "common/ServiceProcess.h"

#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace orvend::test {

// A one-page PDF showing text in 24-point Helvetica.
std::string TextPdf(const std::string& text);
// Ticket, upload, nonce and conversion request; the task id or "".
std::string StartTask(ServiceProcess& service, const std::string& fileName, const std::string& bytes,
                      const std::string& operateType, const std::string& token = {}, const std::string& options = {});
// Polls the task until it ends; its data, or null when it did not end.
Json::Value WaitForTask(ServiceProcess& service, const std::string& id);
// The finished task's result, or "" when it did not end done.
std::string Converted(ServiceProcess& service, const std::string& name, const std::string& bytes,
                      const std::string& type);

// Runs a command of the test's own (mutool, LibreOffice, python) in folder; its exit status.
int RunIn(const std::string& folder, const std::string& command);
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);
// LibreOffice (a profile of its own in folder) prints folder/docx to PDF: the printed file's
// path, or "" when it did not.
std::string PrintedByOffice(const std::string& folder, const std::string& docx);

// A PDF converted to Word in a scratch folder of its own: the folder, the .docx's name in it, and
// the path of LibreOffice's print of it; a name is "" when its step failed or was not asked for.
struct WordDocument {
    std::string folder, docx, printed;
};
// pdf written as stem.pdf in a new scratch folder (named after scratch), converted by the service
// to stem.docx there and, when print, printed by LibreOffice; a step that fails is reported.
WordDocument ConvertedToWord(ServiceProcess& service, const std::string& scratch, const std::string& stem,
                             const std::string& pdf, bool print = true);

// Whether every word appears in text, in the order given; the first missing or misplaced one in why.
bool InOrder(const std::string& text, const std::vector<std::string>& words, std::string& why);

// A page of words each placed at (x, y) in Helvetica, and lines drawn from (x1, y1) to (x2, y2).
std::string PageContent(const std::vector<std::tuple<int, int, std::string>>& words,
                        const std::vector<std::array<int, 4>>& lines = {});
// Two Letter pages of Helvetica text.
std::string TwoPagePdf(const std::string& first, const std::string& second);

// A picture of binary PNM (P5 grey or P6 RGB), as pngtopnm and pdftoppm write it.
struct Pixels {
    int width = 0, height = 0, channels = 0;
    std::string bytes;
    const unsigned char* At(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(bytes.data()) + (static_cast<size_t>(y) * width + x) * channels;
    }
};
// Empty (width 0) when file is no such picture.
Pixels ReadPnm(const std::string& file);

bool Red(const unsigned char* p);
bool Blue(const unsigned char* p);
bool Green(const unsigned char* p);
bool Purple(const unsigned char* p);
bool White(const unsigned char* p);
// The box (left, top, right, bottom) of the pixels of the colour on a printed page; all -1 when
// there are none.
std::array<int, 4> BoxOf(const Pixels& page, const std::function<bool(const unsigned char*)>& colour);
// The pixels of the colour within the box (left, top, right, bottom) of a printed page.
int CountIn(const Pixels& page, const std::array<int, 4>& box, const std::function<bool(const unsigned char*)>& colour);
// Whether every pixel of the row from x0 to x1 is white.
bool WhiteRow(const Pixels& page, int y, int x0, int x1);

// One Letter page of Helvetica (F1) and the image XObjects given (name and object), drawn by content.
std::string PicturePagePdf(const std::vector<std::pair<std::string, std::string>>& images, const std::string& content,
                           const std::string& pageExtra = "");
// An image XObject of 4 x 4 pixels given row by row from the top; extra goes into its dictionary.
std::string Image(const std::string& space, int bytesPerPixel, const std::string& rows, const std::string& extra = "");
std::string Repeat(const std::string& piece, int times);
// The page of a report: a picture red above and blue below, a green logo whose right half its
// soft mask makes transparent, a purple bar whose white surround a colour key takes out, and a
// scan's recognised text written invisibly.
std::string MaskedPicturesPdf();
// A poster's panel, painted as a drawing program paints it: a green ground over the page, a red
// logo on the ground, then a white panel over the ground (72-372 across, 300-600 up, in points)
// with a chart's blue bars and its title, and a purple picture painted on the panel.
std::string PanelOverGroundPdf();
// A page that draws text and then covers it: a menu's line under a white header painted over it
// (with the heading drawn on the header after it), and a name in a line under a black box.
std::string CoveredTextPdf();
// Expects of that page drawn at dpi what the page shows: the panel white where nothing is painted
// on it, the ground green beside it.
void ExpectPanelOverGround(const Pixels& page, int dpi);

// A page of lines, each (x, y, font, size, text); F1 is Helvetica, F2 Helvetica-Bold, F3 a book's
// Caslon, which the PDF does not hold (the reader sets it in a serif face of its own), F4 Zapf
// Dingbats (in it "x", "y" and "z" are bars of three widths, read as U+2758 to U+275A).
struct Line {
    int x, y;
    const char* font;
    int size;
    std::string text;
};

std::string LinesContent(const std::vector<Line>& lines);

// A page of the given size (width, height) and contents, and what else its dictionary holds.
struct SizedPage {
    std::array<int, 2> size;
    std::string content;
    std::string extra = {};
};

std::string SizedPagesPdf(const std::vector<SizedPage>& pages);

// A ToUnicode map that gives U+FFFD for every printable code: a font without a usable map to
// Unicode, as real papers and forms have.
std::string LostCmap();
// One page of the size given whose content sets F1 in Helvetica and F2 in Helvetica read through
// the ToUnicode map cmap.
std::string MappedFontPagePdf(int width, int height, const std::string& content, const std::string& cmap);

}  // namespace orvend::test
