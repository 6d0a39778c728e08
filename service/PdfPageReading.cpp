#include "service/PdfPageReading.h"

#include "engine/EngineRef.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Paragraph.h"
#include "engine/PDSDK.h"
#include "engine/PDSDK_CoveredText.h"
#include "engine/PDSDK_PageDrawings.h"
#include "engine/PDSDK_PageFieldTexts.h"
#include "engine/PDSDK_PagePictures.h"
#include "service/ShownPage.h"
#include "service/WordFonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>

namespace PdfPageReading {

namespace {

// The first code point of UTF-8 text (0 for none).
unsigned FirstCodePoint(const std::string& text) {
    if (text.empty()) return 0;
    auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) & 0x3Fu : 0u; };
    unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return lead;
    if (lead < 0xE0) return ((lead & 0x1Fu) << 6) | byte(1);
    if (lead < 0xF0) return ((lead & 0x0Fu) << 12) | (byte(1) << 6) | byte(2);
    return ((lead & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
}

// Chinese, Japanese and Korean text runs on from one line to the next without a space.
bool IsCjk(unsigned code) {
    return (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7AF) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFF00 && code <= 0xFFEF);
}

bool IsLineEnd(const std::string& text) { return text == "\r\n" || text == "\n" || text == "\r"; }

// A font's family as an office suite knows it: without the subset tag ("ABCDEF+").
std::string Family(IPD_Font* font) {
    const char* name = font ? font->GetFamilyName() : nullptr;
    std::string family = name ? name : "";
    if (family.size() > 7 && family[6] == '+' &&
        std::all_of(family.begin(), family.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        family.erase(0, 7);
    return family;
}

// Whether the font's letters are all of one width (a typewriter face whatever its name).
bool FixedPitch(IPD_Font* font) {
    if (!font) return false;
    float narrow = font->GetCharWidth('i'), wide = font->GetCharWidth('m');
    return narrow > 0 && std::abs(wide - narrow) < 0.01f * wide;
}

DocxWriter::Run FormatOf(IPD_Paragraph* paragraph, int index) {
    // A caret position gives the format of the character before it.
    DocxWriter::Run run;
    run.size = std::round(paragraph->GetFontSizeAt(index + 1) * 2) / 2;
    if (!(run.size > 0)) run.size = 11;
    run.bold = paragraph->IsBoldAt(index + 1) != 0;
    run.italic = paragraph->IsItalicAt(index + 1) != 0;
    run.color = paragraph->GetColorAt(index + 1);
    IPD_Font* font = paragraph->GetFontAt(index + 1);
    run.eastAsianFont = Family(font);
    run.font = WordFonts::LatinFace(run.eastAsianFont, FixedPitch(font));
    return run;
}

bool SameFormat(const DocxWriter::Run& a, const DocxWriter::Run& b) {
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.font == b.font &&
           a.eastAsianFont == b.eastAsianFont && a.hidden == b.hidden && a.color == b.color && a.underline == b.underline;
}

// What a font without a usable map to Unicode gives for its glyphs.
const char* const kUnmapped = "\xEF\xBF\xBD";

// A soft hyphen (U+00AD): where a line breaks at it, the word goes on on the next line.
const char* const kSoftHyphen = "\xC2\xAD";

// What stands between two lines of one paragraph: nothing after a hyphen or a soft hyphen and
// between CJK characters, else a space.
std::string Joint(const std::string& before, const std::string& after) {
    if (before.empty() || before == "-" || before == kSoftHyphen) return "";
    return IsCjk(FirstCodePoint(before)) && IsCjk(FirstCodePoint(after)) ? "" : " ";
}

bool IsLowerLetter(const std::string& character) { return character.size() == 1 && character[0] >= 'a' && character[0] <= 'z'; }

// A word a line ended in the middle of with a hyphen and that goes on in small letters on the next
// line is one word: the hyphen only broke the line ("inter-" "face" read "inter-face" in the flowing
// paragraph). A compound's own hyphen at a line's end ("well-" "known") goes with it.
void JoinBrokenWord(std::vector<DocxWriter::Run>& joined, const std::string& beforeHyphen, const std::string& hyphen,
                    const std::string& next) {
    // A soft hyphen only ever shows where it breaks a line: the word is whole again without it.
    if (hyphen == kSoftHyphen && !joined.empty()) {
        std::string& text = joined.back().text;
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, kSoftHyphen) == 0) text.resize(text.size() - 2);
        return;
    }
    if (hyphen != "-" || !IsLowerLetter(beforeHyphen) || !IsLowerLetter(next) || joined.empty()) return;
    std::string& text = joined.back().text;
    if (!text.empty() && text.back() == '-') text.pop_back();
}

// The paragraph's characters in runs of one format: its lines joined, and each line apart with
// the box of its visible characters (spaces at a line's ends would widen it over its neighbours).
struct Text {
    std::vector<DocxWriter::Run> joined;
    std::vector<WordPageLayout::Piece> lines = {{}};
    std::vector<bool> seen = {false};  // whether each line has a visible character
    WordOcr::CharacterCount count;
};

void Append(std::vector<DocxWriter::Run>& runs, const DocxWriter::Run& format, const std::string& text) {
    if (runs.empty() || !SameFormat(runs.back(), format)) runs.push_back(format);
    runs.back().text += text;
}

bool IsSpace(const std::string& character) { return character == " " || character == "\t" || character == "\xC2\xA0"; }

// Widens the line's box by the character's box on the page as shown (y downwards).
void Extend(Text& text, IPD_Paragraph* paragraph, int index, const IPD_Matrix* view) {
    PointF corners[2];
    if (paragraph->GetCharPosition(index, &corners[0], &corners[1]) != 0) return;
    WordPageLayout::Piece& line = text.lines.back();
    for (PointF& corner : corners) {
        view->TransformPoint(corner);
        bool first = !text.seen.back();
        line.left = first ? corner.x : std::min(line.left, corner.x);
        line.right = first ? corner.x : std::max(line.right, corner.x);
        line.top = first ? corner.y : std::min(line.top, corner.y);
        line.bottom = first ? corner.y : std::max(line.bottom, corner.y);
        text.seen.back() = true;
    }
}

// What of a page's text it does not show: text written without being shown (a scan's recognised
// text over its picture), and glyphs it covers after drawing them (a web page's menu under the
// sticky header printed over it). keep: such text is kept, marked hidden.
struct Hiding {
    bool keep = false;
    std::vector<FloatRect> covered;  // the covered glyphs' boxes, page space
};

// Whether the character's middle lies in a glyph the page covers.
bool Covered(IPD_Paragraph* paragraph, int index, const Hiding& hiding) {
    PointF corners[2];
    if (index < 0 || index >= paragraph->CountChars() || paragraph->GetCharPosition(index, &corners[0], &corners[1]) != 0)
        return false;
    const float x = (corners[0].x + corners[1].x) / 2, y = (corners[0].y + corners[1].y) / 2;
    return std::any_of(hiding.covered.begin(), hiding.covered.end(), [&](const FloatRect& glyph) {
        return x >= glyph.left && x <= glyph.right && y >= glyph.bottom && y <= glyph.top;
    });
}

// Whether the page does not show the character: written invisibly, or covered; a space between
// two covered characters, which has no glyph of its own, is covered with them.
bool Hidden(IPD_Paragraph* paragraph, int index, const Hiding& hiding) {
    if (paragraph->IsInvisibleAt(index + 1)) return true;
    if (hiding.covered.empty()) return false;
    if (Covered(paragraph, index, hiding)) return true;
    const char* got = paragraph->GetText(index, index);
    return got && IsSpace(got) && Covered(paragraph, index - 1, hiding) && Covered(paragraph, index + 1, hiding);
}

// Whether the character is read: text the page does not show is left out unless kept hidden, as
// readers show the page; set visibly it would lie over the picture or the figure that covers it.
bool Kept(IPD_Paragraph* paragraph, int index, const std::string& character, const Hiding& hiding) {
    return !character.empty() && (hiding.keep || !Hidden(paragraph, index, hiding));
}

// The text of each line of the paragraph as read.
std::vector<std::string> LineTexts(IPD_Paragraph* paragraph, const Hiding& hiding) {
    std::vector<std::string> lines(1);
    for (int i = 0, count = paragraph->CountChars(); i < count; ++i) {
        const char* got = paragraph->GetText(i, i);
        std::string character = got ? got : "";
        if (IsLineEnd(character)) lines.emplace_back();
        else if (Kept(paragraph, i, character, hiding)) lines.back() += character;
    }
    return lines;
}

bool AllBold(const std::vector<DocxWriter::Run>& runs) {
    return std::all_of(runs.begin(), runs.end(), [](const DocxWriter::Run& run) {
        return run.bold || run.text.find_first_not_of(" \t") == std::string::npos;
    });
}

// An entry of a contents list: a leader (dots, spaced or not, or ellipses) to a page number, in
// figures or roman numerals, at the line's end.
bool EndsAtAPageNumber(const std::vector<DocxWriter::Run>& runs) {
    std::string text;
    for (const DocxWriter::Run& run : runs) text += run.text;
    size_t leader = 0, number = 0;
    return WordPageLayout::LeaderAt(text, leader, number);
}

// A gap between two characters of a row at least this many times their size parts two cells of a
// table's row; the spaces of justified prose stay well under it.
const float kCellGap = 2;

// Where the lines of a paragraph set upright are parted into cells: for each character, whether a
// cell begins at it; for each line, whether it is parted. The page's analysis reads a table's row
// as one line with wide gaps, or as several lines side by side at one height (a row's label, then
// its figures); joined as lines of prose, the figures lost their columns, ran together and ended
// beside other rows' labels.
struct Cells {
    std::vector<bool> starts, parted;
};

Cells CellsOf(IPD_Paragraph* paragraph, const IPD_Matrix* view, bool upright, const Hiding& hiding) {
    const int count = paragraph->CountChars();
    Cells cells{std::vector<bool>(static_cast<size_t>(count), false), {false}};
    bool seen = false, lineEnded = false;
    float right = 0, top = 0, bottom = 0;  // of the row so far, on the page as shown
    for (int i = 0; i < count; ++i) {
        const char* got = paragraph->GetText(i, i);
        std::string character = got ? got : "";
        if (IsLineEnd(character)) {
            cells.parted.push_back(false);
            lineEnded = true;
            continue;
        }
        PointF corners[2];
        if (!upright || !Kept(paragraph, i, character, hiding) || IsSpace(character) ||
            paragraph->GetCharPosition(i, &corners[0], &corners[1]) != 0)
            continue;
        for (PointF& corner : corners) view->TransformPoint(corner);
        const float left = std::min(corners[0].x, corners[1].x), charRight = std::max(corners[0].x, corners[1].x);
        const float charTop = std::min(corners[0].y, corners[1].y), charBottom = std::max(corners[0].y, corners[1].y);
        const float size = paragraph->GetFontSizeAt(i + 1);
        const float shared = std::min(bottom, charBottom) - std::max(top, charTop);
        const bool sameRow = seen && shared > 0.5f * std::min(bottom - top, charBottom - charTop);
        const bool gap = sameRow && size > 0 && left - right >= kCellGap * size;
        // A line that goes on at the height of the line before it, right of it, is the row's next cell.
        const bool beside = lineEnded && sameRow && left >= right;
        if (gap || beside) {
            cells.starts[static_cast<size_t>(i)] = true;
            cells.parted.back() = true;
            if (beside && cells.parted.size() > 1) cells.parted[cells.parted.size() - 2] = true;
        }
        if (!sameRow || (lineEnded && !beside)) {
            top = charTop;
            bottom = charBottom;
            right = charRight;
        } else {
            top = std::min(top, charTop);
            bottom = std::max(bottom, charBottom);
            right = std::max(right, charRight);
        }
        seen = true;
        lineEnded = false;
    }
    return cells;
}

// The paragraph's text, cut where a line begins a paragraph of its own and into the cells of the
// lines that are a table's rows (each a piece of its own, so that the page's layout sets them at
// their places). Spaces at the end of a line are left out: in a table's row they would push the
// next cell on.
std::vector<Text> Read(IPD_Paragraph* paragraph, const IPD_Matrix* view, bool upright, const Hiding& hiding,
                       const std::vector<bool>& underlined) {
    const std::vector<std::string> lineTexts = LineTexts(paragraph, hiding);
    const Cells cells = CellsOf(paragraph, view, upright, hiding);
    auto parted = [&](size_t line) { return line < cells.parted.size() && cells.parted[line]; };
    std::vector<Text> texts(1);
    size_t lineNumber = 0;
    std::vector<DocxWriter::Run> lineBefore;  // the last line that showed something
    std::string last, beforeLast;
    std::vector<std::pair<DocxWriter::Run, std::string>> spaces;
    int count = paragraph->CountChars();
    for (int i = 0; i < count; ++i) {
        const char* got = paragraph->GetText(i, i);
        std::string character = got ? got : "";
        Text* text = &texts.back();
        if (IsLineEnd(character)) {
            if (text->seen.back()) lineBefore = text->lines.back().runs;
            text->lines.emplace_back();
            text->seen.push_back(false);
            spaces.clear();
            ++lineNumber;
            continue;
        }
        if (!Kept(paragraph, i, character, hiding)) continue;
        DocxWriter::Run format = FormatOf(paragraph, i);
        format.hidden = Hidden(paragraph, i, hiding);
        format.underline = static_cast<size_t>(i) < underlined.size() && underlined[static_cast<size_t>(i)];
        if (IsSpace(character)) {
            spaces.emplace_back(format, character);
            continue;
        }
        ++text->count.characters;
        // A glyph without Unicode says nothing in the document and, set in a stand-in face as "�",
        // takes more room than on the page: rows of them pushed a page over onto the next.
        if (character == kUnmapped) {
            ++text->count.unmapped;
            continue;
        }
        if (cells.starts[static_cast<size_t>(i)] && !text->lines.back().runs.empty()) {
            texts.emplace_back();
            text = &texts.back();
            spaces.clear();
        } else if (text->lines.back().runs.empty() && !text->joined.empty()) {
            if (parted(lineNumber) || (lineNumber > 0 && parted(lineNumber - 1)) ||
                StartsParagraph(lineBefore, format, lineNumber < lineTexts.size() ? lineTexts[lineNumber] : "")) {
                text->lines.pop_back();
                text->seen.pop_back();
                texts.emplace_back();
                text = &texts.back();
            } else {
                text->joined.back().text += Joint(last, character);
                JoinBrokenWord(text->joined, beforeLast, last, character);
            }
        }
        for (const auto& [spaceFormat, space] : spaces) {
            Append(text->joined, spaceFormat, space);
            Append(text->lines.back().runs, spaceFormat, space);
        }
        spaces.clear();
        Append(text->joined, format, character);
        Append(text->lines.back().runs, format, character);
        Extend(*text, paragraph, i, view);
        beforeLast = last;
        last = character;
    }
    return texts;
}

// The piece's lines that show something, its box around them and the distance from one line to
// the next (from the first line's top to the last one's over the lines between; one line: its
// height). Each line is a piece of its own too.
WordPageLayout::Piece Gather(Text text, int turns) {
    bool upright = turns == 0;
    WordPageLayout::Piece piece;
    std::vector<WordPageLayout::Piece> lines;
    for (size_t k = 0; k < text.lines.size(); ++k) {
        if (!text.seen[k]) continue;
        WordPageLayout::Piece& line = text.lines[k];
        line.upright = upright;
        line.turns = turns;
        line.lineHeight = line.bottom - line.top;
        piece = lines.empty() ? line : piece;
        piece.left = std::min(piece.left, line.left);
        piece.top = std::min(piece.top, line.top);
        piece.right = std::max(piece.right, line.right);
        piece.bottom = std::max(piece.bottom, line.bottom);
        lines.push_back(std::move(line));
    }
    piece.runs = std::move(text.joined);
    piece.lines = std::max<int>(1, static_cast<int>(lines.size()));
    if (lines.size() > 1) {
        piece.lineHeight = std::abs(lines.back().top - lines.front().top) / static_cast<float>(lines.size() - 1);
        piece.lineParts = std::move(lines);
    }
    return piece;
}

// The paragraph's pieces that show something; its characters are added to count.
std::vector<WordPageLayout::Piece> PiecesOf(IPD_Paragraph* paragraph, const IPD_Matrix* view, int rotation,
                                            const Hiding& hiding, const std::vector<bool>& underlined,
                                            WordOcr::CharacterCount& count) {
    std::vector<WordPageLayout::Piece> pieces;
    // Its lines turn counter-clockwise on the page, the page clockwise when shown.
    const int turns = (paragraph->GetPageOrientation() - rotation + 8) % 4;
    for (Text& text : Read(paragraph, view, turns == 0, hiding, underlined)) {
        count.characters += text.count.characters;
        count.unmapped += text.count.unmapped;
        if (std::any_of(text.seen.begin(), text.seen.end(), [](bool seen) { return seen; }))
            pieces.push_back(Gather(std::move(text), turns));
    }
    return pieces;
}

// A page's pictures beyond this many are left out (a page of thousands of tiny tiles).
const int kMostPictures = 200;

// The rectangle of page space on the page as shown.
WordPageLayout::Piece ShownRect(const FloatRect& rect, const IPD_Matrix* view) {
    const ShownPage::Box box = ShownPage::Rect(rect, view);
    WordPageLayout::Piece piece;
    piece.left = box.left;
    piece.top = box.top;
    piece.right = box.right;
    piece.bottom = box.bottom;
    return piece;
}

// The share of the whole cut off on each side (left, top, right, bottom) to show the part.
void SetCrop(DocxWriter::Picture& picture, const WordPageLayout::Piece& whole, const WordPageLayout::Piece& part) {
    float width = std::max(1e-3f, whole.right - whole.left), height = std::max(1e-3f, whole.bottom - whole.top);
    picture.crop[0] = std::max(0.0f, (part.left - whole.left) / width);
    picture.crop[1] = std::max(0.0f, (part.top - whole.top) / height);
    picture.crop[2] = std::max(0.0f, (whole.right - part.right) / width);
    picture.crop[3] = std::max(0.0f, (whole.bottom - part.bottom) / height);
}

// The pictures written as pieces on the page as shown, each cropped to the part that shows.
std::vector<WordPageLayout::Piece> ShownPictures(const std::vector<PD_PagePicture>& found, const IPD_Matrix* view,
                                                 bool drawings) {
    std::vector<WordPageLayout::Piece> pictures;
    for (const PD_PagePicture& picture : found) {
        WordPageLayout::Piece whole = ShownRect(picture.placed, view), piece = ShownRect(picture.shown, view);
        piece.picture.path = picture.path;
        piece.drawing = drawings;
        piece.order = picture.order;
        piece.over = picture.annotation;
        SetCrop(piece.picture, whole, piece);
        pictures.push_back(std::move(piece));
    }
    return pictures;
}


// A page's figures drawn with paths beyond this many are left out (the smallest).
const int kMostDrawings = 60;

// A page's text is read turned when at least this share of its characters is turned alike, in at
// least this many lines (a table; a caption set sideways beside a scan leaves the page as shown).
const float kTurnedShare = 0.6f;
const int kTurnedLines = 4;

// The quarter turns clockwise that set most of the analysed page's visible text upright as shown;
// 0 when most of it is upright already or turned no one way. A scan's hidden text (left out) turns
// nothing: the scan is shown as its page shows it.
int TurnOfText(IPD_LogicalStructAnalyser* analyser, int rotation) {
    size_t characters[4] = {0, 0, 0, 0}, all = 0;
    int lines[4] = {0, 0, 0, 0};
    for (int i = 0, count = analyser->CountParagraphs(); i < count; ++i) {
        IPD_Paragraph* paragraph = analyser->GetParagraph(i);
        if (!paragraph) continue;
        const int turns = (paragraph->GetPageOrientation() - rotation + 8) % 4;
        for (const std::string& line : LineTexts(paragraph, Hiding{})) {
            characters[turns] += line.size();
            all += line.size();
            lines[turns] += line.empty() ? 0 : 1;
        }
    }
    for (int turns = 1; turns < 4; ++turns)
        if (characters[turns] > kTurnedShare * static_cast<float>(all) && lines[turns] >= kTurnedLines) return turns;
    return 0;
}

// The page's figures drawn with paths (charts, boxes, bars, rules) as pictures of their areas and
// its pictures, written into folder, as pieces on the page as shown, in the order the page paints
// them: a picture on a figure stays in front of it, a chart's bars in front of its background
// picture. The figures lie behind the text at their places (a rule under each heading set in the
// flow pushed a page onto a second one).
std::vector<WordPageLayout::Piece> Pictures(IPD_Page* page, const IPD_Matrix* view, int turns, const std::string& stem,
                                            bool figuresAsDrawings) {
    std::vector<PD_PagePicture> drawings, pictures;
    PDSDK_SavePageDrawings(page, stem + "drawing", kMostDrawings, drawings, turns, figuresAsDrawings);
    PDSDK_SavePagePictures(page, stem, kMostPictures, pictures, turns);
    std::vector<WordPageLayout::Piece> pieces = ShownPictures(drawings, view, true), shown = ShownPictures(pictures, view, false);
    pieces.insert(pieces.end(), std::make_move_iterator(shown.begin()), std::make_move_iterator(shown.end()));
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const WordPageLayout::Piece& a, const WordPageLayout::Piece& b) { return a.order < b.order; });
    return pieces;
}

