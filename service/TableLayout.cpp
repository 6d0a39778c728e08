#include "service/TableLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Thicker than this a drawn rectangle is a box or a shade, not a line.
const float kRuleThickness = 3.0f;
// Columns are found on a grid of this many points; a page wider than the cap is no table page.
const float kBin = 1.0f;
const size_t kMaxBins = 20000;
// Pieces of a row closer than this share of their height are one text; a space between them
// when further apart than the second.
const float kCellTouching = 0.45f;
const float kCellWordGap = 0.15f;

// The height of the piece's line: across the line, whichever way it runs.
float PieceHeight(const TableLayout::Piece& piece) {
    return std::max(1.0f, piece.sideways ? piece.right - piece.left : piece.bottom - piece.top);
}

bool Beside(const TableLayout::Piece* piece, const std::vector<const TableLayout::Piece*>& others) {
    return std::none_of(others.begin(), others.end(), [piece](const TableLayout::Piece* other) {
        return piece->left < other->right && other->left < piece->right;
    });
}

bool Horizontal(const TableLayout::Rule& rule) {
    float thick = rule.bottom - rule.top, length = rule.right - rule.left;
    return thick <= kRuleThickness && length >= 6.0f && length > 3 * thick;
}

bool Vertical(const TableLayout::Rule& rule) {
    float thick = rule.right - rule.left, length = rule.bottom - rule.top;
    return thick <= kRuleThickness && length >= 6.0f && length > 3 * thick;
}

// Marks in `busy` each run of `more` that touches no bin already marked.
void AddFreeRuns(std::vector<char>& busy, const std::vector<char>& more) {
    for (size_t b = 0; b < busy.size();) {
        size_t end = b;
        while (end < busy.size() && more[end]) ++end;
        const auto from = busy.begin() + static_cast<std::ptrdiff_t>(b), to = busy.begin() + static_cast<std::ptrdiff_t>(end);
        if (end > b && std::none_of(from, to, [](char c) { return c != 0; })) std::fill(from, to, 1);
        b = end + 1;
    }
}

// A figure in brackets of one or two digits: a note's mark ("(1)") or a small negative amount.
bool NoteMark(const TableLayout::Piece& piece) {
    const std::string& t = piece.text;
    return piece.figure && t.size() >= 3 && t.size() <= 4 && t.front() == '(' && t.back() == ')' &&
           std::all_of(t.begin() + 1, t.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// A figure, or text that holds one ("$9,594 or less", "Greater than $25,771").
bool HoldsFigure(const TableLayout::Piece* piece) {
    return piece->figure || std::any_of(piece->words.begin(), piece->words.end(), [](const TableLayout::Word& w) { return w.figure; });
}

// Whether the rows with text over a point are few beside those that leave it open: no more than a
// tenth of all, or a quarter of those that leave it open (a title line with a date over a
// timetable's first two journeys).
bool Few(size_t over, size_t open, size_t tenth) { return over <= tenth || 4 * over <= open; }

size_t Filled(const std::vector<std::string>& cells) {
    return static_cast<size_t>(std::count_if(cells.begin(), cells.end(), [](const std::string& c) { return !c.empty(); }));
}

} // namespace

// The text extraction ends a line where the font changes or a line's parts were drawn apart;
// pieces of one row that nearly touch are one text ("Trends and Issues: imports rose").
void TableLayout::JoinTouching(Row& row) const {
    std::vector<const Piece*> kept;
    for (const Piece* piece : row.pieces) {
        if (!kept.empty()) {
            const Piece* last = kept.back();
            float gap = piece->left - last->right;
            if (gap < kCellTouching * std::max(PieceHeight(*piece), PieceHeight(*last)) && !(piece->figure && last->figure)) {
                m_joined.push_back(Piece{last->left, std::min(last->top, piece->top), std::max(last->right, piece->right),
                                         std::max(last->bottom, piece->bottom),
                                         last->text + (gap > kCellWordGap * PieceHeight(*piece) ? " " : "") + piece->text, {}});
                kept.back() = &m_joined.back();
                continue;
            }
        }
        kept.push_back(piece);
    }
    row.pieces = kept;
}

std::vector<TableLayout::Row> TableLayout::Rows() const {
    std::vector<const Piece*> upright, sideways;
    for (const Piece& piece : m_pieces) (piece.sideways ? sideways : upright).push_back(&piece);
    auto byCentre = [](const Piece* a, const Piece* b) { return a->top + a->bottom < b->top + b->bottom; };
    std::stable_sort(upright.begin(), upright.end(), byCentre);
    std::vector<Row> rows;
    for (const Piece* piece : upright) AddUpright(piece, rows);
    std::stable_sort(sideways.begin(), sideways.end(), [](const Piece* a, const Piece* b) { return a->top < b->top; });
    for (const Piece* piece : sideways) AddSideways(piece, rows);
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.centre < b.centre; });
    for (Row& row : rows) {
        std::sort(row.pieces.begin(), row.pieces.end(), [](const Piece* a, const Piece* b) { return a->left < b->left; });
        JoinTouching(row);
    }
    JoinSplitLabels(rows);
    return rows;
}

