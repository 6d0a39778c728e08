#include "service/HtmlPageLayout.h"

#include "service/PdfPageReading.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace HtmlPageLayout {

namespace {

using Piece = WordPageLayout::Piece;
using Run = HtmlWriter::Run;

// A piece's letters this much larger than the body text's make a heading of level 1, 2 or 3.
const float kHeadingRatios[] = {1.8f, 1.4f, 1.2f};
// A heading has at most this many lines and letters.
const int kHeadingLines = 3;
const size_t kHeadingLetters = 200;
// A paragraph's lines may run this much wider in a face of other widths before they wrap anew.
const float kWidthSlack = 1.01f;
// Lines of fewer words than this on average are a table's cells rather than prose.
const float kCellWords = 4;
// A table's cells hold at most this many words on average; more is prose set in columns.
const float kTableWords = 5;
// Pieces of a row closer than this share of their height are one text; with a space between
// them when further apart than the second.
const float kTouching = 0.45f;
const float kWordGap = 0.15f;
// A cell's letters this many times the table's usual size make no cell of it.
const float kOutsized = 1.5f;
// Rows of one table are at most this many row heights apart.
const float kRowGap = 1.5f;
// Currency signs set apart from their amounts in a column of their own.
const char* const kCurrencySigns[] = {"$", "\xC2\xA5", "\xEF\xBF\xA5", "\xE2\x82\xAC", "\xC2\xA3", "\xE5\x85\x83", "US$", "HK$"};

bool IsPicture(const Piece& piece) { return !piece.picture.path.empty(); }

std::string PlainText(const std::vector<Run>& runs) {
    std::string text;
    for (const Run& run : runs) text += run.text;
    return text;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

size_t Words(const std::string& text) {
    size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        bool space = c == ' ' || c == '\t';
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

// The size most of the runs' letters are set in.
float MainSize(const std::vector<Run>& runs) {
    std::map<float, size_t> letters;
    for (const Run& run : runs) letters[run.size] += run.text.size();
    auto most = std::max_element(letters.begin(), letters.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == letters.end() ? 0 : most->first;
}

int HeadingLevel(const Piece& piece, float bodySize) {
    if (bodySize <= 0 || piece.lines > kHeadingLines || PlainText(piece.runs).size() > kHeadingLetters) return 0;
    float ratio = MainSize(piece.runs) / bodySize;
    for (int level = 0; level < 3; ++level)
        if (ratio >= kHeadingRatios[level]) return level + 1;
    return 0;
}

// A paragraph of at least three lines whose lines but the last reach its right edge.
bool Justified(const Piece& piece) {
    if (piece.lineParts.size() < 3) return false;
    return std::all_of(piece.lineParts.begin(), piece.lineParts.end() - 1,
                       [&](const Piece& line) { return line.right >= piece.right - 2; });
}

// The runs without the spaces before the first letter and after the last: the piece's box starts
// and ends at its letters, and a line is set as it is written.
std::vector<Run> Trim(std::vector<Run> runs) {
    while (!runs.empty()) {
        std::string& text = runs.front().text;
        text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
        if (!text.empty()) break;
        runs.erase(runs.begin());
    }
    while (!runs.empty()) {
        std::string& text = runs.back().text;
        size_t last = text.find_last_not_of(" \t");
        text.resize(last == std::string::npos ? 0 : last + 1);
        if (!text.empty()) break;
        runs.pop_back();
    }
    return runs;
}

HtmlWriter::Block BlockOf(const Piece& piece, float bodySize) {
    HtmlWriter::Block block;
    block.left = piece.left;
    block.top = piece.top;
    block.width = piece.right - piece.left;
    block.height = piece.bottom - piece.top;
    block.lineHeight = block.height;
    block.lines = std::max(1, piece.lines);
    block.runs = Trim(piece.runs);
    block.level = HeadingLevel(piece, bodySize);
    block.turns = piece.turns;
    if (piece.turns % 2 == 1) {
        // Its lines run along the box's height, one beside the other across its width.
        block.lineHeight = block.width / static_cast<float>(block.lines);
    } else if (block.lines > 1 && piece.lineHeight > 0) {
        // The first line's letters stand in the middle of its line's height, as in the source.
        float first = piece.lineParts.empty() ? block.height / static_cast<float>(block.lines)
                                              : piece.lineParts.front().bottom - piece.lineParts.front().top;
        block.lineHeight = piece.lineHeight;
        block.top -= (block.lineHeight - first) / 2;
        block.height = block.lineHeight * static_cast<float>(block.lines);
        block.width = block.width * kWidthSlack + 1;
        block.justified = Justified(piece);
    }
    return block;
}

HtmlWriter::Picture PictureOf(const Piece& piece) {
    HtmlWriter::Picture picture;
    picture.left = piece.left;
    picture.top = piece.top;
    picture.width = piece.right - piece.left;
    picture.height = piece.bottom - piece.top;
    picture.path = piece.picture.path;
    std::copy(std::begin(piece.picture.crop), std::end(piece.picture.crop), picture.crop);
    picture.behind = true;
    picture.layer = piece.order;
    return picture;
}

// A line distance this many times the piece's usual one parts it.
const float kParagraphGap = 1.5f;
// A line this much shorter than the piece's widest one ends its paragraph.
const float kShortLine = 0.3f;

float Median(std::vector<float> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Lines are set this many times their letters' height apart at most within a paragraph.
const float kLeading = 1.25f;

// Whether a new paragraph starts with line k of the piece: where the reading would cut it (a list
// item, a heading), after a gap, after a short line, where its letters turn bold or turn from
// unseen to seen (a list item's title, a scan's recognised text beside visible text), or where
// the line moves right or left by more than a letter's size (but the first line's own indent).
bool StartsParagraph(const Piece& piece, size_t k, float distance) {
    const Piece& above = piece.lineParts[k - 1];
    const Piece& line = piece.lineParts[k];
    if (above.runs.empty() || line.runs.empty()) return false;
    const Run &end = above.runs.back(), &start = line.runs.front();
    float em = std::max(start.size, 1.0f), width = piece.right - piece.left;
    // A line's own height stands for the usual distance where the piece has too few lines to tell.
    float usual = std::min(distance > 0 ? distance : 1e9f, kLeading * (above.bottom - above.top));
    if (line.top - above.top > kParagraphGap * usual) return true;
    if (PdfPageReading::StartsParagraph(above.runs, start, PlainText(line.runs))) return true;
    if (above.right < piece.right - kShortLine * width) return true;
    if (start.bold != end.bold || start.hidden != end.hidden) return true;
    if (line.left > above.left + em) return true;
    return k > 1 && line.left < above.left - em;
}

Piece PieceOfLines(const Piece& piece, size_t from, size_t to) {
    Piece part = piece.lineParts[from];
    part.runs.clear();
    part.lineParts.assign(piece.lineParts.begin() + static_cast<long>(from), piece.lineParts.begin() + static_cast<long>(to));
    for (const Piece& line : part.lineParts) {
        part.left = std::min(part.left, line.left);
        part.right = std::max(part.right, line.right);
        part.top = std::min(part.top, line.top);
        part.bottom = std::max(part.bottom, line.bottom);
        PdfPageReading::AppendLine(part.runs, line.runs);
    }
    part.lines = static_cast<int>(to - from);
    part.lineHeight = part.lines > 1 ? (part.lineParts.back().top - part.lineParts.front().top) / static_cast<float>(part.lines - 1)
                                     : part.bottom - part.top;
    if (part.lines == 1) part.lineParts.clear();
    return part;
}

// The paragraphs of a piece that the reading took as one (a heading with its text, the items of
// a list, paragraphs whose lines end short); each keeps its lines' format.
std::vector<Piece> Paragraphs(const Piece& piece) {
    if (piece.lineParts.size() < 2 || !piece.upright) return {piece};
    std::vector<float> distances;
    for (size_t k = 1; k < piece.lineParts.size(); ++k) distances.push_back(piece.lineParts[k].top - piece.lineParts[k - 1].top);
    float distance = Median(distances);
    std::vector<Piece> parts;
    size_t from = 0;
    for (size_t k = 1; k <= piece.lineParts.size(); ++k)
        if (k == piece.lineParts.size() || StartsParagraph(piece, k, distance)) {
            parts.push_back(PieceOfLines(piece, from, k));
            from = k;
        }
    if (parts.size() == 1) return {piece};
    return parts;
}

// A candidate cell: a one-line piece, or one line of a piece of short lines beside other text (a
// table's column read as one piece).
struct Cell {
    float left = 0, top = 0, right = 0, bottom = 0;
    std::vector<Run> runs;
    size_t piece = 0;
    int line = -1;  // -1: the whole piece
    std::vector<std::pair<size_t, int>> parts;  // the cells joined into this one
    float Height() const { return std::max(1.0f, bottom - top); }
};

bool Overlapping(float top1, float bottom1, float top2, float bottom2, float share) {
    float overlap = std::min(bottom1, bottom2) - std::max(top1, top2);
    return overlap >= share * std::min(bottom1 - top1, bottom2 - top2);
}

bool HasBeside(const std::vector<Piece>& pieces, size_t index) {
    const Piece& self = pieces[index];
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& other = pieces[i];
        if (i == index || IsPicture(other)) continue;
        bool apart = other.right <= self.left || other.left >= self.right;
        if (apart && Overlapping(self.top, self.bottom, other.top, other.bottom, 0.1f)) return true;
    }
    return false;
}

bool ShortLines(const Piece& piece) {
    if (piece.lineParts.size() < 2) return false;
    return static_cast<float>(Words(PlainText(piece.runs))) < kCellWords * static_cast<float>(piece.lineParts.size());
}

Cell MakeCell(const Piece& piece, size_t index, int line) {
    Cell cell{piece.left, piece.top, piece.right, piece.bottom, piece.runs, index, line, {{index, line}}};
    return cell;
}

std::vector<Cell> Candidates(const std::vector<Piece>& pieces) {
    std::vector<Cell> cells;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (IsPicture(piece) || !piece.upright || piece.runs.empty()) continue;
        if (piece.lines == 1) cells.push_back(MakeCell(piece, i, -1));
        else if (ShortLines(piece) && HasBeside(pieces, i))
            for (size_t k = 0; k < piece.lineParts.size(); ++k) cells.push_back(MakeCell(piece.lineParts[k], i, static_cast<int>(k)));
    }
    return cells;
}

void Join(Cell& into, const Cell& next, bool spaced) {
    if (spaced && !into.runs.empty()) into.runs.back().text += " ";
    into.runs.insert(into.runs.end(), next.runs.begin(), next.runs.end());
    into.parts.insert(into.parts.end(), next.parts.begin(), next.parts.end());
    into.left = std::min(into.left, next.left);
    into.right = std::max(into.right, next.right);
    into.top = std::min(into.top, next.top);
    into.bottom = std::max(into.bottom, next.bottom);
}

bool IsCurrencySign(const std::string& text) {
    std::string sign = Trimmed(text);
    return std::any_of(std::begin(kCurrencySigns), std::end(kCurrencySigns), [&](const char* known) { return sign == known; });
}

// A row's cells left to right, those that nearly touch joined, and a currency sign set apart
// from its amount joined to it.
std::vector<Cell> Joined(std::vector<Cell> row) {
    std::sort(row.begin(), row.end(), [](const Cell& a, const Cell& b) { return a.left < b.left; });
    std::vector<Cell> kept;
    for (Cell& cell : row) {
        if (!kept.empty()) {
            float gap = cell.left - kept.back().right, height = std::max(cell.Height(), kept.back().Height());
            if (gap < kTouching * height || IsCurrencySign(PlainText(kept.back().runs))) {
                Join(kept.back(), cell, gap > kWordGap * height && !IsCurrencySign(PlainText(kept.back().runs)));
                continue;
            }
        }
        kept.push_back(std::move(cell));
    }
    return kept;
}

struct Row {
    std::vector<Cell> cells;
    float top = 0, bottom = 0;
};

std::vector<Row> Rows(std::vector<Cell> cells) {
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.top + a.bottom < b.top + b.bottom; });
    std::vector<Row> rows;
    for (Cell& cell : cells) {
        // Against the row's first cell: a row grown by each cell would take in the next line of a
        // column whose lines stand a little apart from its neighbour's.
        const Cell* first = rows.empty() ? nullptr : &rows.back().cells.front();
        if (!first || !Overlapping(first->top, first->bottom, cell.top, cell.bottom, 0.5f))
            rows.push_back(Row{{}, cell.top, cell.bottom});
        rows.back().top = std::min(rows.back().top, cell.top);
        rows.back().bottom = std::max(rows.back().bottom, cell.bottom);
        rows.back().cells.push_back(std::move(cell));
    }
    for (Row& row : rows) row.cells = Joined(std::move(row.cells));
    return rows;
}

// How many of the lower row's cells stand under one of the upper row's.
size_t Aligned(const Row& upper, const Row& lower) {
    return static_cast<size_t>(std::count_if(lower.cells.begin(), lower.cells.end(), [&](const Cell& cell) {
        return std::any_of(upper.cells.begin(), upper.cells.end(),
                           [&](const Cell& other) { return cell.left < other.right && other.left < cell.right; });
    }));
}

bool Continues(const Row& upper, const Row& lower) {
    float height = std::max(upper.bottom - upper.top, lower.bottom - lower.top);
    return lower.cells.size() >= 2 && lower.top - upper.bottom < kRowGap * height && Aligned(upper, lower) >= 2;
}

// Column ranges: the cells' ranges, those that overlap joined.
std::vector<std::pair<float, float>> Columns(const std::vector<Row>& rows) {
    std::vector<std::pair<float, float>> ranges;
    for (const Row& row : rows)
        for (const Cell& cell : row.cells) ranges.emplace_back(cell.left, cell.right);
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<float, float>> columns;
    for (const auto& range : ranges) {
        if (!columns.empty() && range.first < columns.back().second) columns.back().second = std::max(columns.back().second, range.second);
        else columns.push_back(range);
    }
    return columns;
}

bool IsNumber(const std::string& text) {
    bool digit = false;
    for (unsigned char c : text) {
        if (std::isdigit(c)) digit = true;
        else if (c < 0x80 && !std::strchr(" ,.-+()%$", c)) return false;
    }
    return digit;
}

struct FoundTable {
    HtmlWriter::Table table;
    size_t first = 0;  // the first piece in reading order it holds
    std::vector<std::pair<size_t, int>> parts;
};

// A column at a table's edge that only one of three or more rows fills is no column of it: a
// heading beside the table's head row ("5.1 Optimizations" in the next column of a paper).
std::vector<Row> WithoutLoneEdges(std::vector<Row> rows) {
    // Letters much larger than the table's are a heading beside it, not a cell.
    std::vector<float> sizes;
    for (const Row& row : rows)
        for (const Cell& cell : row.cells) sizes.push_back(MainSize(cell.runs));
    const float usual = Median(sizes);
    for (Row& row : rows)
        row.cells.erase(std::remove_if(row.cells.begin(), row.cells.end(),
                                       [&](const Cell& cell) { return MainSize(cell.runs) > kOutsized * usual; }),
                        row.cells.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& row) { return row.cells.empty(); }), rows.end());
    for (bool trimmed = true; trimmed && rows.size() >= 3;) {
        trimmed = false;
        std::vector<std::pair<float, float>> columns = Columns(rows);
        for (const auto& edge : {columns.front(), columns.back()}) {
            size_t filled = 0;
            for (const Row& row : rows)
                filled += std::any_of(row.cells.begin(), row.cells.end(),
                                      [&](const Cell& cell) { return cell.left >= edge.first && cell.right <= edge.second; });
            if (filled != 1 || columns.size() < 3) continue;
            for (Row& row : rows)
                row.cells.erase(std::remove_if(row.cells.begin(), row.cells.end(),
                                               [&](const Cell& cell) { return cell.left >= edge.first && cell.right <= edge.second; }),
                                row.cells.end());
            trimmed = true;
            break;
        }
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& row) { return row.cells.empty(); }), rows.end());
    }
    // A row's extent is that of the cells it keeps (a large heading beside it made it taller).
    for (Row& row : rows) {
        row.top = row.cells.front().top;
        row.bottom = row.cells.front().bottom;
        for (const Cell& cell : row.cells) row.top = std::min(row.top, cell.top), row.bottom = std::max(row.bottom, cell.bottom);
    }
    return rows;
}