// The lines the page's filled-in form fields show, as text pieces on the page as shown: their
// values live in the fields' appearances, not in the page's text.
std::vector<WordPageLayout::Piece> FieldLines(IPD_Page* page, const IPD_Matrix* view) {
    std::vector<PD_ShownLine> lines;
    PDSDK_PageFieldTexts(page, lines);
    std::vector<WordPageLayout::Piece> pieces;
    for (const PD_ShownLine& line : lines) {
        WordPageLayout::Piece piece = ShownRect(line.box, view);
        piece.lineHeight = piece.bottom - piece.top;
        DocxWriter::Run run;
        run.size = line.size > 0 ? std::round(line.size * 2) / 2 : 11;
        run.font = WordFonts::LatinFace("Helvetica", false);
        run.text = line.text;
        piece.runs.push_back(run);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}


// The last UTF-8 character of text[0, end), and where it starts.
std::string LastCharacter(const std::string& text, size_t end, size_t& start) {
    start = end;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) --start;
    return text.substr(start, end - start);
}

std::string FirstCharacter(const std::string& text) {
    size_t end = text.empty() ? 0 : 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return text.substr(0, end);
}

// A figure at most this high (points) and at least this many times as wide as high is a rule.
const float kRuleHeight = 2.5f;
const float kRuleShape = 4;

