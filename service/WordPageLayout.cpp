#include "service/WordPageLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <regex>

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
// A picture keeps at least this share of its size when a page's text and pictures would not fit.
const float kSmallestPicture = 0.3f;

// Two pieces side by side share at least this share of a line's height: a table's cell set half a
// line lower than its row (between two rows) still joins one of them.
const float kShared = 0.3f;
// Pieces of a row closer than this follow each other without a tab stop.
const float kTouching = 3;
// Lines of fewer words than this on average are a table's cells rather than prose.
const float kCellWords = 4;
// Text reaching this far over the page's edge is cut by it.
const float kEdge = 1;

struct Box {
    float left, top, right, bottom;
};

bool InRow(const Piece& piece) { return piece.upright && piece.lines == 1; }

bool IsPicture(const Piece& piece) { return !piece.picture.path.empty(); }

float TextWidth(const DocxWriter::Page& page) { return std::max(0.0f, page.width - page.left - page.right); }

// A picture that text lies on (a figure's labels, a page's background) stays behind the text.
bool UnderText(const Piece& picture, const std::vector<Piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
        float x = (piece.left + piece.right) / 2, y = (piece.top + piece.bottom) / 2;
        return !IsPicture(piece) && x > picture.left && x < picture.right && y > picture.top && y < picture.bottom;
    });
}

// A picture that lies on a figure drawn with paths (a chart's background, a photo in its drawn
// frame) stays behind the text at its place with the figure, stacked with it as the page paints them.
bool OnFigure(const Piece& picture, const std::vector<Piece>& pieces) {
    float x = (picture.left + picture.right) / 2, y = (picture.top + picture.bottom) / 2;
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
        return piece.drawing && x > piece.left && x < piece.right && y > piece.top && y < piece.bottom;
    });
}

// Pictures that overlap (turned pictures scattered over a page, a picture over another) cannot be
// set one after the other in the flow without moving apart: they stay at their places.
bool OverPicture(const Piece& picture, const std::vector<Piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
        return &piece != &picture && IsPicture(piece) && !piece.drawing &&
               std::min(piece.right, picture.right) - std::max(piece.left, picture.left) > kTouching &&
               std::min(piece.bottom, picture.bottom) - std::max(piece.top, picture.top) > kTouching;
    });
}

// Whether the picture lies at its place (behind the text, or an annotation in front of it) rather
// than in the flow.
bool AtItsPlace(const Piece& picture, const std::vector<Piece>& pieces) {
    return picture.drawing || picture.over || UnderText(picture, pieces) || OnFigure(picture, pieces) ||
           OverPicture(picture, pieces);
}

// A picture or figure this high at least can keep a picture beside it at its place (a rule cannot).
const float kPanel = 24;
// A picture with this many words on it at least is a background (a sidebar's panel), not a panel
// of a figure (a map with its labels).
const int kBackgroundWords = 20;

float WordsPerLine(const Piece& piece);

// Whether the picture at its place is a background that text is set on.
bool Background(const Piece& picture, const std::vector<Piece>& pieces) {
    float words = 0;
    for (const Piece& piece : pieces) {
        float x = (piece.left + piece.right) / 2, y = (piece.top + piece.bottom) / 2;
        if (!IsPicture(piece) && x > picture.left && x < picture.right && y > picture.top && y < picture.bottom)
            words += WordsPerLine(piece) * static_cast<float>(piece.lines);
    }
    return words >= kBackgroundWords;
}

// Which pieces are pictures at their places (AtItsPlace), and with them each picture that stands
// beside one of those at least kPanel high, sharing at least half the lower one's height: a figure's
// panels side by side (brain maps with labels on them, a legend beside them) cannot be set apart,
// the flow's one shrunk and moved under or over the others while the labels around them kept their
// places. A background keeps no picture beside it at its place: a page's title picture beside a
// sidebar's panel took its room in the flow, and at its place the paragraphs below ran over it.
std::vector<bool> AtPlaces(const std::vector<Piece>& pieces) {
    std::vector<bool> at(pieces.size(), false), keeps(pieces.size(), false);
    for (size_t i = 0; i < pieces.size(); ++i) {
        at[i] = IsPicture(pieces[i]) && AtItsPlace(pieces[i], pieces);
        keeps[i] = at[i] && !Background(pieces[i], pieces);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (at[i] || !IsPicture(pieces[i])) continue;
            const Piece& picture = pieces[i];
            for (size_t j = 0; j < pieces.size() && !at[i]; ++j) {
                const Piece& other = pieces[j];
                float shared = std::min(picture.bottom, other.bottom) - std::max(picture.top, other.top);
                float lower = std::min(picture.bottom - picture.top, other.bottom - other.top);
                at[i] = keeps[j] && lower >= kPanel && shared >= 0.5f * lower;
            }
            keeps[i] = at[i];
            grew = grew || at[i];
        }
    }
    return at;
}