std::optional<FoundTable> TableOf(std::vector<Row> rows) {
    rows = WithoutLoneEdges(std::move(rows));
    std::vector<std::pair<float, float>> columns = Columns(rows);
    size_t cells = 0, words = 0;
    for (const Row& row : rows)
        for (const Cell& cell : row.cells) cells += 1, words += Words(PlainText(cell.runs));
    if (rows.size() < 2 || columns.size() < 2 || static_cast<float>(words) > kTableWords * static_cast<float>(cells)) return std::nullopt;
    FoundTable found;
    found.first = rows.front().cells.front().piece;
    HtmlWriter::Table& table = found.table;
    float left = columns.front().first, right = columns.back().second;
    // Each column from its left edge to the next one's, so that the cells stand where they stood.
    for (size_t c = 0; c < columns.size(); ++c) {
        table.columnWidths.push_back((c + 1 < columns.size() ? columns[c + 1].first : right) - columns[c].first);
        table.columnGaps.push_back(table.columnWidths.back() - (columns[c].second - columns[c].first));
    }
    table.left = left;
    table.top = rows.front().top;
    table.width = right - left;
    table.height = rows.back().bottom - rows.front().top;
    for (size_t r = 0; r < rows.size(); ++r) {
        table.rowHeights.push_back(r + 1 < rows.size() ? rows[r + 1].top - rows[r].top : rows[r].bottom - rows[r].top);
        std::vector<HtmlWriter::Cell> line(columns.size());
        for (const Cell& cell : rows[r].cells) {
            size_t c = 0;
            while (c + 1 < columns.size() && cell.left >= columns[c].second) ++c;
            if (!line[c].runs.empty()) line[c].runs.back().text += " ";
            line[c].runs.insert(line[c].runs.end(), cell.runs.begin(), cell.runs.end());
            found.first = std::min(found.first, cell.piece);
            found.parts.insert(found.parts.end(), cell.parts.begin(), cell.parts.end());
        }
        for (HtmlWriter::Cell& cell : line) cell.number = IsNumber(Trimmed(PlainText(cell.runs)));
        table.rows.push_back(std::move(line));
    }
    return found;
}