bool IsRule(const WordPageLayout::Piece& piece) {
    const float width = piece.right - piece.left, height = piece.bottom - piece.top;
    return piece.drawing && !piece.over && height <= kRuleHeight && width >= kRuleShape * std::max(height, 0.1f);
}

// A character of the page's text on the page as shown, for finding the rules under it.
struct Glyph {
    size_t paragraph = 0, index = 0;
    float left = 0, right = 0, bottom = 0, size = 0;
    bool space = false;
};

std::vector<Glyph> UprightGlyphs(IPD_LogicalStructAnalyser* analyser, const IPD_Matrix* view, int rotation,
                                 const Hiding& hiding) {
    std::vector<Glyph> glyphs;
    for (int p = 0, paragraphs = analyser->CountParagraphs(); p < paragraphs; ++p) {
        IPD_Paragraph* paragraph = analyser->GetParagraph(p);
        if (!paragraph || (paragraph->GetPageOrientation() - rotation + 8) % 4 != 0) continue;
        for (int i = 0, count = paragraph->CountChars(); i < count; ++i) {
            const char* got = paragraph->GetText(i, i);
            const std::string character = got ? got : "";
            PointF corners[2];
            if (IsLineEnd(character) || !Kept(paragraph, i, character, hiding) ||
                paragraph->GetCharPosition(i, &corners[0], &corners[1]) != 0)
                continue;
            for (PointF& corner : corners) view->TransformPoint(corner);
            glyphs.push_back({static_cast<size_t>(p), static_cast<size_t>(i), std::min(corners[0].x, corners[1].x),
                              std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y),
                              paragraph->GetFontSizeAt(i + 1), IsSpace(character)});
        }
    }
    return glyphs;
}