// The pieces that flow (the figures' labels not), each picture among them made to fit the page's text area; the pictures
// behind the text as runs anchored at their places, in the order the page paints them (each is
// written in front of those before it).
std::vector<Piece> Flow(const std::vector<Piece>& pieces, const std::vector<bool>& labels, const DocxWriter::Page& page,
                        std::vector<DocxWriter::Run>& behind) {
    std::vector<Piece> flow, anchored;
    float room = kFill * (page.height - page.top - page.bottom);
    const std::vector<bool> atPlaces = AtPlaces(pieces);
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece piece = pieces[i];
        if (!IsPicture(piece)) {
            if (!labels[i]) flow.push_back(std::move(piece));
            continue;
        }
        float width = piece.right - piece.left, height = piece.bottom - piece.top;
        if (atPlaces[i]) {
            piece.picture.anchored = true;
            piece.picture.inFront = piece.over;
            piece.picture.x = piece.left;
            piece.picture.y = piece.top;
            piece.picture.width = width;
            piece.picture.height = height;
            anchored.push_back(std::move(piece));
            continue;
        }
        float scale = std::min({1.0f, TextWidth(page) / std::max(1.0f, width), room / std::max(1.0f, height)});
        piece.picture.width = width * scale;
        piece.picture.height = height * scale;
        piece.right = piece.left + piece.picture.width;
        piece.bottom = piece.top + piece.picture.height;
        flow.push_back(std::move(piece));
    }
    std::stable_sort(anchored.begin(), anchored.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
    for (const Piece& piece : anchored) {
        behind.emplace_back();
        behind.back().picture = piece.picture;
    }
    return flow;
}


bool IsProse(const Piece& piece);

// A figure's text covers at most this share of its area: a chart's title, axis labels and legend
// lie sparse over it, while a table's cells or a panel's paragraphs fill theirs.
const float kLabelShare = 0.2f;

// A figure with more lines of text on it than this is a table in a drawn grid (a census's hundreds
// of cells), not a chart: set as frames, its rows lost their order and a wide table printed half.
const int kMostLabels = 120;

bool Within(const Piece& inner, const Piece& outer) {
    return inner.left >= outer.left - kEdge && inner.right <= outer.right + kEdge && inner.top >= outer.top - kEdge &&
           inner.bottom <= outer.bottom + kEdge;
}

// Which text pieces are a figure's labels: text wholly on a picture or a figure at least
// kPanel wide and high (the smallest such), whose text holds no prose and covers little of it. Set
// in the flow, a chart's labels wrapped in a stand-in face, pushed the text below them down and lay
// over the chart away from the places they name; they are set at their places over the figure.
std::vector<bool> Labels(const std::vector<Piece>& pieces) {
    std::vector<bool> labels(pieces.size(), false);
    std::vector<int> figureOf(pieces.size(), -1);
    auto area = [](const Piece& piece) { return (piece.right - piece.left) * (piece.bottom - piece.top); };
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (IsPicture(pieces[i])) continue;
        for (size_t j = 0; j < pieces.size(); ++j) {
            const Piece& figure = pieces[j];
            if (!IsPicture(figure) || figure.over || figure.right - figure.left < kPanel || figure.bottom - figure.top < kPanel ||
                !Within(pieces[i], figure))
                continue;
            if (figureOf[i] < 0 || area(figure) < area(pieces[static_cast<size_t>(figureOf[i])])) figureOf[i] = static_cast<int>(j);
        }
    }
    for (size_t j = 0; j < pieces.size(); ++j) {
        float covered = 0;
        int lines = 0;
        bool prose = false;
        std::vector<size_t> on;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (figureOf[i] != static_cast<int>(j)) continue;
            on.push_back(i);
            covered += area(pieces[i]);
            lines += pieces[i].lines;
            prose = prose || IsProse(pieces[i]);
        }
        if (on.empty() || prose || covered > kLabelShare * area(pieces[j]) || lines > kMostLabels) continue;
        for (size_t i : on) labels[i] = true;
    }
    return labels;
}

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

bool Cuttable(const Piece& piece) { return piece.upright && piece.lines > 1 && !piece.lineParts.empty(); }

// Whether each line of the piece stands beside a line of one of the columns.
bool LinesBeside(const Piece& piece, const std::vector<const Piece*>& columns) {
    return std::all_of(piece.lineParts.begin(), piece.lineParts.end(), [&](const Piece& line) {
        return std::any_of(columns.begin(), columns.end(), [&](const Piece* column) {
            return std::any_of(column->lineParts.begin(), column->lineParts.end(),
                               [&](const Piece& other) { return Beside(line, other); });
        });
    });
}