// A row label set on two lines with its figures centred between them: the lines lie half a line
// above and below the figures, so each made a row of its own around the figures' row. The label's
// lines are one piece in the figures' row. Only a label alone on its lines, one under the other
// and left of every figure, with no more than a line's gap between them, is taken for one.
void TableLayout::JoinSplitLabels(std::vector<Row>& rows) const {
    auto lone = [](const Row& row) { return row.pieces.size() == 1 && !row.pieces[0]->sideways; };
    for (size_t i = 0; i + 2 < rows.size(); ++i) {
        const Row &upper = rows[i], &figures = rows[i + 1], &lower = rows[i + 2];
        if (!lone(upper) || !lone(lower) || figures.pieces.empty()) continue;
        const Piece &first = *upper.pieces[0], &second = *lower.pieces[0];
        const float height = std::max(PieceHeight(first), PieceHeight(second));
        const float labelRight = std::max(first.right, second.right);
        const bool leftOfFigures = std::all_of(figures.pieces.begin(), figures.pieces.end(),
                                               [&](const Piece* piece) { return piece->left > labelRight; });
        if (!leftOfFigures || std::fabs(first.left - second.left) > height || second.top - first.bottom > height ||
            figures.centre <= (first.top + first.bottom) / 2 || figures.centre >= (second.top + second.bottom) / 2)
            continue;
        m_joined.push_back(Piece{std::min(first.left, second.left), first.top, labelRight, second.bottom,
                                 first.text + " " + second.text, {}});
        Row joined = figures;
        joined.pieces.insert(joined.pieces.begin(), &m_joined.back());
        joined.top = std::min(joined.top, first.top);
        joined.bottom = std::max(joined.bottom, second.bottom);
        rows[i] = std::move(joined);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, rows.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
}

// Same baseline: the centres lie within half a line of each other, and the piece does not lie
// over one already in the row (two close lines of one column).
void TableLayout::AddUpright(const Piece* piece, std::vector<Row>& rows) {
    float centre = (piece->top + piece->bottom) / 2;
    if (!rows.empty()) {
        Row& row = rows.back();
        float tolerance = 0.5f * std::min(PieceHeight(*piece), row.bottom - row.top);
        if (std::fabs(centre - row.centre) <= tolerance && Beside(piece, row.pieces)) {
            row.top = std::min(row.top, piece->top);
            row.bottom = std::max(row.bottom, piece->bottom);
            row.pieces.push_back(piece);
            return;
        }
    }
    rows.push_back(Row{{piece}, piece->top, piece->bottom, centre});
}

// A line set sideways has no baseline in common with the rows: it belongs to the topmost row
// that it reaches over for at least half of the shorter of the two (column headings of
// different lengths in one tall heading row, a label down the side of several rows), else it
// starts a row of its own.
void TableLayout::AddSideways(const Piece* piece, std::vector<Row>& rows) {
    for (Row& row : rows) {
        float overlap = std::min(row.bottom, piece->bottom) - std::max(row.top, piece->top);
        float shorter = std::min(row.bottom - row.top, piece->bottom - piece->top);
        if (overlap >= 0.5f * shorter && Beside(piece, row.pieces)) {
            row.top = std::min(row.top, piece->top);
            row.bottom = std::max(row.bottom, piece->bottom);
            row.pieces.push_back(piece);
            return;
        }
    }
    rows.push_back(Row{{piece}, piece->top, piece->bottom, (piece->top + piece->bottom) / 2});
}

// Rows that share columns: a row of several pieces starts a new block when one of its upright
// pieces reaches over a gap that the block's rows of several pieces all leave open, from text to
// text that two of those rows or more each hold on both sides of it (prose in columns above a
// table, a table above another). Both sides in the same rows: a statement's heads centred over
// its figures ("Passiva" over "Eigenkapital", set beside the other statement's heads) fill the
// far side of the gap after its labels, which its longer labels then reached over, and the
// statement was parted from its own heads, its columns found again from A. A heading centred over
// its column and a short first entry set flush left leave such a gap too, which the column's
// longer entries fill. A line set sideways is as wide as its line is high: standing between two
// columns ("then every 30 mins" in a timetable's arrow), it parted a timetable whose rows grow
// longer midway into two blocks.
std::vector<std::vector<const TableLayout::Row*>> TableLayout::Blocks(const std::vector<Row>& rows) {
    float minX = 0, maxX = 0;
    bool any = false;
    for (const Row& row : rows) {
        for (const Piece* piece : row.pieces) {
            minX = any ? std::min(minX, piece->left) : piece->left;
            maxX = any ? std::max(maxX, piece->right) : piece->right;
            any = true;
        }
    }
    std::vector<std::vector<const Row*>> blocks(1);
    const size_t bins = any ? static_cast<size_t>(std::ceil((maxX - minX) / kBin)) + 1 : 0;
    if (bins > kMaxBins) {
        for (const Row& row : rows) blocks.back().push_back(&row);
        return blocks;
    }
    std::vector<char> open(bins, 1);  // the points across the page that no row of several pieces fills
    std::vector<const Row*> tableRows;
    for (const Row& row : rows) {
        if (row.pieces.size() >= 2) {
            const bool bridges = tableRows.size() >= 2 && std::any_of(row.pieces.begin(), row.pieces.end(), [&](const Piece* piece) {
                return !piece->sideways && Bridges(*piece, open, minX, tableRows);
            });
            if (bridges) {
                blocks.emplace_back();
                std::fill(open.begin(), open.end(), 1);
                tableRows.clear();
            }
            for (const Piece* piece : row.pieces)
                for (size_t b = Bin(piece->left, minX, bins); b <= Bin(piece->right, minX, bins); ++b) open[b] = 0;
            tableRows.push_back(&row);
        }
        blocks.back().push_back(&row);
    }
    return blocks;
}

size_t TableLayout::Bin(float x, float minX, size_t bins) {
    return std::min(bins - 1, static_cast<size_t>(std::max(0.0f, x - minX) / kBin));
}

// Whether the piece reaches over an open gap with text on both sides of it, which two of the
// rows or more hold each on both sides, close to it.
bool TableLayout::Bridges(const Piece& piece, const std::vector<char>& open, float minX, const std::vector<const Row*>& rows) {
    const size_t first = Bin(piece.left, minX, open.size()), last = Bin(piece.right, minX, open.size());
    for (size_t b = first; b <= last; ++b) {
        if (!open[b] || b == first || open[b - 1]) continue;
        size_t end = b;
        while (end <= last && open[end]) ++end;
        if (end > last) return false;
        const float gapLeft = minX + static_cast<float>(b) * kBin, gapRight = minX + static_cast<float>(end) * kBin;
        // Text beside the gap: within a line's height of it.
        const float near = PieceHeight(piece);
        const auto bothSides = [&](const Row* row) {
            const auto leftOf = [&](const Piece* p) { return p->left < gapLeft && gapLeft - near < p->right; };
            const auto rightOf = [&](const Piece* p) { return gapRight < p->right && p->left < gapRight + near; };
            return std::any_of(row->pieces.begin(), row->pieces.end(), leftOf) &&
                   std::any_of(row->pieces.begin(), row->pieces.end(), rightOf);
        };
        if (std::count_if(rows.begin(), rows.end(), bothSides) >= 2) return true;
        b = end;
    }
    return false;
}

// The bins that more than `needed` of the rows fill with pieces set upright, or sideways.
std::vector<char> TableLayout::Busy(const std::vector<const Row*>& rows, bool sideways, float minX, size_t bins, size_t needed) {
    std::vector<size_t> cover(bins, 0);
    std::vector<char> mark(bins);
    for (const Row* row : rows) {
        std::fill(mark.begin(), mark.end(), 0);
        for (const Piece* piece : row->pieces) {
            if (piece->sideways != sideways) continue;
            auto first = static_cast<size_t>((piece->left - minX) / kBin);
            auto last = std::min(bins - 1, static_cast<size_t>((piece->right - minX) / kBin));
            for (size_t b = first; b <= last; ++b) mark[b] = 1;
        }
        for (size_t b = 0; b < bins; ++b) cover[b] += static_cast<size_t>(mark[b]);
    }
    std::vector<char> busy(bins);
    for (size_t b = 0; b < bins; ++b) busy[b] = cover[b] > needed;
    return busy;
}

std::vector<TableLayout::Column> TableLayout::Columns(const std::vector<const Row*>& rows) const {
    float minX = 0, maxX = 0;
    bool any = false;
    for (const Row* row : rows) {
        for (const Piece* piece : row->pieces) {
            minX = any ? std::min(minX, piece->left) : piece->left;
            maxX = any ? std::max(maxX, piece->right) : piece->right;
            any = true;
        }
    }
    std::vector<const Row*> tableRows;
    for (const Row* row : rows)
        if (row->pieces.size() >= 2) tableRows.push_back(row);
    size_t bins = any ? static_cast<size_t>(std::ceil((maxX - minX) / kBin)) + 1 : 0;
    if (tableRows.empty() || bins > kMaxBins) return {Column{minX, maxX}};
    // How many rows of more than one piece have text over each bin: a column is a run of bins
    // that more than a tenth of them fill, so that a heading over several columns, or a row
    // that is no table row, does not join them.
    const size_t needed = tableRows.size() / 10;
    std::vector<char> busy = Busy(tableRows, false, minX, bins, needed);
    // A line set sideways (a vertical heading, "then every 30 mins" in a timetable's arrow) is
    // as wide as its line is high and may stand over the gap between two columns: it makes a
    // column of its own only where no upright text has one (a label down the side of rows).
    AddFreeRuns(busy, Busy(tableRows, true, minX, bins, needed));
    // A drawn line down through the rows parts the columns on either side of it.
    for (const Rule& rule : m_rules) {
        if (!Vertical(rule)) continue;
        float x = (rule.left + rule.right) / 2;
        if (x < minX || x > maxX) continue;
        bool crossesRow = std::any_of(tableRows.begin(), tableRows.end(), [&rule](const Row* row) {
            return rule.top <= row->centre && row->centre <= rule.bottom;
        });
        if (crossesRow) busy[static_cast<size_t>((x - minX) / kBin)] = 0;
    }
    std::vector<Column> columns;
    for (size_t b = 0; b < bins; ++b) {
        if (!busy[b]) continue;
        float left = minX + static_cast<float>(b) * kBin, right = left + kBin;
        if (b > 0 && busy[b - 1]) columns.back().right = right;
        else columns.push_back(Column{left, right});
    }
    if (columns.empty()) columns.push_back(Column{minX, maxX});
    return columns;
}

// The parts of `within` between the gaps the rows show. A point lies in a gap where two rows or
// more leave it open with text on both sides of it, and no more than a tenth of the rows have text
// over it, or more rows leave it open than cover it: a line of prose beside a small table's rows,
// or two wide label rows above it, reach over its columns' gaps in as many rows as the table has.
// A gap that more than a tenth of the rows cover is taken only where it is a line wide: the words
// of a row label set a little more than a space apart ("12 - 19 years") shift from row to row and
// leave narrower gaps that most rows share.
std::vector<TableLayout::Column> TableLayout::Ranges(const std::vector<std::vector<const Piece*>>& rows, Column within) {
    const auto bins = static_cast<size_t>(std::ceil((within.right - within.left) / kBin)) + 1;
    if (bins > kMaxBins) return {within};
    std::vector<size_t> open(bins, 0), over(bins, 0);
    std::vector<float> height(bins, 0);  // the lowest line among the rows that leave the point open
    for (const auto& row : rows) {
        for (size_t b = 0; b < bins; ++b) {
            const float x = within.left + (static_cast<float>(b) + 0.5f) * kBin;
            const auto covers = [x](const Piece* p) { return p->left <= x && x <= p->right; };
            if (std::any_of(row.begin(), row.end(), covers)) {
                ++over[b];
                continue;
            }
            const auto left = std::find_if(row.begin(), row.end(), [x](const Piece* p) { return p->right < x; });
            const auto right = std::find_if(row.begin(), row.end(), [x](const Piece* p) { return p->left > x; });
            if (left == row.end() || right == row.end()) continue;
            const float line = std::min(PieceHeight(**left), PieceHeight(**right));
            height[b] = open[b] == 0 ? line : std::min(height[b], line);
            ++open[b];
        }
    }
    // Where no more than a tenth of the rows cover a run, its points so covered are the gap; a run
    // that more cover throughout is one only where it is a line wide.
    const size_t few = rows.size() / 10;
    std::vector<char> gap(bins, 0);
    for (size_t b = 0; b < bins;) {
        size_t end = b;
        bool clean = false;
        for (; end < bins && open[end] >= 2 && (over[end] <= few || open[end] > over[end]); ++end) clean = clean || Few(over[end], open[end], few);
        const auto from = height.begin() + static_cast<std::ptrdiff_t>(b), to = height.begin() + static_cast<std::ptrdiff_t>(end);
        const bool wide = end > b && static_cast<float>(end - b) * kBin >= *std::min_element(from, to);
        for (size_t g = b; g < end; ++g) gap[g] = clean ? Few(over[g], open[g], few) : wide;
        b = std::max(end, b + 1);
    }
    std::vector<Column> ranges;
    for (size_t b = 0; b < bins; ++b) {
        if (gap[b]) continue;
        const float left = within.left + static_cast<float>(b) * kBin;
        if (b > 0 && !gap[b - 1] && !ranges.empty()) ranges.back().right = left + kBin;
        else ranges.push_back(Column{left, left + kBin});
    }
    // A part reaches only as far as the rows' text in it: a heading over two parts falls to the one
    // it overlaps most.
    std::vector<Column> trimmed;
    for (const Column& range : ranges) {
        auto first = static_cast<size_t>((range.left - within.left) / kBin), last = std::min(bins, static_cast<size_t>((range.right - within.left) / kBin));
        while (first < last && over[first] == 0) ++first;
        while (last > first && over[last - 1] == 0) --last;
        if (last > first) trimmed.push_back(Column{within.left + static_cast<float>(first) * kBin, within.left + static_cast<float>(last) * kBin});
    }
    return trimmed;
}

// A column that holds a figure and other pieces of one row set apart (a row's figures, "33 55"
// under "Number Percent"; a stop and its first times; a label and its figures, "Lowest" and
// "$9,594 or less"), where text across the block (prose beside the table, title lines, a heading
// over a statement's labels and figures, wide label rows above a small table) filled the gap
// between them: the rows that hold several pieces in it, one of them holding a figure, show where
// its own columns lie (Ranges). A line of prose whose words are set far apart is no such row: it
// holds more words than figures, and two such lines meeting at a word space parted the paragraph
// there. A note mark after a figure ("10,000 (1)") stays with it: it neither counts nor parts.
std::vector<TableLayout::Column> TableLayout::PartFigures(const std::vector<const Row*>& rows, const std::vector<Column>& columns) {
    std::vector<Column> parted;
    for (size_t c = 0; c < columns.size(); ++c) {
        std::vector<std::vector<const Piece*>> figures;  // per row, when it has several here, one a figure
        for (const Row* row : rows) {
            std::vector<const Piece*> here;
            for (const Piece* piece : row->pieces)
                if (ColumnOf(*piece, columns) == c && !NoteMark(*piece)) here.push_back(piece);
            const auto withFigure = static_cast<size_t>(std::count_if(here.begin(), here.end(), HoldsFigure));
            if (here.size() >= 2 && withFigure > 0 && here.size() <= 2 * withFigure + 1) figures.push_back(std::move(here));
        }
        if (figures.size() < 2) {
            parted.push_back(columns[c]);
            continue;
        }
        std::vector<Column> ranges = Ranges(figures, columns[c]);
        if (ranges.empty()) ranges.push_back(columns[c]);
        // The column's own edges stay where they were: its first and last part reach to them.
        ranges.front().left = std::min(ranges.front().left, columns[c].left);
        ranges.back().right = std::max(ranges.back().right, columns[c].right);
        parted.insert(parted.end(), ranges.begin(), ranges.end());
    }
    return parted;
}

size_t TableLayout::ColumnOf(const Piece& piece, const std::vector<Column>& columns) {
    size_t best = 0;
    float bestOverlap = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        float overlap = std::min(piece.right, columns[c].right) - std::max(piece.left, columns[c].left);
        if (overlap > bestOverlap) best = c, bestOverlap = overlap;
    }
    if (bestOverlap > 0) return best;
    // Between columns: the one it follows.
    for (size_t c = columns.size(); c-- > 0;)
        if (columns[c].left <= piece.left) return c;
    return 0;
}