// Whether the rule lies where an underline of the glyph lies: across its middle, from a little above
// the bottom of its box (its baseline) to a fraction of its size below.
bool Under(const WordPageLayout::Piece& rule, const Glyph& glyph) {
    const float middle = (glyph.left + glyph.right) / 2, ruleY = (rule.top + rule.bottom) / 2;
    return glyph.size > 0 && middle >= rule.left && middle <= rule.right && ruleY >= glyph.bottom - 0.35f * glyph.size &&
           ruleY <= glyph.bottom + 0.25f * glyph.size;
}

// How far (a share of the text's size) a rule may reach beyond the run it underlines.
const float kUnderlineReach = 0.6f;

// The glyphs the rule underlines: those it lies under, when it reaches no further than they do
// (a rule under a heading across the column, a table's rule, stays a figure).
std::vector<size_t> Underlined(const WordPageLayout::Piece& rule, const std::vector<Glyph>& glyphs) {
    std::vector<size_t> under;
    float left = 0, right = 0, size = 0;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        if (!Under(rule, glyphs[k])) continue;
        under.push_back(k);
        if (glyphs[k].space) continue;
        left = size > 0 ? std::min(left, glyphs[k].left) : glyphs[k].left;
        right = size > 0 ? std::max(right, glyphs[k].right) : glyphs[k].right;
        size = std::max(size, glyphs[k].size);
    }
    const float reach = kUnderlineReach * size;
    if (size <= 0 || rule.left < left - reach || rule.right > right + reach) under.clear();
    return under;
}

