#include "service/WordPageLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace WordPageLayout {

namespace {

// The right and bottom margins are at most this: a substituted font a little wider than the
// page's own wraps a line less often, and a page's text a little longer still fits its page.
const float kSlack = 14;
// Margins of a page without upright text.
const float kPlainMargin = 36;
// The share of a page's height that its paragraphs are planned to fill at most: lines set in a
// stand-in font that wrap once more than on the page still fit.
const float kFill = 0.95f;
// Lines are set no closer than this share of their distance on the page.
const float kTightest = 0.85f;

// Two pieces side by side share at least this share of a line's height: a table's cell set half a
// line lower than its row (between two rows) still joins one of them.
const float kShared = 0.3f;
// Lines of fewer words than this on average are a table's cells rather than prose.
const float kCellWords = 4;

struct Box {
    float left, top, right, bottom;
};

bool InRow(const Piece& piece) { return piece.upright && piece.lines == 1; }

float LineHeight(const Piece& piece) { return piece.lines > 1 ? piece.lineHeight : piece.bottom - piece.top; }

// Two upright pieces side by side: they share some of a line's height and do not overlap across.
bool Beside(const Piece& a, const Piece& b) {
    if (!a.upright || !b.upright) return false;
    float shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return shared >= kShared * std::min(LineHeight(a), LineHeight(b)) && (b.left >= a.right - 1 || a.left >= b.right - 1);
}

bool BesideAny(const Piece& piece, const std::vector<Piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& other) { return &other != &piece && Beside(piece, other); });
}

float WordsPerLine(const Piece& piece) {
    int words = 0;
    for (const DocxWriter::Run& run : piece.runs) {
        bool inWord = false;
        for (char c : run.text) {
            bool space = c == ' ' || c == '\t';
            words += !space && !inWord;
            inWord = !space;
        }
    }
    return static_cast<float>(words) / static_cast<float>(std::max(1, piece.lines));
}

// The pieces with each table column that was read as one piece cut into its lines.
std::vector<Piece> CutColumns(const std::vector<Piece>& pieces) {
    std::vector<Piece> cut;
    for (const Piece& piece : pieces) {
        bool column = piece.upright && piece.lines > 1 && !piece.lineParts.empty() && WordsPerLine(piece) < kCellWords &&
                      BesideAny(piece, pieces);
        if (column) cut.insert(cut.end(), piece.lineParts.begin(), piece.lineParts.end());
        else cut.push_back(piece);
    }
    return cut;
}

// Columns of prose: a page's text is read column by column when, somewhere down the page, prose
// stands on both sides of an upright strip that no piece of prose crosses. Prose is a piece of
// several lines of running text; a table's cells (single lines, or lines of a few words) make no
// columns of their own, so a table keeps its rows.
bool IsProse(const Piece& piece) { return piece.upright && piece.lines > 1 && WordsPerLine(piece) >= kCellWords; }

// Each side holds at least this share of the prose's lines.
const float kColumnShare = 0.2f;
// The strip between two columns is at least this wide.
const float kGutter = 4;

using Run = std::vector<Piece>;

// The middle of the widest strip between columns of prose among pieces, if there is one.
std::optional<float> Gutter(const Run& pieces) {
    float left = 0, right = 0, total = 0;
    bool any = false;
    for (const Piece& piece : pieces) {
        if (!IsProse(piece)) continue;
        left = any ? std::min(left, piece.left) : piece.left;
        right = any ? std::max(right, piece.right) : piece.right;
        total += static_cast<float>(piece.lines);
        any = true;
    }
    if (!any) return std::nullopt;
    std::optional<float> best;
    float start = 0, widest = 0;
    bool open = false;
    for (float x = left; x <= right + 1; x += 1) {
        float before = 0, after = 0;
        bool crossed = false;
        for (const Piece& piece : pieces) {
            if (!IsProse(piece)) continue;
            crossed = crossed || (piece.left < x && piece.right > x);
            if (piece.right <= x) before += static_cast<float>(piece.lines);
            if (piece.left >= x) after += static_cast<float>(piece.lines);
        }
        bool gap = !crossed && before >= kColumnShare * total && after >= kColumnShare * total;
        if (gap && !open) start = x;
        open = gap;
        if (gap && x - start + 1 >= std::max(kGutter, widest)) {
            widest = x - start + 1;
            best = (start + x) / 2;
        }
    }
    return best;
}

bool Crosses(const Piece& piece, float gutter) { return piece.left < gutter - 1 && piece.right > gutter + 1; }

void ReadInto(const Run& pieces, std::vector<Run>& runs, int depth);

