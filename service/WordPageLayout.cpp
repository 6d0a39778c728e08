#include "service/WordPageLayout.h"

#include <algorithm>

namespace WordPageLayout {

namespace {

// The right and bottom margins are at most this: a substituted font a little wider than the
// page's own wraps a line less often, and a page's text a little longer still fits its page.
const float kSlack = 14;
// Margins of a page without upright text.
const float kPlainMargin = 36;

struct Box {
    float left, top, right, bottom;
};

// Lines of fewer words than this on average are a table's cells rather than prose.
const float kCellWords = 4;

bool InRow(const Piece& piece) { return piece.upright && piece.lines == 1; }

float LineHeight(const Piece& piece) { return piece.lines > 1 ? piece.lineHeight : piece.bottom - piece.top; }

// Two upright pieces side by side: they share at least half a line's height and do not overlap
// across.
bool Beside(const Piece& a, const Piece& b) {
    if (!a.upright || !b.upright) return false;
    float shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return shared >= 0.5f * std::min(LineHeight(a), LineHeight(b)) && (b.left >= a.right - 1 || a.left >= b.right - 1);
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

// One paragraph of the pieces (one, or a row), placed below the text above it.
DocxWriter::Paragraph Place(const std::vector<Piece>& pieces, const std::vector<size_t>& members,
                            const DocxWriter::Page& page, float& above) {
    const Piece& first = pieces[members.front()];
    DocxWriter::Paragraph paragraph;
    Box box = {first.left, first.top, first.right, first.bottom};
    for (size_t k : members) {
        const Piece& piece = pieces[k];
        if (k != members.front()) {
            DocxWriter::Run tab = piece.runs.empty() ? DocxWriter::Run() : piece.runs.front();
            tab.text.assign(1, '\t');
            paragraph.runs.push_back(tab);
            paragraph.tabs.push_back(std::max(0.0f, piece.left - page.left));
        }
        paragraph.runs.insert(paragraph.runs.end(), piece.runs.begin(), piece.runs.end());
        box = {std::min(box.left, piece.left), std::min(box.top, piece.top), std::max(box.right, piece.right),
               std::max(box.bottom, piece.bottom)};
    }
    if (!first.upright) return paragraph;
    // A paragraph of several lines beside other text (a column of prose) flows over the whole
    // width, where it takes fewer lines than on the page: the columns are set one after the other.
    // Other paragraphs keep their place across.
    if (first.lines == 1 || !BesideAny(first, pieces)) paragraph.indent = std::max(0.0f, first.left - page.left);
    paragraph.spaceBefore = std::max(0.0f, box.top - above);
    float height = first.lines == 1 ? box.bottom - box.top : first.lineHeight;
    paragraph.lineHeight = std::max(height, LargestSize(paragraph.runs));
    above = box.bottom;
    return paragraph;
}

} // namespace

DocxWriter::Page Arrange(float width, float height, const std::vector<Piece>& read) {
    const std::vector<Piece> pieces = CutColumns(read);
    DocxWriter::Page page;
    page.width = width;
    page.height = height;
    SetMargins(page, pieces);
    std::vector<bool> taken(pieces.size(), false);
    std::vector<std::vector<size_t>> rows = Rows(pieces, taken);
    float above = page.top;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (taken[i] && rows[i].empty()) continue;
        page.paragraphs.push_back(Place(pieces, rows[i].empty() ? std::vector<size_t>{i} : rows[i], page, above));
    }
    return page;
}

} // namespace WordPageLayout