// The thin rules the page draws under runs of its upright text (a link's underline) become those
// runs' underlines and leave the figures: drawn at their places, they stayed there while the words
// above them moved with the document's own line breaks, and lay under other words or struck them
// through. For each paragraph, which of its characters are underlined.
std::vector<std::vector<bool>> TakeUnderlines(IPD_LogicalStructAnalyser* analyser, const IPD_Matrix* view, int rotation,
                                              const Hiding& hiding, std::vector<WordPageLayout::Piece>& figures) {
    std::vector<std::vector<bool>> underlined(static_cast<size_t>(std::max(0, analyser->CountParagraphs())));
    if (std::none_of(figures.begin(), figures.end(), IsRule)) return underlined;
    const std::vector<Glyph> glyphs = UprightGlyphs(analyser, view, rotation, hiding);
    auto taken = std::remove_if(figures.begin(), figures.end(), [&](const WordPageLayout::Piece& figure) {
        if (!IsRule(figure)) return false;
        const std::vector<size_t> under = Underlined(figure, glyphs);
        for (size_t k : under) {
            std::vector<bool>& marks = underlined[glyphs[k].paragraph];
            if (marks.size() <= glyphs[k].index) marks.resize(glyphs[k].index + 1, false);
            marks[glyphs[k].index] = true;
        }
        return !under.empty();
    });
    figures.erase(taken, figures.end());
    return underlined;
}

} // namespace