// The pieces with each table column that was read as one piece cut into its lines, and so each
// piece whose every line stands beside a line of such a column (numbered lines: the text beside a
// column of line numbers), so that each line keeps its row. The lines take their places among the
// other pieces from the top down: set where their piece was, a column's lines came before a piece
// between them, lines 13 and 14 of a transcript after its line 25.
std::vector<Piece> CutColumns(const std::vector<Piece>& pieces) {
    std::vector<const Piece*> columns;
    for (const Piece& piece : pieces)
        if (Cuttable(piece) && WordsPerLine(piece) < kCellWords && BesideAny(piece, pieces)) columns.push_back(&piece);
    if (columns.empty()) return pieces;
    std::vector<Piece> kept, lines;
    for (const Piece& piece : pieces) {
        bool column = std::find(columns.begin(), columns.end(), &piece) != columns.end();
        if (column || (Cuttable(piece) && LinesBeside(piece, columns)))
            lines.insert(lines.end(), piece.lineParts.begin(), piece.lineParts.end());
        else
            kept.push_back(piece);
    }
    for (Piece& line : lines) {
        auto below = std::find_if(kept.begin(), kept.end(), [&](const Piece& piece) { return piece.top > line.top; });
        kept.insert(below, std::move(line));
    }
    return kept;
}

// Columns: a page's text is read column by column when, somewhere down the page, prose stands on
// one side of an upright strip that no piece of prose crosses and a column on the other (prose, or
// a sidebar). Prose is a piece of several lines of running text; a table's cells (single lines, or
// lines of a few words) make no columns of their own, so a table keeps its rows.
bool IsProse(const Piece& piece) { return piece.upright && piece.lines > 1 && WordsPerLine(piece) >= kCellWords; }

// Each side holds at least this share of the prose's lines.
const float kColumnShare = 0.2f;
// Prose over both columns (a title, an abstract) holds at most this share of the lines.
const float kAcrossShare = 0.1f;
// The strip between two columns is at least this wide.
const float kGutter = 4;

using Run = std::vector<Piece>;

// Pieces read one after the other; those of a sidebar are set in a frame at the sidebar's place,
// which the body's text flows beside.
struct Reading {
    Reading(Run read) : pieces(std::move(read)) {}
    Run pieces;
    bool framed = false;
    Box frame = {0, 0, 0, 0};
};

// What stands on one side of a strip: lines of text, lines of prose, words.
struct Side {
    float lines = 0, prose = 0, words = 0;
};

// A side holds a column when it has a good share of the lines, of prose or of lines of a few
// words (a sidebar's entries); a column of numbers beside the lines they count is none.
bool HoldsColumn(const Side& side, float total) {
    return side.lines >= kColumnShare * total && (side.prose > 0 || side.words >= 1.5f * side.lines);
}

// The middle of the widest strip between columns among pieces, one side at least of prose; -1 when
// there is none.
float Gutter(const Run& pieces) {
    struct Text {
        float left, right;
        bool prose;
        Side counts;
        float weight;  // the lines it counts for when it reaches across a strip
    };
    std::vector<Text> texts;
    float left = 0, right = 0, total = 0;
    for (const Piece& piece : pieces) {
        if (!piece.upright) continue;
        // A picture counts for nothing on its side, and across a strip for the lines it stands beside.
        float lines = static_cast<float>(piece.lines), weight = IsPicture(piece) ? std::max(1.0f, LineHeight(piece) / 12) : lines;
        if (IsPicture(piece)) lines = 0;
        texts.push_back({piece.left, piece.right, IsProse(piece), {lines, IsProse(piece) ? lines : 0, WordsPerLine(piece) * lines}, weight});
        left = texts.size() == 1 ? piece.left : std::min(left, piece.left);
        right = texts.size() == 1 ? piece.right : std::max(right, piece.right);
        total += lines;
    }
    if (std::none_of(texts.begin(), texts.end(), [](const Text& text) { return text.prose; })) return -1;
    // Of the strips, the one fewest lines reach across (a heading over both columns may), then the
    // widest: a sidebar's strip beside the prose rather than the one between its labels and values.
    float best = -1, start = 0, widest = 0, fewest = total + 1, runCrossing = -1;
    for (float x = left; x <= right + 1; x += 1) {
        Side before, after;
        float crossing = 0, crossingProse = 0;
        for (const Text& text : texts) {
            bool across = text.left < x && text.right > x;
            crossingProse += text.prose && across ? text.counts.lines : 0;
            crossing += across ? text.weight : 0;
            Side* side = text.right <= x ? &before : text.left >= x ? &after : nullptr;
            if (!side) continue;
            side->lines += text.counts.lines;
            side->prose += text.counts.prose;
            side->words += text.counts.words;
        }
        // A title or a paragraph over both columns may reach across; the columns' prose may not.
        bool crossed = crossingProse > kAcrossShare * total;
        bool gap = !crossed && HoldsColumn(before, total) && HoldsColumn(after, total) &&
                   std::max(before.prose, after.prose) >= kColumnShare * total;
        if (!gap) {
            runCrossing = -1;
            continue;
        }
        if (crossing != runCrossing) start = x;
        runCrossing = crossing;
        float width = x - start + 1;
        if (width >= kGutter && (crossing < fewest || (crossing == fewest && width >= widest))) {
            fewest = crossing;
            widest = width;
            best = (start + x) / 2;
        }
    }
    return best;
}