// One band of the page between pieces that reach across the gutter: column by column when prose
// stands on both sides and nothing in it reaches across (a table's row over the whole width), else
// as it is.
void ReadBand(const Run& band, float gutter, std::vector<Run>& runs, int depth) {
    bool across = std::any_of(band.begin(), band.end(), [&](const Piece& piece) { return Crosses(piece, gutter); });
    Run left, right;
    for (const Piece& piece : band) ((piece.left + piece.right) / 2 < gutter ? left : right).push_back(piece);
    auto prose = [](const Run& side) { return std::any_of(side.begin(), side.end(), IsProse); };
    if (across || !prose(left) || !prose(right)) {
        if (!band.empty()) runs.push_back(band);
        return;
    }
    ReadInto(left, runs, depth + 1);
    ReadInto(right, runs, depth + 1);
}

// The pieces as runs in reading order: a page without columns is one run, in the order it was read;
// a page of columns is cut into bands at the pieces that reach across alone (a title, a figure's
// caption, a paragraph over the whole width), and each band is read column by column, each column
// a run of its own (columns within columns too), so no row joins pieces of two columns.
void ReadInto(const Run& pieces, std::vector<Run>& runs, int depth) {
    std::optional<float> gutter = depth < 4 ? Gutter(pieces) : std::nullopt;
    if (!gutter) {
        if (!pieces.empty()) runs.push_back(pieces);
        return;
    }
    std::vector<size_t> order(pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pieces[a].top < pieces[b].top; });
    Run band;
    for (size_t i : order) {
        const Piece& piece = pieces[i];
        bool cuts = Crosses(piece, *gutter) && !BesideAny(piece, pieces);
        if (!cuts) {
            band.push_back(piece);
            continue;
        }
        ReadBand(band, *gutter, runs, depth);
        band.clear();
        runs.push_back({piece});
    }
    ReadBand(band, *gutter, runs, depth);
}

// For each piece, the pieces of its row (left to right) when it is the row's first in reading
// order and the row has several; empty otherwise. taken marks the pieces placed in a row.
std::vector<std::vector<size_t>> Rows(const std::vector<Piece>& pieces, std::vector<bool>& taken) {
    std::vector<std::vector<size_t>> rows(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (taken[i] || !InRow(pieces[i])) continue;
        std::vector<size_t> row = {i};
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            if (taken[j] || !InRow(pieces[j]) || !Beside(pieces[i], pieces[j])) continue;
            bool apart = std::all_of(row.begin(), row.end(), [&](size_t k) { return Beside(pieces[k], pieces[j]); });
            if (apart) row.push_back(j);
        }
        if (row.size() < 2) continue;
        std::sort(row.begin(), row.end(), [&](size_t a, size_t b) { return pieces[a].left < pieces[b].left; });
        for (size_t k : row) taken[k] = true;
        rows[i] = std::move(row);
    }
    return rows;
}

void SetMargins(DocxWriter::Page& page, const std::vector<Piece>& pieces) {
    bool any = false;
    Box text = {page.width, page.height, 0, 0};
    for (const Piece& piece : pieces) {
        if (!piece.upright) continue;
        any = true;
        text = {std::min(text.left, piece.left), std::min(text.top, piece.top), std::max(text.right, piece.right),
                std::max(text.bottom, piece.bottom)};
    }
    if (!any) {
        page.left = page.top = page.right = page.bottom = kPlainMargin;
        return;
    }
    page.left = std::max(0.0f, text.left);
    page.top = std::max(0.0f, text.top);
    page.right = std::clamp(page.width - text.right, 0.0f, kSlack);
    page.bottom = std::clamp(page.height - text.bottom, 0.0f, kSlack);
}

float LargestSize(const std::vector<DocxWriter::Run>& runs) {
    float size = 0;
    for (const DocxWriter::Run& run : runs) size = std::max(size, run.size);
    return size;
}

// A paragraph to be and where its text stands on the page.
struct Slot {
    DocxWriter::Paragraph paragraph;
    Box box;
    int lines;
    float pitch;
    bool upright;
};