bool StartsListItem(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    auto spaceAt = [&](size_t at) { return at < line.size() && (line[at] == ' ' || line[at] == '\t'); };
    // A bullet marks an item whether or not a space follows it; a dash or a star only with one.
    static const char* const kBullets[] = {"\xE2\x80\xA2", "\xE2\x97\xA6", "\xE2\x96\xAA", "\xE2\x96\xA0", "\xE2\x97\x8F",
                                           "\xE2\x97\x8B", "\xE2\x80\xA3", "\xE2\x81\x83", "\xC2\xB7"};
    static const char* const kDashes[] = {"\xE2\x80\x93", "\xE2\x80\x94", "-", "*"};
    for (const char* bullet : kBullets)
        if (line.compare(start, std::strlen(bullet), bullet) == 0) return true;
    for (const char* dash : kDashes)
        if (line.compare(start, std::strlen(dash), dash) == 0 && spaceAt(start + std::strlen(dash))) return true;
    size_t at = start + (line[start] == '(' ? 1 : 0), digits = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && digits < 3) ++at, ++digits;
    if (digits == 0 && at < line.size() && std::isalpha(static_cast<unsigned char>(line[at]))) ++at, digits = 1;
    return digits > 0 && at < line.size() && (line[at] == '.' || line[at] == ')') && spaceAt(at + 1);
}