bool Crosses(const Piece& piece, float gutter) { return piece.left < gutter - 1 && piece.right > gutter + 1; }

void ReadInto(const Run& pieces, std::vector<Reading>& runs, int depth);

// A column's pieces from the top down, pieces at one height in the order they were read. A page
// may draw its parts in any order (an invoice its totals and its foot before its title); a flow
// only goes down the page, so a piece read after one below it was set below it.
Run TopDown(Run pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.top < b.top; });
    return pieces;
}

// The pieces of the indices, in the order they were read.
Run PiecesAt(const Run& pieces, std::vector<size_t> indices) {
    std::sort(indices.begin(), indices.end());
    Run run;
    for (size_t i : indices) run.push_back(pieces[i]);
    return run;
}

Box Bounds(const Run& pieces) {
    Box box = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
               std::numeric_limits<float>::lowest()};
    for (const Piece& piece : pieces)
        box = {std::min(box.left, piece.left), std::min(box.top, piece.top), std::max(box.right, piece.right),
               std::max(box.bottom, piece.bottom)};
    return box;
}

// The width of a run's upright pieces (a note set sideways in the margin stands beside them).
float Width(const Run& pieces) {
    Run upright;
    std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(upright), [](const Piece& piece) { return piece.upright; });
    Box box = Bounds(upright);
    return upright.empty() ? 0 : box.right - box.left;
}

int Lines(const Run& pieces) {
    int lines = 0;
    for (const Piece& piece : pieces) lines += piece.upright && !IsPicture(piece) ? piece.lines : 0;
    return lines;
}

// The share of a body's lines that are prose, at least: a body of less is a table's first columns
// (a plan's axes, actions and dates), and the narrow side its last columns, whose rows a frame of
// their own would part from their cells.
const float kBodyProse = 0.7f;

bool MostlyProse(const Run& body) {
    float prose = 0;
    for (const Piece& piece : body) prose += IsProse(piece) ? static_cast<float>(piece.lines) : 0;
    return prose >= kBodyProse * static_cast<float>(Lines(body));
}

// A side of a band at most this share of the band's width beside a body of one column is a sidebar,
// when it holds at least kSidebarLines lines (a paragraph's end beside the next one's start is none).
const float kSidebarShare = 0.4f;
const int kSidebarLines = 6;

// A narrow side beside a body of one column with prose (an infobox, a margin's notes) is a sidebar:
// set after the body, it came below the article while its grid and pictures, which keep their
// places, stayed beside it, and the two overlapped. It is set in a frame at its place, which the
// body flows beside, as the page shows them. Columns of a paper (of a like width, or a body that has
// columns itself) are read one after the other as before.
bool SetAside(const Run& side, const Run& body, std::vector<Reading>& runs) {
    if (!MostlyProse(body) || Lines(side) < kSidebarLines || Width(side) > kSidebarShare * (Width(side) + Width(body)) ||
        Gutter(body) >= 0)
        return false;
    runs.emplace_back(TopDown(side));
    runs.back().framed = true;
    runs.back().frame = Bounds(side);
    return true;
}