// Where a line of words may be parted: after a figure, at a gap wider than the line's other gaps
// (a year over its figures, then the change beside it: "2016   % Chg"), or at the one gap of two
// words. Prose set evenly ("25 to 59 years" over one column) and a name with its number ("Year 1")
// keep their words together.
std::vector<bool> TableLayout::Cuts(const std::vector<Word>& words) {
    std::vector<bool> cuts(words.size(), false);
    for (size_t i = 1; i < words.size(); ++i) {
        const float gap = words[i].left - words[i - 1].right;
        float narrowest = gap;
        for (size_t j = 1; j < words.size(); ++j)
            if (j != i) narrowest = std::min(narrowest, words[j].left - words[j - 1].right);
        cuts[i] = words[i - 1].figure && (words.size() == 2 || gap > 1.2f * narrowest);
    }
    return cuts;
}

// The cells a piece fills: its column, or, where it may be parted and each part lies inside a
// column of its own, the parts. A line of column heads set a word's space apart ("2016 % Chg",
// a year over its figures and the change beside it) was one text cell. A heading over several
// columns, whose words stand over the gaps between them, stays whole.
std::vector<std::pair<size_t, std::string>> TableLayout::CellsOf(const Piece& piece, const std::vector<Column>& columns) {
    const std::vector<std::pair<size_t, std::string>> whole = {{ColumnOf(piece, columns), piece.text}};
    if (piece.sideways || piece.words.size() < 2) return whole;
    const std::vector<bool> cuts = Cuts(piece.words);
    std::vector<std::pair<size_t, std::string>> cells;
    for (size_t first = 0; first < piece.words.size();) {
        size_t last = first;
        std::string text = piece.words[first].text;
        while (last + 1 < piece.words.size() && !cuts[last + 1]) text += " " + piece.words[++last].text;
        const float left = piece.words[first].left, right = piece.words[last].right;
        const auto inside = std::find_if(columns.begin(), columns.end(),
                                         [&](const Column& column) { return column.left <= left && right <= column.right; });
        if (inside == columns.end()) return whole;
        const auto column = static_cast<size_t>(inside - columns.begin());
        if (!cells.empty() && cells.back().first == column) cells.back().second += " " + text;
        else cells.emplace_back(column, text);
        first = last + 1;
    }
    return cells.size() < 2 ? whole : cells;
}