bool StartsParagraph(const std::vector<DocxWriter::Run>& before, const DocxWriter::Run& format, const std::string& line) {
    if (before.empty()) return false;
    const float kLarger = 1;
    return StartsListItem(line) || (AllBold(before) && !format.bold) || before.back().size >= format.size + kLarger ||
           format.size >= before.back().size + kLarger || EndsAtAPageNumber(before);
}

void AppendLine(std::vector<DocxWriter::Run>& joined, const std::vector<DocxWriter::Run>& line) {
    if (line.empty()) return;
    if (!joined.empty() && !joined.back().text.empty()) {
        const std::string& text = joined.back().text;
        size_t lastAt = 0, beforeAt = 0;
        std::string last = LastCharacter(text, text.size(), lastAt);
        std::string beforeLast = LastCharacter(text, lastAt, beforeAt);
        std::string next = FirstCharacter(line.front().text);
        joined.back().text += Joint(last, next);
        JoinBrokenWord(joined, beforeLast, last, next);
    }
    for (const DocxWriter::Run& run : line) {
        DocxWriter::Run format = run;
        format.text.clear();
        Append(joined, format, run.text);
    }
}

void PlaceAmongText(std::vector<WordPageLayout::Piece>& pieces, std::vector<WordPageLayout::Piece> pictures) {
    for (WordPageLayout::Piece& picture : pictures) {
        auto below = [&](const WordPageLayout::Piece& piece) { return piece.top >= picture.top; };
        auto at = std::find_if(pieces.begin(), pieces.end(), [&](const WordPageLayout::Piece& piece) {
            return below(piece) && piece.left < picture.right && piece.right > picture.left;
        });
        if (at == pieces.end()) at = std::find_if(pieces.begin(), pieces.end(), below);
        pieces.insert(at, std::move(picture));
    }
}

