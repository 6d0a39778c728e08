#include "engine/fapiao/FapiaoRows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/fapiao/FapiaoText.h"

namespace orvend::engine::fapiao {
namespace {

// Splits a row into cells where the gap between neighbours is wider than a character or two,
// or where cellBreak says so.
void BuildCells(Row& row, CellBreak cellBreak)
{
    // Pieces at one place keep the page's order: an OFD page gives several text objects one
    // box ("金额:", "￥", "45.28"), and any other order reads the label after its value.
    std::stable_sort(row.pieces.begin(), row.pieces.end(),
                     [](const TextPiece* a, const TextPiece* b) { return a->x0 < b->x0; });
    float lastHeight = 0;
    const TextPiece* last = nullptr;
    for (const TextPiece* piece : row.pieces) {
        // The smaller of the two neighbours' heights measures the gap: a value printed larger
        // than its label must not join the next label into one cell.
        const float height = piece->y1 - piece->y0;
        const float gapLimit = 1.6f * std::min(height, row.cells.empty() ? height : lastHeight);
        lastHeight = height;
        const bool broken = last && cellBreak && cellBreak(*last, *piece);
        const TextPiece* previous = std::exchange(last, piece);
        if (row.cells.empty() || broken || piece->x0 - row.cells.back().x1 > gapLimit) {
            row.cells.push_back(Cell{piece->text, piece->x0, piece->x1, piece->y0, piece->y1});
            continue;
        }
        Cell& cell = row.cells.back();
        // A gap of about a blank between two words keeps the blank ("ABC Ltd"), as does a blank
        // the page draws.
        const bool gap = piece->x0 - cell.x1 > 0.25f * row.height;
        if ((gap || previous->blankAfter) && !cell.text.empty() && !IsSpace(cell.text.back()))
            cell.text.push_back(previous->blankAfter ? kDrawnBlank : U' ');
        cell.text += piece->text;
        cell.x1 = std::max(cell.x1, piece->x1);
        cell.y0 = std::min(cell.y0, piece->y0);
        cell.y1 = std::max(cell.y1, piece->y1);
    }
}

// The left edge of the header cell right of header on its row; far right when none.
float NextHeaderLeft(const Row& headerRow, const Cell& header)
{
    float right = std::numeric_limits<float>::max();
    for (const Cell& cell : headerRow.cells)
        if (cell.x0 > header.x1 && cell.x0 < right)
            right = cell.x0;
    return right;
}

// Where the name column ends. A header printed in the middle of its column, with the names
// starting left of it at the column's left edge, tells that the column reaches as far right of
// the header's middle as the names start left of it; never past the next column's header. (The
// next column's own values may start left of its header, as a model number does.) A header
// flush with the names says nothing of the column's width.
float NameColumnRight(const Cell& header, float namesLeft, float nextHeader)
{
    if (namesLeft + 1 >= header.x0)
        return nextHeader;
    return std::min(header.x0 + header.x1 - namesLeft, nextHeader);
}

// The row's leftmost piece whose middle lies left of x; null when none.
const TextPiece* FirstPieceLeftOf(const Row& row, float x)
{
    for (const TextPiece* piece : row.pieces)
        if ((piece->x0 + piece->x1) / 2 < x)
            return piece;
    return nullptr;
}

// The row's first run of text left of x, with its left edge, top and bottom: the pieces from
// the left up to a gap of a column (a blank kept for a narrower one) or a piece whose middle
// lies past x.
std::u32string TextLeftOf(const Row& row, float x, float* start, float* top, float* bottom)
{
    std::u32string text;
    const TextPiece* last = nullptr;
    for (const TextPiece* piece : row.pieces) {
        if ((piece->x0 + piece->x1) / 2 >= x)
            break;
        if (last) {
            const float gap = piece->x0 - last->x1;
            const float height = std::min(piece->y1 - piece->y0, last->y1 - last->y0);
            if (gap > 1.0f * height)
                break;
            if ((gap > 0.25f * height || last->blankAfter) && !IsSpace(text.back()))
                text.push_back(last->blankAfter ? kDrawnBlank : U' ');
        } else {
            *start = piece->x0;
            *top = piece->y0;
            *bottom = piece->y1;
        }
        text += piece->text;
        *top = std::min(*top, piece->y0);
        *bottom = std::max(*bottom, piece->y1);
        last = piece;
    }
    return text;
}

}  // namespace

// Pieces whose vertical middles lie within half a line of each other form one row.
std::vector<Row> BuildRows(const std::vector<TextPiece>& pieces, CellBreak cellBreak)
{
    std::vector<const TextPiece*> sorted;
    // A piece without width or height shows nothing (some issuers' templates keep text of no
    // size at the page's corner); it would only join a row and split its cells.
    for (const TextPiece& piece : pieces)
        if (!IsBlank(piece.text) && piece.y1 > piece.y0 && piece.x1 > piece.x0)
            sorted.push_back(&piece);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TextPiece* a, const TextPiece* b) { return a->y0 + a->y1 < b->y0 + b->y1; });
    std::vector<Row> rows;
    for (const TextPiece* piece : sorted) {
        float cy = (piece->y0 + piece->y1) / 2, h = piece->y1 - piece->y0;
        if (!rows.empty() && std::fabs(rows.back().cy - cy) <= 0.45f * std::max(h, rows.back().height)) {
            Row& row = rows.back();
            float n = static_cast<float>(row.pieces.size());
            row.cy = (row.cy * n + cy) / (n + 1);
            row.height = std::max(row.height, h);
            row.y1 = std::max(row.y1, piece->y1);
            row.pieces.push_back(piece);
            continue;
        }
        rows.push_back(Row{{piece}, {}, cy, h, piece->y1});
    }
    for (Row& row : rows)
        BuildCells(row, cellBreak);
    return rows;
}

