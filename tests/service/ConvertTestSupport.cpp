/*
 * Builds small PDFs by hand, sends them through a running conversion service and measures what
 * comes back. The PDF helpers write page content and number their objects by place in the list
 * given to BuildPdf. A conversion goes from ticket to upload, nonce and convert request, is polled
 * until it ends, and its result is fetched by URL. For Word output the bytes land in a scratch
 * folder, where LibreOffice can print them back to PDF. A page rendered as PNM is parsed into
 * pixels, which the colour tests, boxes and counts then inspect.
 */
#include "service/ConvertTestSupport.h"

#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace orvend::test {

// The text goes unescaped into a PDF literal string, so a backslash or an unbalanced parenthesis
// must arrive already escaped.
std::string TextPdf(const std::string& text) {
    std::string content = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
    // References count this list from 1: 3 0 R is the third entry, the page, and 5 0 R the fifth,
    // its content. Moving an entry means renumbering the references to it. /Length counts the
    // content alone, not the line breaks around it.
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >>"
                     " /Contents 5 0 R >>",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
}

// Returns the id to pass to WaitForTask, or an empty string when a step fails. The steps depend on
// each other: the ticket names the upload host and supplies the form fields, the upload names the
// stored object, and the convert request needs both that object and a nonce.
std::string StartTask(ServiceProcess& service, const std::string& fileName, const std::string& bytes,
                      const std::string& operateType, const std::string& token,
                      const std::string& options) {
    // "report.pdf" gives "pdf". Without a dot rfind returns npos, which wraps to 0 when 1 is
    // added, so the whole name becomes the extension.
    std::string ext = fileName.substr(fileName.rfind('.') + 1);
    Reply ticket = service.Get(service.ApiPath("/api/oss/clientToken?ext=" + ext));
    if (!ticket.Successful()) return {};
    const Json::Value& t = ticket.json["data"];
    std::vector<std::pair<std::string, std::string>> fields = {
        {"OSSAccessKeyId", t["ossaccessKeyId"].asString()}, {"policy", t["policy"].asString()},
        {"signature", t["signature"].asString()}, {"callback", t["callback"].asString()}, {"key", t["key"].asString()}};
    if (!token.empty()) fields.emplace_back("Authorization", token);
    Reply upload = service.PostMultipartUrl(t["host"].asString(), fields, fileName, bytes);
    Reply nonce = service.Get(service.ApiPath("/api/dispatchTask/getNonceStr"));
    std::string object = upload.json["object"].asString();
    // The upload is judged by whether its reply names an object, not by its status; without that
    // name there is nothing to convert.
    if (object.empty() || !nonce.Successful()) return {};
    Json::Value body(Json::objectValue);
    Json::Value file(Json::objectValue);
    file["filename"] = object;
    file["key"] = object;
    file["size"] = static_cast<int>(bytes.size());
    file["ext"] = ext;
    // A page range is sent only together with options; a plain conversion leaves both keys out of
    // the request.
    if (!options.empty()) {
        file["pageRange"] = "0";
        file["options"] = options;
    }
    body["fileInfoList"].append(file);
    body["operateType"] = operateType;
    body["nonceStr"] = nonce.json["data"].asString();
    Json::StreamWriterBuilder writer;
    // Empty indentation makes the writer put the whole body on one line.
    writer["indentation"] = "";
    Reply convert = service.PostJson("/api/dispatchTask/convert", Json::writeString(writer, body) + "\n", token);
    return convert.Successful() ? convert.json["data"].asString() : "";
}

// The bound (three minutes, for OCR on a loaded machine) only keeps a broken run from hanging.
Json::Value WaitForTask(ServiceProcess& service, const std::string& id) {
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3); std::chrono::steady_clock::now() < end;) {
        Reply info = service.Get(service.ApiPath("/api/dispatchTask/info?taskId=" + id));
        // A failed status request ends the wait at once with a null value, the same result as
        // running out of time.
        if (!info.Successful()) return Json::Value();
        int code = info.json["data"]["taskStatus"]["code"].asInt();
        // Codes below 2 mean keep polling. Any code from 2 up ends the wait, so the caller must
        // still tell success, which Converted takes to be exactly 2, from the rest. A reply
        // without a code reads as 0 and is polled again.
        if (code >= 2) return info.json["data"];
        std::this_thread::sleep_for(std::chrono::milliseconds(code == 0 ? 100 : 200));
    }
    return Json::Value();
}

