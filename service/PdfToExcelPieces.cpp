#include "service/PdfToExcelPieces.h"

#include "service/PdfToExcel.h"

#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_TextPage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Two characters on one line further apart than this share of the line's height stand in
// different cells: a word space is about a quarter of it, a column gap a whole one or more.
const float kCellGap = 0.45f;
// Closer than this they belong to one word; between the two a space is written.
const float kWordGap = 0.15f;
// Lines closer to the upright frame's y axis than to its x axis are set sideways (cos 45°).
const float kSideways = 0.7071f;
// Two characters' lines with directions this close (cosine) run the same way.
const float kSameDirection = 0.99f;

bool IsBlankCharacter(const std::string& text)
{
    return text == " " || text == "\t" || text == "\xC2\xA0";
}

void Unite(TableLayout::Piece& piece, const TableLayout::Piece& box) {
    piece.left = std::min(piece.left, box.left);
    piece.right = std::max(piece.right, box.right);
    piece.top = std::min(piece.top, box.top);
    piece.bottom = std::max(piece.bottom, box.bottom);
}

float Height(const TableLayout::Piece& box) { return box.bottom - box.top; }

// A word that reads as a number, or digits alone (a code with leading zeros, a time "0815").
bool IsFigure(const std::string& word) {
    double value = 0;
    std::string format;
    const bool digits = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits || PdfToExcel::ReadNumber(word, &value, &format);
}

} // namespace

void PdfToExcelPieces::AddPage(IPD_Page* page) {
    if (IPD_TextPage* text = page->GetTextPage()) {
        text->Load();
        ChooseUpright(text, page->GetRotation());
        AddText(text);
        text->Release();
    }
    AddRules(page);
}

