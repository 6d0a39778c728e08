#include "service/HtmlWriter.h"

#include "service/WebPages.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <type_traits>

namespace {

// Pages stand one under another with a gap, white on grey, as a reader shows them.
const char* const kHead =
    "<style>\n"
    "body { margin: 0; background: #e8e8e8 }\n"
    ".page { position: relative; z-index: 0; overflow: hidden; background: #fff; margin: 0 0 8pt 0 }\n"
    ".page > * { position: absolute; margin: 0; padding: 0; font-weight: normal; font-size: 11pt; z-index: 1 }\n"
    ".page > .behind { z-index: 0 }\n"
    ".page > .line { white-space: pre }\n"
    ".page div { overflow: hidden }\n"
    ".page img { position: absolute; display: block }\n"
    "table { border-collapse: collapse; table-layout: fixed }\n"
    "td { padding: 0; white-space: pre; vertical-align: top; line-height: 1 }\n"
    "td.number { text-align: right }\n"
    "</style></head><body>\n";

std::string Points(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fpt", std::isfinite(value) ? value : 0.0f);
    return text;
}

std::string Box(float left, float top, float width, float height) {
    return "left:" + Points(left) + ";top:" + Points(top) + ";width:" + Points(width) + ";height:" + Points(height);
}

// A family name as a CSS string: only what cannot break out of its quotes.
std::string CssName(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != '"' && c != '\\' && c != '<' && c != '>' && c != ';' && c != '\'' && static_cast<unsigned char>(c) >= 0x20)
            out += c;
    return out;
}

// The PDF's own face first, then the face of the same widths, then the kind of either.
std::string FontFamily(const HtmlWriter::Run& run) {
    std::string generic = run.font.find("Courier") != std::string::npos ? "monospace"
                          : run.font.find("Times") != std::string::npos ? "serif"
                                                                         : "sans-serif";
    std::string family;
    for (const std::string& face : {run.eastAsianFont, run.font})
        if (!CssName(face).empty()) family += "'" + CssName(face) + "',";
    return family + generic;
}

std::string RunStyle(const HtmlWriter::Run& run) {
    std::string style = "font-family:" + FontFamily(run) + ";font-size:" + Points(run.size);
    if (run.bold) style += ";font-weight:bold";
    if (run.italic) style += ";font-style:italic";
    if ((run.color & 0xFFFFFFu) != 0) {
        char colour[16];
        std::snprintf(colour, sizeof colour, ";color:#%06x", run.color & 0xFFFFFFu);
        style += colour;
    }
    // Kept to be found and copied, as a reader keeps a scan's recognised text, but not drawn.
    if (run.hidden) style += ";color:transparent";
    return style;
}

void WriteRuns(std::ostream& out, const std::vector<HtmlWriter::Run>& runs) {
    for (const HtmlWriter::Run& run : runs)
        out << "<span style=\"" << RunStyle(run) << "\">" << HtmlEscape(run.text) << "</span>";
}

float FirstSize(const std::vector<HtmlWriter::Run>& runs) { return runs.empty() ? 11 : runs.front().size; }

std::string PictureName(const std::string& path) { return "pictures/" + path.substr(path.find_last_of('/') + 1); }

// The box the block is laid out in before it is turned about its upper-left corner, and the turn:
// lines running upwards (a paper's margin note) are laid out as long as the box is high, then
// turned back a quarter; the box's lower-left corner is where their start lies.
std::string TurnedBox(const HtmlWriter::Block& block) {
    const float l = block.left, t = block.top, w = block.width, h = block.height;
    switch (block.turns) {
    case 1: return Box(l, t + h, h, w) + ";transform-origin:0 0;transform:rotate(-90deg)";
    case 2: return Box(l, t, w, h) + ";transform:rotate(180deg)";
    case 3: return Box(l + w, t, h, w) + ";transform-origin:0 0;transform:rotate(90deg)";
    default: return Box(l, t, w, h);
    }
}

void Write(std::ostream& out, const HtmlWriter::Block& block) {
    std::string tag = block.level > 0 ? "h" + std::to_string(block.level) : "p";
    out << "<" << tag << (block.lines == 1 ? " class=\"line\"" : "") << " style=\""
        << TurnedBox(block) << ";font-size:" << Points(FirstSize(block.runs))
        << ";line-height:" << Points(block.lineHeight) << (block.justified ? ";text-align:justify" : "") << "\">";
    WriteRuns(out, block.runs);
    out << "</" << tag << ">\n";
}