namespace {

struct Span {
    float left = 0, right = 0;
};

template <typename RowT> Span SpanOf(const RowT& row) {
    Span span{row.pieces.front()->left, row.pieces.front()->right};
    for (const auto* piece : row.pieces) span.left = std::min(span.left, piece->left), span.right = std::max(span.right, piece->right);
    return span;
}

bool Across(const TableLayout::Rule& rule, Span span) { return rule.left < span.right && span.left < rule.right; }

} // namespace

bool TableLayout::RuledApart(const Row& upper, const Row& lower) const {
    Span span = SpanOf(upper);
    return std::any_of(m_rules.begin(), m_rules.end(), [&](const Rule& rule) {
        float y = (rule.top + rule.bottom) / 2;
        return Horizontal(rule) && Across(rule, span) && upper.centre < y && y < lower.centre;
    });
}

bool TableLayout::InsideRuledGrid(const Row& upper, const Row& lower) const {
    Span span = SpanOf(upper);
    bool above = false, below = false, down = false;
    for (const Rule& rule : m_rules) {
        float y = (rule.top + rule.bottom) / 2;
        if (Horizontal(rule) && Across(rule, span)) {
            above = above || y <= upper.centre;
            below = below || y >= lower.centre;
        }
        down = down || (Vertical(rule) && rule.top <= upper.centre && lower.centre <= rule.bottom);
    }
    return above && below && down;
}