// The quarter turn in which most characters read left to right; on a tie, the one the page's
// /Rotate shows upright.
void PdfToExcelPieces::ChooseUpright(IPD_TextPage* text, int rotation) {
    const std::array<Frame, 4> quarters{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    const size_t shown = static_cast<size_t>((4 - rotation % 4) % 4);
    std::array<int, 4> count{};
    int chars = text->CountChars();
    for (int i = 0; i < chars; ++i) {
        Frame d = DirectionOf(text, i);
        long quarter = std::lround(std::atan2(d.y, d.x) / (M_PI / 2));
        ++count[static_cast<size_t>((quarter % 4 + 4) % 4)];
    }
    size_t best = shown;
    for (size_t q = 0; q < quarters.size(); ++q)
        if (count[q] > count[best]) best = q;
    m_upright = quarters[best];
}

void PdfToExcelPieces::AddText(IPD_TextPage* text) {
    int count = text->CountChars();
    for (int i = 0; i < count; ++i) {
        const char* got = text->GetText(i, 1);
        std::string character = got ? got : "";
        if (character.empty() || character == "\r\n" || character == "\n") {
            Flush();
            continue;
        }
        if (IsBlankCharacter(character)) {
            m_spaced = m_open;
            continue;
        }
        PointF upperLeft, lowerRight;
        if (text->GetCharBox(i, &upperLeft, &lowerRight) != 0) continue;
        AddChar(Char{character, FloatRect{upperLeft.x, lowerRight.y, lowerRight.x, upperLeft.y}, DirectionOf(text, i)});
    }
    Flush();
}

// Gaps are measured along the character's own line: a gap wider than a column's ends the piece,
// as does a character of another line or direction.
void PdfToExcelPieces::AddChar(const Char& ch) {
    TableLayout::Piece along = BoxIn(ch.box, ch.direction);
    if (m_open) {
        float height = std::max(1.0f, Height(along)), lineHeight = std::max(height, Height(m_alongLine));
        float gap = along.left - m_alongLine.right;
        bool sameWay = ch.direction.x * m_lineDirection.x + ch.direction.y * m_lineDirection.y > kSameDirection;
        bool sameLine = std::min(along.bottom, m_alongLine.bottom) - std::max(along.top, m_alongLine.top) >=
                        0.5f * std::min(height, Height(m_alongLine));
        if (!sameWay || !sameLine || gap > kCellGap * lineHeight || gap < -lineHeight) Flush();
        else if (m_spaced || gap > kWordGap * lineHeight) {
            m_piece.text += ' ';
            m_words.emplace_back();
        }
    }
    TableLayout::Piece upright = BoxIn(ch.box, m_upright);
    if (!m_open) {
        m_alongLine = along;
        m_piece = upright;
        m_piece.sideways = std::fabs(ch.direction.x * m_upright.x + ch.direction.y * m_upright.y) < kSideways;
        m_lineDirection = ch.direction;
        m_open = true;
    }
    m_spaced = false;
    m_piece.text += ch.text;
    Unite(m_alongLine, along);
    Unite(m_piece, upright);
    if (m_words.empty()) m_words.emplace_back();
    TableLayout::Piece& word = m_words.back();
    if (word.text.empty()) word = upright;
    else Unite(word, upright);
    word.text += ch.text;
}

// Whether every word of the piece is a figure. Figures of neighbouring columns set a word's space
// apart (a rate and its amount, "7% 12.50") read as one line, and neighbouring pieces that are
// figures nearly touch ("2005" and "2006" over their columns): each is a cell of its own. Groups
// of three digits after a figure are a number's thousands set apart ("1 234 567"): no figure.
bool PdfToExcelPieces::AllFigures() const {
    if (m_words.empty() || m_piece.sideways) return false;
    for (size_t i = 0; i < m_words.size(); ++i) {
        const std::string& text = m_words[i].text;
        const bool group = text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (text.empty() || (i > 0 && group) || !IsFigure(text)) return false;
    }
    return true;
}

void PdfToExcelPieces::Flush() {
    if (m_open && AllFigures()) {
        for (TableLayout::Piece word : m_words) {
            word.figure = true;
            m_layout.AddPiece(word);
        }
    } else if (m_open) {
        if (m_words.size() >= 2)
            for (const TableLayout::Piece& word : m_words) m_piece.words.push_back(TableLayout::Word{word.left, word.right, word.text, IsFigure(word.text)});
        m_layout.AddPiece(m_piece);
    }
    m_piece = TableLayout::Piece();
    m_words.clear();
    m_open = m_spaced = false;
}

// Thin painted paths are the table's ruling lines.
void PdfToExcelPieces::AddRules(IPD_Page* page) {
    int count = page->CountObjects();
    for (int i = 0; i < count; ++i) {
        IPD_PageObject* object = page->GetObject(i);
        FloatRect bounds;
        if (!object || !object->IsPath() || object->GetBounds(&bounds) != 0) continue;
        TableLayout::Piece box = BoxIn(bounds, m_upright);
        m_layout.AddRule(TableLayout::Rule{box.left, box.top, box.right, box.bottom});
    }
}

PdfToExcelPieces::Frame PdfToExcelPieces::DirectionOf(IPD_TextPage* text, int index) {
    PointF direction{1, 0};
    text->GetCharDirection(index, &direction);
    // Page space has y upwards; the layout reads downwards.
    return Frame{direction.x, -direction.y};
}

TableLayout::Piece PdfToExcelPieces::BoxIn(const FloatRect& box, Frame frame) {
    TableLayout::Piece out;
    bool first = true;
    for (float x : {box.left, box.right}) {
        for (float y : {-box.top, -box.bottom}) {
            float along = frame.x * x + frame.y * y, across = -frame.y * x + frame.x * y;
            out.left = first ? along : std::min(out.left, along);
            out.right = first ? along : std::max(out.right, along);
            out.top = first ? across : std::min(out.top, across);
            out.bottom = first ? across : std::max(out.bottom, across);
            first = false;
        }
    }
    return out;
}