void Write(std::ostream& out, const HtmlWriter::Table& table) {
    out << "<table style=\"" << Box(table.left, table.top, table.width, table.height) << "\"><colgroup>";
    for (float width : table.columnWidths) out << "<col style=\"width:" << Points(width) << "\">";
    out << "</colgroup>\n";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out << "<tr style=\"height:" << Points(r < table.rowHeights.size() ? table.rowHeights[r] : 0) << "\">";
        for (size_t c = 0; c < table.rows[r].size(); ++c) {
            const HtmlWriter::Cell& cell = table.rows[r][c];
            // An amount ends where the column's text ends, not at the next column.
            float gap = c < table.columnGaps.size() ? table.columnGaps[c] : 0;
            out << (cell.number ? "<td class=\"number\" style=\"padding-right:" + Points(gap) + "\">" : "<td>");
            WriteRuns(out, cell.runs);
            out << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";
}

// The width in pixels of a PNG file (from its header); 0 for another file or none.
unsigned PngWidth(const std::string& path) {
    unsigned char header[24] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    size_t got = file ? std::fread(header, 1, sizeof header, file) : 0;
    if (file) std::fclose(file);
    if (got < sizeof header || std::memcmp(header + 1, "PNG", 3) != 0) return 0;
    return unsigned(header[16]) << 24 | unsigned(header[17]) << 16 | unsigned(header[18]) << 8 | header[19];
}

// A picture drawn at more than twice its pixels (a logo, a bar, a chart of few pixels) keeps its
// pixels' edges, as PDF readers draw a picture that does not ask to be smoothed; a browser would
// blur them, and a mask's edge with them.
bool Enlarged(const HtmlWriter::Picture& picture, float wholeWidth) {
    unsigned pixels = PngWidth(picture.path);
    return pixels > 0 && wholeWidth * 96 / 72 > 2.0f * static_cast<float>(pixels);
}

// The picture in a box of the part that shows, itself as large as the whole and moved so that
// the part lies in the box; one behind the text at its depth (below 0, the text's).
void Write(std::ostream& out, const HtmlWriter::Picture& picture, int depth) {
    float shownWidth = std::max(0.01f, 1 - picture.crop[0] - picture.crop[2]);
    float shownHeight = std::max(0.01f, 1 - picture.crop[1] - picture.crop[3]);
    float wholeWidth = picture.width / shownWidth, wholeHeight = picture.height / shownHeight;
    out << "<div" << (picture.behind ? " class=\"behind\"" : "") << " style=\""
        << Box(picture.left, picture.top, picture.width, picture.height)
        << (picture.behind ? ";z-index:" + std::to_string(depth) : "") << "\"><img alt=\"\" src=\""
        << HtmlEscape(PictureName(picture.path)) << "\" style=\""
        << (Enlarged(picture, wholeWidth) ? "image-rendering:pixelated;" : "") << Box(-picture.crop[0] * wholeWidth, -picture.crop[1] * wholeHeight, wholeWidth, wholeHeight) << "\"></div>\n";
}

// Adds a picture file, read when the package is closed; a JPEG or PNG stored as it is (they are
// compressed already), a drawing (SVG, text) compressed.
bool AddPicture(zip_t* package, const std::string& path) {
    zip_source_t* source = zip_source_file(package, path.c_str(), 0, -1);
    if (!source) return false;
    zip_int64_t index = zip_file_add(package, PictureName(path).c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const bool drawing = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
    return drawing || zip_set_file_compression(package, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0;
}

// The depth of each picture behind the text of the page (by item): in order of their layers, the
// deepest first, all below the text. A browser stacks boxes of one depth in the page's order,
// which is reading order, not painting order: a chart's bars lay under its gradient picture.
std::vector<int> Depths(const HtmlWriter::Page& page) {
    std::vector<size_t> behind;
    for (size_t k = 0; k < page.items.size(); ++k)
        if (const auto* picture = std::get_if<HtmlWriter::Picture>(&page.items[k]); picture && picture->behind) behind.push_back(k);
    auto layer = [&](size_t k) { return std::get<HtmlWriter::Picture>(page.items[k]).layer; };
    std::stable_sort(behind.begin(), behind.end(), [&](size_t a, size_t b) { return layer(a) < layer(b); });
    std::vector<int> depths(page.items.size(), 0);
    for (size_t rank = 0; rank < behind.size(); ++rank) depths[behind[rank]] = static_cast<int>(rank) - static_cast<int>(behind.size());
    return depths;
}

} // namespace

std::string HtmlWriter::Html() const {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">";
    if (!m_title.empty()) out << "<title>" << HtmlEscape(m_title) << "</title>";
    out << kHead;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Page& page = m_pages[i];
        out << "<div class=\"page\" id=\"page" << (i + 1) << "\" style=\"width:" << Points(page.width)
            << ";height:" << Points(page.height) << "\">\n";
        const std::vector<int> depths = Depths(page);
        for (size_t k = 0; k < page.items.size(); ++k)
            std::visit(
                [&](const auto& piece) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(piece)>, Picture>) Write(out, piece, depths[k]);
                    else Write(out, piece);
                },
                page.items[k]);
        out << "</div>\n";
    }
    out << "</body></html>\n";
    return out.str();
}

bool HtmlWriter::Save(const std::string& path, std::string& error) const {
    const std::string html = Html();
    int status = 0;
    zip_t* package = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &status);
    if (!package) return error = "the page could not be written", false;
    zip_source_t* source = zip_source_buffer(package, html.data(), html.size(), 0);
    bool written = source && zip_file_add(package, "index.html", source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) >= 0;
    if (source && !written) zip_source_free(source);
    // The same picture drawn twice is one file.
    std::set<std::string> added;
    for (const Page& page : m_pages)
        for (const Item& item : page.items)
            if (const auto* picture = std::get_if<Picture>(&item); picture && added.insert(picture->path).second)
                written = written && AddPicture(package, picture->path);
    if (!written || zip_close(package) != 0) {
        zip_discard(package);
        std::remove(path.c_str());
        return error = "the page could not be written", false;
    }
    return true;
}