EngineRef<IPD_Document> OpenDocument(const std::string& input, std::string& error) {
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document) {
        error = "the PDF engine could not start";
        return document;
    }
    const int status = document->Load(input.c_str(), 0);
    if (status == PD_LOAD_OK) return document;
    error = status == PD_LOAD_PASSWORD ? "the PDF is protected by a password" : "the file is no readable PDF";
    return EngineRef<IPD_Document>();
}

PageRead ReadPage(IPD_Page* page, int index, const std::string& folder, bool keepHidden, bool uprightText,
                  bool figuresAsDrawings) {
    PageRead read;
    EngineRef<IPD_LogicalStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    const bool analysed = page && analyser && analyser->Analyse(page) == 0;
    const int turns = analysed && uprightText ? TurnOfText(analyser.get(), page->GetRotation()) : 0;
    EngineRef<IPD_Matrix> view = page ? ShownPage::View(page, read.width, read.height, turns) : nullptr;
    read.turns = view ? turns : 0;
    if (view)
        read.pictures = Pictures(page, view.get(), turns, folder + "/page" + std::to_string(index + 1) + "-", figuresAsDrawings);
    if (view && analysed) {
        Hiding hiding{keepHidden, {}};
        PDSDK_GetCoveredGlyphs(page, hiding.covered);
        const int rotation = page->GetRotation() + turns;
        // Underlines are taken from figures written as pictures (Word); a browser's drawings stay as they are.
        const std::vector<std::vector<bool>> underlined =
            figuresAsDrawings ? std::vector<std::vector<bool>>(static_cast<size_t>(std::max(0, analyser->CountParagraphs())))
                              : TakeUnderlines(analyser.get(), view.get(), rotation, hiding, read.pictures);
        int count = analyser->CountParagraphs();
        for (int i = 0; i < count; ++i) {
            IPD_Paragraph* paragraph = analyser->GetParagraph(i);
            if (!paragraph) continue;
            for (WordPageLayout::Piece& piece :
                 PiecesOf(paragraph, view.get(), rotation, hiding, underlined[static_cast<size_t>(i)], read.count))
                read.text.push_back(std::move(piece));
        }
    }
    if (view) read.fields = FieldLines(page, view.get());
    return read;
}

} // namespace PdfPageReading