std::vector<FoundTable> Tables(const std::vector<Piece>& pieces) {
    std::vector<Row> rows = Rows(Candidates(pieces));
    std::vector<FoundTable> tables;
    for (size_t r = 0; r < rows.size();) {
        size_t end = r + 1;
        if (rows[r].cells.size() >= 2)
            while (end < rows.size() && Continues(rows[end - 1], rows[end])) ++end;
        if (auto table = end - r >= 2 ? TableOf({rows.begin() + static_cast<long>(r), rows.begin() + static_cast<long>(end)})
                                       : std::nullopt)
            tables.push_back(std::move(*table));
        r = end;
    }
    return tables;
}

} // namespace

float BodySize(const std::vector<std::vector<Piece>>& pages) {
    std::vector<Run> runs;
    for (const auto& pieces : pages)
        for (const Piece& piece : pieces) runs.insert(runs.end(), piece.runs.begin(), piece.runs.end());
    return MainSize(runs);
}

HtmlWriter::Page Arrange(float width, float height, const std::vector<Piece>& pieces, float bodySize) {
    HtmlWriter::Page page;
    page.width = width;
    page.height = height;
    std::vector<FoundTable> tables = Tables(pieces);
    std::set<std::pair<size_t, int>> inTable;
    for (const FoundTable& table : tables) inTable.insert(table.parts.begin(), table.parts.end());
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (const FoundTable& table : tables)
            if (table.first == i) page.items.emplace_back(table.table);
        const Piece& piece = pieces[i];
        if (IsPicture(piece)) {
            page.items.emplace_back(PictureOf(piece));
        } else if (!inTable.count({i, -1})) {
            bool split = false;
            for (size_t k = 0; k < piece.lineParts.size(); ++k) split = split || inTable.count({i, static_cast<int>(k)}) > 0;
            if (!split)
                for (const Piece& paragraph : Paragraphs(piece)) page.items.emplace_back(BlockOf(paragraph, bodySize));
            // The lines of a piece that a table took in part stay at their places.
            for (size_t k = 0; split && k < piece.lineParts.size(); ++k)
                if (!inTable.count({i, static_cast<int>(k)})) page.items.emplace_back(BlockOf(piece.lineParts[k], bodySize));
        }
    }
    return page;
}

} // namespace HtmlPageLayout