// One band of the page between the rows that reach across the gutter: column by column when it
// has prose on a side and something on the other, and nothing in it reaches across (a table's row
// over the whole width beside prose); else as it is. Either way in the order it was read.
void ReadBand(const Run& pieces, std::vector<size_t> band, float gutter, std::vector<Reading>& runs, int depth) {
    if (band.empty()) return;
    // Blocks of several lines above all of the band's prose (the authors' addresses over the
    // columns) are read as they are, before the columns; single lines there (the columns' first
    // headings) stay with their columns.
    float prose = std::numeric_limits<float>::max();
    for (size_t i : band)
        if (IsProse(pieces[i])) prose = std::min(prose, pieces[i].top);
    auto above = [&](size_t i) { return pieces[i].lines > 1 && pieces[i].bottom <= prose; };
    std::vector<size_t> blocks;
    std::copy_if(band.begin(), band.end(), std::back_inserter(blocks), above);
    if (!blocks.empty() && blocks.size() < band.size()) {
        runs.push_back(PiecesAt(pieces, blocks));
        band.erase(std::remove_if(band.begin(), band.end(), above), band.end());
    }
    std::vector<size_t> left, right;
    bool across = false;
    for (size_t i : band) {
        across = across || Crosses(pieces[i], gutter);
        ((pieces[i].left + pieces[i].right) / 2 < gutter ? left : right).push_back(i);
    }
    auto hasProse = [&](const std::vector<size_t>& side) {
        return std::any_of(side.begin(), side.end(), [&](size_t i) { return IsProse(pieces[i]); });
    };
    if (across || left.empty() || right.empty() || !(hasProse(left) || hasProse(right))) {
        runs.push_back(PiecesAt(pieces, band));
        return;
    }
    const Run leftSide = PiecesAt(pieces, left), rightSide = PiecesAt(pieces, right);
    if (SetAside(leftSide, rightSide, runs) || SetAside(rightSide, leftSide, runs)) {
        ReadInto(Width(leftSide) < Width(rightSide) ? rightSide : leftSide, runs, depth + 1);
        return;
    }
    ReadInto(leftSide, runs, depth + 1);
    ReadInto(rightSide, runs, depth + 1);
}

// Which pieces cut a page of columns into bands: a row that reaches across the gutter beside no
// prose (a title, a figure of several pictures, a caption, a footer with its page number) cuts it,
// each single line and picture of the row with it.
std::vector<bool> Cuts(const Run& pieces, float gutter) {
    std::vector<bool> cuts(pieces.size(), false);
    for (size_t i = 0; i < pieces.size(); ++i)
        cuts[i] = Crosses(pieces[i], gutter) && std::none_of(pieces.begin(), pieces.end(), [&](const Piece& other) {
                      return IsProse(other) && Beside(pieces[i], other);
                  });
    std::vector<bool> rows = cuts;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = 0; j < pieces.size() && !rows[i]; ++j)
            rows[i] = InRow(pieces[i]) && cuts[j] && Beside(pieces[i], pieces[j]);
    return rows;
}

// The pieces as runs in reading order: a page without columns is one run, in the order it was read;
// a page of columns is cut into bands at the rows that reach across (Cuts), and each band is read
// column by column, each column a run of its own (columns within columns too), so no row joins
// pieces of two columns. Each cut is a run of its own, its pieces in a row when they make one.
void ReadInto(const Run& pieces, std::vector<Reading>& runs, int depth) {
    float gutter = depth < 4 ? Gutter(pieces) : -1;
    if (gutter < 0) {
        if (!pieces.empty()) runs.push_back(TopDown(pieces));
        return;
    }
    std::vector<size_t> order(pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pieces[a].top < pieces[b].top; });
    std::vector<bool> cuts = Cuts(pieces, gutter);
    std::vector<size_t> band, cut;
    for (size_t i : order) {
        if (!cuts[i]) {
            if (!cut.empty()) runs.push_back(PiecesAt(pieces, cut));
            cut.clear();
            band.push_back(i);
            continue;
        }
        ReadBand(pieces, band, gutter, runs, depth);
        band.clear();
        cut.push_back(i);
    }
    if (!cut.empty()) runs.push_back(PiecesAt(pieces, cut));
    ReadBand(pieces, band, gutter, runs, depth);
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
    bool picture = false;
};

// A contents list's entry ends in a leader to its page number: the leader becomes a tab to a stop at
// the entry's right edge that fills its room with dots. Set as text, the dots in a stand-in face
// took more room than on the page and pushed the number onto a line of its own.
void SetLeader(Slot& slot, const DocxWriter::Page& page) {
    std::string text;
    for (const DocxWriter::Run& run : slot.paragraph.runs) text += run.text;
    size_t leader = 0, number = 0;
    if (!LeaderAt(text, leader, number)) return;
    // A leader read as a row's cells (a form's dots each a cell of its own) goes with their tab stops.
    auto tabs = [&](size_t from, size_t to) { return std::count(text.begin() + from, text.begin() + to, '\t'); };
    std::vector<float>& stops = slot.paragraph.tabs;
    size_t before = std::min<size_t>(stops.size(), tabs(0, leader)), within = tabs(leader, number);
    stops.erase(stops.begin() + before, stops.begin() + std::min(stops.size(), before + within));
    size_t at = 0;
    for (DocxWriter::Run& run : slot.paragraph.runs) {
        size_t start = at, end = at + run.text.size();
        at = end;
        if (end <= leader || start >= number) continue;
        size_t from = std::max(leader, start) - start, to = std::min(number, end) - start;
        run.text.replace(from, to - from, start <= leader ? "\t" : "");
    }
    slot.paragraph.leaderTab = std::min(slot.box.right, page.width - page.right) - page.left;
}