TableLayout::Grid TableLayout::Build() const {
    std::vector<Row> rows = Rows();
    Grid grid;
    for (const auto& block : Blocks(rows)) AddBlock(block, grid);
    return grid;
}

void TableLayout::AddBlock(const std::vector<const Row*>& rows, Grid& grid) const {
    std::vector<Column> columns = PartFigures(rows, Columns(rows));
    const Row* head = nullptr;
    size_t headFilled = 0;
    for (const Row* row : rows) {
        std::vector<std::string> cells(columns.size());
        for (const Piece* piece : row->pieces) {
            for (const auto& [column, text] : CellsOf(*piece, columns)) {
                std::string& cell = cells[column];
                cell += (cell.empty() ? "" : " ") + text;
            }
        }
        // Inside a ruled grid, lines that no rule parts belong to the cells of the row above
        // (a cell's text wrapped onto more lines), when they fill fewer columns than it does.
        if (head && InsideRuledGrid(*head, *row) && !RuledApart(*head, *row) && Filled(cells) < headFilled) {
            for (size_t c = 0; c < cells.size(); ++c)
                if (!cells[c].empty()) grid.back()[c] += (grid.back()[c].empty() ? "" : "\n") + cells[c];
            head = row;
            continue;
        }
        headFilled = Filled(cells);
        head = row;
        grid.push_back(std::move(cells));
    }
}