bool IsBlank(const std::u32string& text)
{
    return std::all_of(text.begin(), text.end(), IsSpace);
}

std::u32string Compact(const std::u32string& text, std::vector<size_t>* origin)
{
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsSpace(text[i]))
            continue;
        out.push_back(FoldWidth(text[i]));
        if (origin)
            origin->push_back(i);
    }
    return out;
}

std::u32string ItemNameBelow(const std::vector<Row>& rows, size_t headerRow, const Cell& header, size_t end)
{
    const float nextHeader = NextHeaderLeft(rows[headerRow], header);
    std::u32string name;
    float lastBottom = 0;
    float left = 0;
    float right = nextHeader;
    for (size_t r = headerRow + 1; r < std::min(end, rows.size()); ++r) {
        float top = 0, bottom = 0, start = 0;
        if (name.empty()) {
            const TextPiece* first = FirstPieceLeftOf(rows[r], nextHeader);
            if (!first)
                continue;
            right = NameColumnRight(header, first->x0, nextHeader);
        }
        const std::u32string text = TextLeftOf(rows[r], right, &start, &top, &bottom);
        const std::u32string compact = Compact(text, nullptr);
        if (compact.empty())
            continue;
        if (name.empty()) {
            left = start;
        } else {
            // A new line item begins with its category ("*餐饮服务*"); a wrapped name goes on
            // with the rest of the same one, on the very next line and from the cell's left
            // edge (what starts further right belongs to another column).
            if (compact.front() == U'*' || top - lastBottom > rows[r].height || std::fabs(start - left) > rows[r].height)
                break;
        }
        name += text;
        lastBottom = bottom;
    }
    return name;
}

size_t FirstItemRow(const std::vector<Row>& rows, size_t headerRow, const Cell& header, size_t end)
{
    const float nextHeader = NextHeaderLeft(rows[headerRow], header);
    for (size_t r = headerRow + 1; r < std::min(end, rows.size()); ++r)
        if (FirstPieceLeftOf(rows[r], nextHeader))
            return r;
    return end;
}

}  // namespace orvend::engine::fapiao