// One paragraph of the pieces (one, or a row of them, joined by tabs).
Slot Join(const std::vector<Piece>& pieces, const std::vector<size_t>& members, const DocxWriter::Page& page,
          const std::vector<Piece>& everything) {
    const Piece& first = pieces[members.front()];
    Slot slot = {{}, {first.left, first.top, first.right, first.bottom}, first.lines, first.lineHeight, first.upright};
    for (size_t k : members) {
        const Piece& piece = pieces[k];
        if (k != members.front()) {
            DocxWriter::Run tab = piece.runs.empty() ? DocxWriter::Run() : piece.runs.front();
            tab.text.assign(1, '\t');
            slot.paragraph.runs.push_back(tab);
            slot.paragraph.tabs.push_back(std::max(0.0f, piece.left - page.left));
        }
        slot.paragraph.runs.insert(slot.paragraph.runs.end(), piece.runs.begin(), piece.runs.end());
        slot.box = {std::min(slot.box.left, piece.left), std::min(slot.box.top, piece.top),
                    std::max(slot.box.right, piece.right), std::max(slot.box.bottom, piece.bottom)};
    }
    // A paragraph of several lines beside other text (a column of prose) flows over the whole
    // width, where it takes fewer lines than on the page: the columns are set one after the other.
    // Other paragraphs keep their place across.
    if (first.upright && (first.lines == 1 || !BesideAny(first, everything)))
        slot.paragraph.indent = std::max(0.0f, first.left - page.left);
    return slot;
}

// Line heights and the space above each paragraph, from where the text stands on the page: a
// paragraph takes its lines' distance, a single line its height or, when the next line starts
// sooner (lines set closer than their boxes are high), the distance to it; the gap to the text
// above becomes space before.
void Space(std::vector<Slot>& slots, float top) {
    float above = top;
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        if (!slot.upright) continue;
        float height = slot.lines == 1 ? slot.box.bottom - slot.box.top : slot.pitch;
        size_t next = i + 1;
        while (next < slots.size() && !slots[next].upright) ++next;
        if (slot.lines == 1 && next < slots.size() && slots[next].box.top > slot.box.top)
            height = std::min(height, slots[next].box.top - slot.box.top);
        slot.paragraph.lineHeight = std::max(height, 0.9f * LargestSize(slot.paragraph.runs));
        slot.paragraph.spaceBefore = std::max(0.0f, slot.box.top - above);
        above = slot.box.top + static_cast<float>(slot.lines) * slot.paragraph.lineHeight;
    }
}

// The height a paragraph will take: its lines, fewer where it flows over more width than it had;
// text set sideways takes single lines of its size.
float Height(const Slot& slot, float textWidth) {
    if (!slot.upright) return static_cast<float>(slot.lines) * 1.2f * LargestSize(slot.paragraph.runs);
    float lines = static_cast<float>(slot.lines);
    if (slot.lines > 1 && slot.paragraph.indent <= 0 && textWidth > 0)
        lines = std::max(1.0f, std::ceil(lines * (slot.box.right - slot.box.left) / textWidth));
    return lines * slot.paragraph.lineHeight;
}

// Narrows the gaps between paragraphs, and then their lines down to kTightest of their distance,
// when the page's paragraphs would not fit its page (text reaching into the bottom margin or over
// the page's edge, columns set one after the other).
void Fit(std::vector<Slot>& slots, const DocxWriter::Page& page) {
    float room = kFill * (page.height - page.top - page.bottom);
    float used = 0, gaps = 0;
    for (const Slot& slot : slots) {
        used += slot.paragraph.spaceBefore + Height(slot, page.width - page.left - page.right);
        gaps += slot.paragraph.spaceBefore;
    }
    if (used <= room) return;
    float scale = gaps > 0 ? std::max(0.0f, gaps - (used - room)) / gaps : 1.0f;
    float lines = std::max(kTightest, room / std::max(1.0f, used - gaps));
    for (Slot& slot : slots) {
        slot.paragraph.spaceBefore *= scale;
        if (scale <= 0) slot.paragraph.lineHeight *= lines;
    }
}

} // namespace

DocxWriter::Page Arrange(float width, float height, const std::vector<Piece>& read) {
    DocxWriter::Page page;
    page.width = width;
    page.height = height;
    SetMargins(page, read);
    std::vector<Run> runs;
    ReadInto(read, runs, 0);
    std::vector<Slot> slots;
    for (const Run& run : runs) {
        const std::vector<Piece> pieces = CutColumns(run);
        std::vector<bool> taken(pieces.size(), false);
        std::vector<std::vector<size_t>> rows = Rows(pieces, taken);
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (taken[i] && rows[i].empty()) continue;
            slots.push_back(Join(pieces, rows[i].empty() ? std::vector<size_t>{i} : rows[i], page, read));
        }
    }
    Space(slots, page.top);
    Fit(slots, page);
    for (Slot& slot : slots) page.paragraphs.push_back(std::move(slot.paragraph));
    return page;
}

} // namespace WordPageLayout