// Because of the &&, the command does not run when the folder cannot be entered. Compare the
// result with 0 only: on POSIX it is a wait status, in which exit code 1 shows as 256. The folder
// stands in single quotes and so must not contain one.
int RunIn(const std::string& folder, const std::string& command) {
    return std::system(("cd '" + folder + "' && " + command + " >/dev/null 2>&1").c_str());
}

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string,
// just like an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so a command started next sees the
// complete file.
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs one conversion from upload to download and returns the bytes of the result, or an empty
// string. A task that could not be started returns empty without recording a test failure, so
// callers have to check the result.
std::string Converted(ServiceProcess& service, const std::string& name, const std::string& bytes,
                      const std::string& type) {
    std::string id = StartTask(service, name, bytes, type);
    if (id.empty()) return {};
    Json::Value done = WaitForTask(service, id);
    // After a timeout the value is null and its code reads as 0, so this fails too. EXPECT_EQ does
    // not leave the function, which is why the code is tested again before the download.
    EXPECT_EQ(done["taskStatus"]["code"].asInt(), 2) << type << " " << done.toStyledString();
    return done["taskStatus"]["code"].asInt() == 2 ? service.GetUrl(done["url"].asString()).body : std::string();
}

// Words are given as x, y, text and lines as x1, y1, x2, y2, in points from the bottom left
// corner. The line {10, 20, 110, 20} becomes "10 20 m 110 20 l S". The page that uses this content
// must define a font named F1.
std::string PageContent(const std::vector<std::tuple<int, int, std::string>>& words,
                        const std::vector<std::array<int, 4>>& lines) {
    std::string content;
    for (const auto& [x, y, text] : words)
        content += "BT /F1 10 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
    for (const auto& l : lines)
        content += std::to_string(l[0]) + " " + std::to_string(l[1]) + " m " + std::to_string(l[2]) + " " +
                   std::to_string(l[3]) + " l S\n";
    return content;
}

std::string TwoPagePdf(const std::string& first, const std::string& second) {
    // The page dictionary is left open here, so that each page can add its own /Contents and close
    // it.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >>";
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                     page + " /Contents 6 0 R >>", page + " /Contents 7 0 R >>",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                     "<< /Length " + std::to_string(first.size()) + " >>\nstream\n" + first + "\nendstream",
                     "<< /Length " + std::to_string(second.size()) + " >>\nstream\n" + second + "\nendstream"});
}

// Words may have other text between them. On failure why names the first word that broke the
// order; on success it is left untouched.
bool InOrder(const std::string& text, const std::vector<std::string>& words, std::string& why) {
    size_t at = 0;
    for (const std::string& word : words) {
        size_t found = text.find(word, at);
        // The second search, from the start of the text, separates the two causes. In "a b" with
        // the words b, a, the search for a starts after b and fails, yet a exists earlier, so it
        // is "out of order".
        if (found == std::string::npos)
            return why = word + (text.find(word) == std::string::npos ? " missing" : " out of order"), false;
        // Moving past the match keeps one occurrence from serving twice: a word listed twice must
        // also appear twice.
        at = found + word.size();
    }
    return true;
}

std::string PrintedByOffice(const std::string& folder, const std::string& docx) {
    // The bound only ends a LibreOffice that hangs; it opens such documents in seconds.
    if (RunIn(folder, "HOME='" + folder + "' timeout -k 10 300 soffice -env:UserInstallation=file://" + folder +
                          "/profile --headless --norestore --convert-to pdf --outdir back '" + docx + "'") != 0)
        return {};
    // LibreOffice keeps the stem and changes the extension: "report.docx" is expected as
    // back/report.pdf.
    std::string printed = folder + "/back/" + docx.substr(0, docx.rfind('.')) + ".pdf";
    // The exit code is not enough; the path is returned only if the file can really be opened.
    return std::ifstream(printed).good() ? printed : std::string();
}

// The result fills up step by step, so an empty docx means the conversion failed, and an empty
// printed means that printing failed or was not asked for. The source PDF is kept in the same
// folder, next to the output.
WordDocument ConvertedToWord(ServiceProcess& service, const std::string& scratch, const std::string& stem,
                             const std::string& pdf, bool print) {
    WordDocument word{MakeScratchDir(scratch), {}, {}};
    WriteAll(word.folder + "/" + stem + ".pdf", pdf);
    const std::string docx = Converted(service, stem + ".pdf", pdf, "pdf-to-word");
    // A .docx is a ZIP archive and starts with "PK"; rfind from position 0 tests just that prefix.
    // The comma records the failure first and then returns word with docx still empty.
    if (docx.rfind("PK", 0) != 0) return ADD_FAILURE() << "the service wrote no Word document", word;
    word.docx = stem + ".docx";
    WriteAll(word.folder + "/" + word.docx, docx);
    if (print && (word.printed = PrintedByOffice(word.folder, word.docx)).empty())
        ADD_FAILURE() << "LibreOffice did not print the document";
    return word;
}