// One paragraph of the pieces (one, or a row of them, joined by tabs).
Slot Join(const std::vector<Piece>& pieces, const std::vector<size_t>& members, const DocxWriter::Page& page,
          const std::vector<Piece>& everything) {
    const Piece& first = pieces[members.front()];
    Slot slot = {{}, {first.left, first.top, first.right, first.bottom}, first.lines, first.lineHeight, first.upright};
    const Piece* before = nullptr;
    for (size_t k : members) {
        const Piece& piece = pieces[k];
        // A piece that touches the one before it follows it without a tab stop: a tab at the
        // place where the line already is goes on to the next stop (three pictures of a figure
        // side by side broke onto two lines).
        if (before && piece.left - before->right < kTouching) {
            if (!IsPicture(piece) && !IsPicture(*before)) {
                DocxWriter::Run space = piece.runs.empty() ? DocxWriter::Run() : piece.runs.front();
                space.text.assign(1, ' ');
                slot.paragraph.runs.push_back(space);
            }
        } else if (before) {
            DocxWriter::Run tab = piece.runs.empty() ? DocxWriter::Run() : piece.runs.front();
            tab.text.assign(1, '\t');
            tab.underline = false;  // the gap between two cells lies under no word
            slot.paragraph.runs.push_back(tab);
            slot.paragraph.tabs.push_back(std::max(0.0f, piece.left - page.left));
        }
        before = &piece;
        if (IsPicture(piece)) {
            slot.paragraph.runs.push_back(DocxWriter::Run{});
            slot.paragraph.runs.back().picture = piece.picture;
            slot.picture = true;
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
    // A picture is not pushed over the right margin by its indent.
    if (IsPicture(first))
        slot.paragraph.indent = std::min(slot.paragraph.indent,
                                         std::max(0.0f, TextWidth(page) - first.picture.width));
    SetLeader(slot, page);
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
        if (slot.lines == 1 && !slot.picture && next < slots.size() && slots[next].box.top > slot.box.top)
            height = std::min(height, slots[next].box.top - slot.box.top);
        slot.paragraph.lineHeight = std::max(height, 0.9f * LargestSize(slot.paragraph.runs));
        slot.paragraph.spaceBefore = std::max(0.0f, slot.box.top - above);
        above = slot.box.top + static_cast<float>(slot.lines) * slot.paragraph.lineHeight;
        // A line with a picture is as high as its picture: an exact height would cut it.
        if (slot.picture) slot.paragraph.lineHeight = 0;
    }
}

// The height a paragraph will take: its lines, fewer where it flows over more width than it had;
// text set sideways takes single lines of its size.
float Height(const Slot& slot, float textWidth) {
    if (slot.picture) return slot.box.bottom - slot.box.top;
    if (!slot.upright) return static_cast<float>(slot.lines) * 1.2f * LargestSize(slot.paragraph.runs);
    float lines = static_cast<float>(slot.lines);
    if (slot.lines > 1 && slot.paragraph.indent <= 0 && textWidth > 0)
        lines = std::max(1.0f, std::ceil(lines * (slot.box.right - slot.box.left) / textWidth));
    return lines * slot.paragraph.lineHeight;
}

// Narrows the gaps between paragraphs, then their lines down to kTightest of their distance, and
// then the pictures down to kSmallestPicture of their size, when the page's paragraphs would not
// fit its page (text reaching into the bottom margin or over the page's edge, columns set one
// after the other: their text takes half its height over the whole width, a column's figure not).
void Fit(std::vector<Slot>& slots, const DocxWriter::Page& page) {
    float room = kFill * (page.height - page.top - page.bottom);
    float text = 0, pictures = 0, gaps = 0;
    for (const Slot& slot : slots) {
        gaps += slot.paragraph.spaceBefore;
        (slot.picture ? pictures : text) += Height(slot, TextWidth(page));
    }
    float over = gaps + text + pictures - room;
    if (over <= 0) return;
    float scale = gaps > 0 ? std::max(0.0f, gaps - over) / gaps : 1.0f;
    over -= gaps;
    float lines = over > 0 && text > 0 ? std::max(kTightest, (text - over) / text) : 1.0f;
    over -= text * (1 - lines);
    float shrink = over > 0 && pictures > 0 ? std::max(kSmallestPicture, (pictures - over) / pictures) : 1.0f;
    for (Slot& slot : slots) {
        slot.paragraph.spaceBefore *= scale;
        slot.paragraph.lineHeight *= lines;
        for (DocxWriter::Run& run : slot.paragraph.runs) {
            run.picture.width *= shrink;
            run.picture.height *= shrink;
        }
    }
}

// The paragraphs of a run of pieces read one after the other, each a piece or a row of them;
// everything: the pieces a paragraph of several lines is looked for beside (then it flows over the
// whole width).
std::vector<Slot> Slots(const Run& run, const DocxWriter::Page& page, const std::vector<Piece>& everything) {
    const std::vector<Piece> pieces = CutColumns(run);
    std::vector<bool> taken(pieces.size(), false);
    std::vector<std::vector<size_t>> rows = Rows(pieces, taken);
    std::vector<Slot> slots;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (taken[i] && rows[i].empty()) continue;
        slots.push_back(Join(pieces, rows[i].empty() ? std::vector<size_t>{i} : rows[i], page, everything));
    }
    return slots;
}