// Takes the contents of the image, not its path. A header that does not parse, including one with
// a comment line, or too few pixel bytes gives a default Pixels.
Pixels ReadPnm(const std::string& file) {
    Pixels pixels;
    char kind = 0;
    int depth = 0, used = 0;
    // %n stores how many characters were read and does not count as a conversion, hence 4. For
    // "P6\n2 1\n255\n" used is 10, one whitespace byte follows, and the pixels start at 11.
    if (std::sscanf(file.c_str(), "P%c %d %d %d%n", &kind, &pixels.width, &pixels.height, &depth, &used) != 4) return {};
    pixels.channels = kind == '6' ? 3 : 1;
    // One byte per sample is assumed: a 2 x 1 colour image needs 2 * 1 * 3 = 6 bytes.
    const size_t size = static_cast<size_t>(pixels.width) * pixels.height * pixels.channels;
    if (file.size() < static_cast<size_t>(used) + 1 + size) return {};
    pixels.bytes = file.substr(static_cast<size_t>(used) + 1, size);
    return pixels;
}


// These tests read three bytes per pixel, so they need a page with three channels. The margins let
// slightly shifted colours from rendering still match.
bool Red(const unsigned char* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool Blue(const unsigned char* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; }
// The floor is lower than for red and blue because the greens drawn here are darker: 192 in the
// logo and about 178 (0.7 of 255) in the ground.
bool Green(const unsigned char* p) { return p[1] > 150 && p[0] < 60 && p[2] < 60; }
bool Purple(const unsigned char* p) { return p[0] > 100 && p[2] > 100 && p[1] < 60; }
bool White(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }


// The box (left, top, right, bottom) of the pixels of the colour on a printed page; all -1 when
// there are none.
std::array<int, 4> BoxOf(const Pixels& page, const std::function<bool(const unsigned char*)>& colour) {
    std::array<int, 4> box = {-1, -1, -1, -1};
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (colour(page.At(x, y))) {
                // The first match must replace the -1 values, or the minimum would stay at -1.
                if (box[0] < 0) box = {x, y, x, y};
                // Both ends are inclusive: matches at (5, 2) and (3, 4) give 3, 2, 5, 4, which is
                // 5 - 3 + 1 = 3 pixels wide.
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
    return box;
}


// Whether every pixel of the row from x0 to x1 is white.
int CountIn(const Pixels& page, const std::array<int, 4>& box, const std::function<bool(const unsigned char*)>& colour) {
    // The box is inclusive, as BoxOf returns it, and is clipped to the page. The all -1 box of a
    // colour that was not found runs from 0 to -1 and so counts 0.
    int count = 0;
    for (int y = std::max(0, box[1]); y <= std::min(page.height - 1, box[3]); ++y)
        for (int x = std::max(0, box[0]); x <= std::min(page.width - 1, box[2]); ++x) count += colour(page.At(x, y)) ? 1 : 0;
    return count;
}

// Only x is clipped; y must lie on the page. A range wholly beside the page has no pixel to refuse
// and returns true.
bool WhiteRow(const Pixels& page, int y, int x0, int x1) {
    for (int x = std::max(0, x0); x <= std::min(page.width - 1, x1); ++x)
        if (!White(page.At(x, y))) return false;
    return true;
}


// One Letter page of Helvetica (F1) and the image XObjects given (name and object), drawn by content.
std::string PicturePagePdf(const std::vector<std::pair<std::string, std::string>>& images, const std::string& content,
                           const std::string& pageExtra) {
    // The third entry, the page, stays empty for now, because its resources must list image
    // numbers that are known only after the loop.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                            "\nendstream"};
    std::string names;
    for (const auto& [name, object] : images) {
        objects.push_back(object);
        // The size after the push is the object's number, so the first image is object 6, the next
        // 7. An image that refers to another relies on this order.
        names += "/" + name + " " + std::to_string(objects.size()) + " 0 R ";
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> /XObject << " +
                 names + ">> >> /Contents 5 0 R " + pageExtra + ">>";
    return BuildPdf(objects);
}

// An image XObject of 4 x 4 pixels given row by row from the top; extra goes into its dictionary.
std::string Image(const std::string& space, int bytesPerPixel, const std::string& rows, const std::string& extra) {
    // 16 pixels take 48 bytes in RGB and 16 bytes in grey or indexed colour.
    EXPECT_EQ(rows.size(), static_cast<size_t>(16 * bytesPerPixel));
    return "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace " + space +
           " /BitsPerComponent 8 " + extra + " /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
           "\nendstream";
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The page of a report: a picture red above and blue below (asymmetric, so a picture stored upside
// down shows), a green logo whose right half its soft mask makes transparent, a purple bar whose
// white surround a colour key takes out, and a scan's recognised text written invisibly.
std::string MaskedPicturesPdf() {
    // The lengths are given because the pixels contain zero bytes; without them the string would
    // end at the first one, and blue would be empty.
    const std::string red = std::string("\xFF\x00\x00", 3), blue = std::string("\x00\x00\xFF", 3), green = std::string("\x00\xC0\x00", 3);
    const std::string opaqueLeft = Repeat(std::string("\xFF\xFF\x00\x00", 4), 4);
    // The order fixes the numbers: Flag 6, Logo 7, Keyed 8 and LogoMask 9, which is what /SMask 9
    // 0 R points at. Eight pixels fill two rows, so Flag is half red, half blue. In Keyed, index 1
    // is purple and index 0 white; each row is 1 0 0 0 and /Mask [0 0] drops the zeros, leaving
    // the left quarter, 50 of its 200 points.
    std::vector<std::pair<std::string, std::string>> images = {
        {"Flag", Image("/DeviceRGB", 3, Repeat(red, 8) + Repeat(blue, 8))},
        {"Logo", Image("/DeviceRGB", 3, Repeat(green, 16), "/SMask 9 0 R")},
        {"Keyed", Image("[/Indexed /DeviceRGB 1 <FFFFFF800080>]", 1, Repeat(std::string("\x01\x00\x00\x00", 4), 4),
                        "/Mask [0 0]")},
        {"LogoMask", Image("/DeviceGray", 1, opaqueLeft)}};
    // Each cm stretches a picture's unit square: 200 0 0 100 72 580 makes it 200 by 100 points
    // with its lower left corner at 72, 580. 3 Tr draws text without fill or stroke, and the
    // surrounding q and Q stop that mode from reaching the closing line.
    return PicturePagePdf(images, "BT /F1 14 Tf 72 720 Td (Annual report of the harbour) Tj ET\n"
                                  "q 200 0 0 100 72 580 cm /Flag Do Q\n"
                                  "q 200 0 0 100 330 580 cm /Logo Do Q\n"
                                  "BT /F1 12 Tf 72 550 Td (The keyed bar below marks the quay) Tj ET\n"
                                  "q 200 0 0 60 72 460 cm /Keyed Do Q\n"
                                  "q BT 3 Tr /F1 12 Tf 72 300 Td (HIDDENSCANWORDS lie over the scan) Tj ET Q\n"
                                  "BT /F1 12 Tf 72 280 Td (Closing line of the page) Tj ET\n");
}

std::string PanelOverGroundPdf() {
    const std::string red = std::string("\xFF\x00\x00", 3), purple = std::string("\xA0\x00\xA0", 3);
    // Later drawing covers earlier, so the order matters: green ground, logo, white panel, then
    // what lies on the panel. The panel spans x 72 to 372 and y 300 to 600. ExpectPanelOverGround
    // samples points between the bars, caption and picture, so moving any of these may mean moving
    // its points.
    return PicturePagePdf({{"Logo", Image("/DeviceRGB", 3, Repeat(red, 16))}, {"Pie", Image("/DeviceRGB", 3, Repeat(purple, 16))}},
                          "0 0.7 0 rg 20 20 572 752 re f\n"
                          "q 120 0 0 50 40 700 cm /Logo Do Q\n"
                          "1 1 1 rg 72 300 300 300 re f\n"
                          "0 0 1 rg 100 320 40 150 re f 170 320 40 100 re f\n"
                          "0 g BT /F1 14 Tf 90 575 Td (Downloads per week) Tj ET\n"
                          "q 60 0 0 40 280 480 cm /Pie Do Q\n");
}

std::string CoveredTextPdf() {
    // Covered words stay in the content stream though they cannot be seen. The white header from y
    // 680 to 792 hides the line at 700. The last rectangle, still black from 0 g, spans x 196 to
    // 320 and y 594 to 612 and hides the word at 200, 600, while its neighbours stay clear.
    return PicturePagePdf({}, "BT /F1 12 Tf 72 700 Td (MENUWORDS under the header) Tj ET\n"
                              "1 1 1 rg 0 680 612 112 re f\n"
                              "0 g BT /F1 20 Tf 72 740 Td (Support desk) Tj ET\n"
                              "BT /F1 12 Tf 72 600 Td (The case file names) Tj ET\n"
                              "BT /F1 12 Tf 200 600 Td (REDACTEDNAME) Tj ET\n"
                              "BT /F1 12 Tf 330 600 Td (as the witness) Tj ET\n"
                              "196 594 124 18 re f\n"
                              "BT /F1 12 Tf 72 500 Td (Closing line of the page) Tj ET\n");
}

// The page must be the whole Letter page rendered at dpi. PDF measures y from the bottom and
// pixels from the top, hence 792 - y: at 144 dpi the point 230, 320 is pixel 460, 944.
void ExpectPanelOverGround(const Pixels& page, int dpi) {
    auto pixel = [&](double points) { return static_cast<int>(points * dpi / 72); };
    for (double x : {230.0, 330.0, 360.0})
        for (double y : {320.0, 450.0, 540.0})
            EXPECT_TRUE(White(page.At(pixel(x), pixel(792 - y)))) << "the ground shows in the panel at " << x << "," << y;
    EXPECT_TRUE(Green(page.At(pixel(40), pixel(792 - 200)))) << "the ground beside the panel";
}

// BT resets the text position, so each x and y is measured from the page origin, not from the line
// before. The font must be a resource name of the page, such as F1 to F4 in SizedPagesPdf.
std::string LinesContent(const std::vector<Line>& lines) {
    std::string content;
    for (const Line& l : lines)
        content += "BT /" + std::string(l.font) + " " + std::to_string(l.size) + " Tf " + std::to_string(l.x) + " " +
                   std::to_string(l.y) + " Td (" + l.text + ") Tj ET\n";
    return content;
}

// Object numbers are worked out from the page count n: 1 to 4 are fixed, page i is 5 + 2i with its
// content at 6 + 2i, and 5 + 2n to 8 + 2n are the F3 font, its descriptor, the F4 font and its
// character map. With two pages the last four are 9 to 12. The pushes must keep exactly this
// order.
std::string SizedPagesPdf(const std::vector<SizedPage>& pages) {
    const int count = static_cast<int>(pages.size());
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"};
    std::string kids;
    for (int i = 0; i < count; ++i) {
        const auto& [size, content, extra] = pages[static_cast<size_t>(i)];
        kids += std::to_string(5 + 2 * i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(size[0]) + " " +
                          std::to_string(size[1]) + "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 " +
                          std::to_string(5 + 2 * count) + " 0 R /F4 " + std::to_string(7 + 2 * count) +
                          " 0 R >> >> /Contents " + std::to_string(6 + 2 * i) + " 0 R " +
                          extra + " >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    // The page tree can be written only now that the loop has gathered the page numbers.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    // The descriptor embeds no font file, so a reader without this font has to substitute another.
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /ACaslon-Regular /FontDescriptor " +
                      std::to_string(6 + 2 * count) + " 0 R >>");
    objects.push_back("<< /Type /FontDescriptor /FontName /ACaslon-Regular /Flags 34 /FontBBox [-180 -250 1100 900] "
                      "/ItalicAngle 0 /Ascent 700 /Descent -250 /CapHeight 650 /StemV 80 >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /ToUnicode " + std::to_string(8 + 2 * count) +
                      " 0 R >>");
    // Maps the codes of x, y and z to the light, medium and heavy vertical bars U+2758, U+2759 and
    // U+275A, so that extracted text has bars instead of letters.
    const std::string bars = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Bars def "
                             "1 begincodespacerange <00> <FF> endcodespacerange 3 beginbfchar <78> <2758> <79> <2759> "
                             "<7A> <275A> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    objects.push_back("<< /Length " + std::to_string(bars.size()) + " >>\nstream\n" + bars + "\nendstream");
    return BuildPdf(objects);
}

// Maps each printable ASCII code to U+FFFD, the replacement character: glyphs still draw as usual,
// but the mapping gives no readable text.
std::string LostCmap() {
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Lost def /CMapType 2 def "
                       "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <20> <7E> [";
    // The array needs one entry per code in the range, 0x7E - 0x20 + 1 = 95.
    for (int code = 0x20; code <= 0x7E; ++code) cmap += "<FFFD> ";
    return cmap + "] endbfrange endcmap CMapName currentdict /CMap defineresource pop end end";
}

// F1 and F2 are the same Helvetica, but only F2 carries the cmap. With LostCmap, words in F2 look
// like those in F1 yet map to replacement characters, so one page can hold both readable and lost
// text.
std::string MappedFontPagePdf(int width, int height, const std::string& content, const std::string& cmap) {
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
                         "] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>",
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                     "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream"});
}

}  // namespace orvend::test