// The paragraphs of a sidebar's frame, and the paragraph of the flow they come before.
struct Framed {
    size_t before;
    std::vector<Slot> slots;
    Box box;
};

// A sidebar's frame is a little wider than its text on the page, for a stand-in face a little wider.
const float kFrameSlack = 6;

// The page as the paragraphs of a frame see it: its margins at the frame's edges, so that indents and
// tab stops are from the frame's left edge.
DocxWriter::Page FramePage(const DocxWriter::Page& page, const Box& frame) {
    DocxWriter::Page inside = page;
    inside.left = frame.left;
    inside.right = std::max(0.0f, page.width - frame.right - kFrameSlack);
    return inside;
}

// The page's paragraphs: the flow's, each frame's before the flow's paragraph it was read before.
void Assemble(DocxWriter::Page& page, std::vector<Slot>& slots, std::vector<Framed>& frames) {
    size_t next = 0;
    for (size_t i = 0; i <= slots.size(); ++i) {
        for (; next < frames.size() && frames[next].before == i; ++next) {
            // The frame reaches to the text's edge on its side (words of the body set in the room
            // left between them stood apart from their lines, beyond the sidebar); its lines keep
            // the sidebar's width.
            Box box = frames[next].box;
            float width = box.right - box.left + kFrameSlack;
            bool right = box.left + box.right > page.width;
            box.right = right ? std::max(box.right + kFrameSlack, page.width - page.right) : box.right + kFrameSlack;
            for (Slot& slot : frames[next].slots) {
                slot.paragraph.frame = {box.left, box.top, box.right - box.left};
                slot.paragraph.rightIndent = std::max(0.0f, box.right - box.left - width);
                page.paragraphs.push_back(std::move(slot.paragraph));
            }
        }
        if (i < slots.size()) page.paragraphs.push_back(std::move(slots[i].paragraph));
    }
}

// The code points of UTF-8 text (a byte that starts no character counts as one of its own).
std::vector<unsigned> CodePoints(const std::string& text) {
    std::vector<unsigned> points;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned point = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        points.push_back(point);
        i += length;
    }
    return points;
}

// Signs rather than words: arrows, technical and geometric signs, box drawing, dingbats, and what
// symbol faces map into the private use area.
bool IsSign(unsigned point) {
    if (point < 0x80) return !std::isalnum(static_cast<int>(point));
    return (point >= 0x2190 && point <= 0x2BFF) || (point >= 0xE000 && point <= 0xF8FF);
}

bool HoldsWords(const Piece& piece) {
    return std::any_of(piece.runs.begin(), piece.runs.end(), [](const DocxWriter::Run& run) {
        std::vector<unsigned> points = CodePoints(run.text);
        return std::any_of(points.begin(), points.end(), [](unsigned point) { return !IsSign(point); });
    });
}

// Ornaments that the page's edge cuts (a printer's colour bars of dingbats standing half beyond the
// visible box) are left out: only a sliver of them shows on the page, and an office suite sets
// them in a stand-in face whose bars are several times as wide, so that one row wrapped onto five
// and ran a book's title page over onto a second page. Text with a word in it stays wherever it
// stands, cut or not.
std::vector<Piece> Shown(float width, float height, const std::vector<Piece>& pieces) {
    std::vector<Piece> shown;
    for (const Piece& piece : pieces) {
        bool cut = piece.left < -kEdge || piece.top < -kEdge || piece.right > width + kEdge ||
                   piece.bottom > height + kEdge;
        if (IsPicture(piece) || !cut || HoldsWords(piece)) shown.push_back(piece);
    }
    return shown;
}

// The piece made smaller by scale, from the page's upper-left corner: its place, its lines and its
// letters.
void Scale(Piece& piece, float scale) {
    for (float* length : {&piece.left, &piece.top, &piece.right, &piece.bottom, &piece.lineHeight}) *length *= scale;
    for (DocxWriter::Run& run : piece.runs) run.size *= scale;
    for (Piece& line : piece.lineParts) Scale(line, scale);
}

// A label's frame is this much wider than its text on the page (and a few points more), so that a
// stand-in face wider than the page's does not wrap it.
const float kLabelWidening = 1.3f;

// A label's frame: at its place, longer than its text along its lines (kept within the page, moved
// back from the page's edge rather than shortened); a turned label's frame turns its text with it.
DocxWriter::Paragraph::Frame LabelFrame(const Piece& line, float pageWidth, float pageHeight) {
    const bool turned = !line.upright;
    const float length = turned ? line.bottom - line.top : line.right - line.left;
    const float room = turned ? pageHeight : pageWidth;
    const float wanted = std::min(room, length * kLabelWidening + kFrameSlack);
    // Text read upwards begins at the frame's foot, so its frame grows upwards.
    const float start = !turned ? line.left : line.turns == 1 ? line.bottom - wanted : line.top;
    const float at = std::clamp(start, 0.0f, room - wanted);
    DocxWriter::Paragraph::Frame frame;
    frame.through = true;
    frame.x = turned ? line.left : at;
    frame.y = turned ? at : line.top;
    frame.width = turned ? std::max(line.right - line.left, 1.2f * LargestSize(line.runs)) : wanted;
    frame.height = turned ? wanted : 0;
    frame.turns = line.turns;
    return frame;
}

// The figures' labels, each line a frame at its place that the flow runs under, first on the page.
void SetLabels(DocxWriter::Page& page, const std::vector<Piece>& pieces, const std::vector<bool>& labels) {
    std::vector<DocxWriter::Paragraph> framed;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!labels[i]) continue;
        const bool parted = pieces[i].lines > 1 && !pieces[i].lineParts.empty();
        for (const Piece& line : parted ? pieces[i].lineParts : std::vector<Piece>{pieces[i]}) {
            DocxWriter::Paragraph paragraph;
            paragraph.runs = line.runs;
            paragraph.frame = LabelFrame(line, page.width, page.height);
            // A turned line's height is across the page.
            const float height = line.upright ? LineHeight(line) : paragraph.frame.width;
            paragraph.lineHeight = std::max(height, 0.9f * LargestSize(line.runs));
            framed.push_back(std::move(paragraph));
        }
    }
    page.paragraphs.insert(page.paragraphs.begin(), framed.begin(), framed.end());
    // The page's section is closed by its last paragraph, which must not be a frame's.
    if (!framed.empty() && page.paragraphs.back().frame.width > 0) page.paragraphs.emplace_back();
}

} // namespace

bool LeaderAt(const std::string& text, size_t& leader, size_t& number) {
    static const std::regex kLeader(R"(\s*(\.\s*|\xE2\x80\xA6\s*){4,}([0-9]+|[ivxlcdm]+|[IVXLCDM]+)\s*$)");
    std::smatch found;
    if (!std::regex_search(text, found, kLeader)) return false;
    leader = static_cast<size_t>(found.position(0));
    number = static_cast<size_t>(found.position(2));
    return true;
}

DocxWriter::Page Arrange(float width, float height, const std::vector<Piece>& given) {
    // A page larger than Word's largest (a poster) is set smaller as a whole: cut to that size, its
    // lower part and what lies on it at its place were lost.
    const float scale = std::min(1.0f, DocxWriter::kLargestSide / std::max({width, height, 1.0f}));
    std::vector<Piece> pieces = given;
    if (scale < 1) {
        for (Piece& piece : pieces) Scale(piece, scale);
        width *= scale;
        height *= scale;
    }
    DocxWriter::Page page;
    page.width = width;
    page.height = height;
    const std::vector<Piece> read = Shown(width, height, pieces);
    SetMargins(page, read);
    std::vector<DocxWriter::Run> behind;
    const std::vector<bool> labels = Labels(read);
    const std::vector<Piece> flow = Flow(read, labels, page, behind);
    std::vector<Reading> runs;
    ReadInto(flow, runs, 0);
    std::vector<Slot> slots;
    std::vector<Framed> frames;
    for (const Reading& run : runs) {
        if (run.framed) frames.push_back({slots.size(), Slots(run.pieces, FramePage(page, run.frame), {}), run.frame});
        else for (Slot& slot : Slots(run.pieces, page, flow)) slots.push_back(std::move(slot));
    }
    Space(slots, page.top);
    Fit(slots, page);
    for (Framed& framed : frames) Space(framed.slots, framed.box.top);
    Assemble(page, slots, frames);
    SetLabels(page, read, labels);
    if (!behind.empty()) {
        // Not in a frame: pictures anchored there would be placed in the frame.
        auto free = std::find_if(page.paragraphs.begin(), page.paragraphs.end(),
                                 [](const DocxWriter::Paragraph& paragraph) { return paragraph.frame.width <= 0; });
        if (free == page.paragraphs.end()) free = page.paragraphs.emplace(page.paragraphs.begin());
        free->runs.insert(free->runs.begin(), behind.begin(), behind.end());
    }
    return page;
}

} // namespace WordPageLayout
