#include "engine/ParagraphImpl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/UnicodeText.h"

namespace orvend::engine {
namespace {

float Dot(const PointF& a, const PointF& b)
{
    return a.x * b.x + a.y * b.y;
}

PointF Centre(const FloatRect& r)
{
    return PointF{(r.left + r.right) / 2, (r.bottom + r.top) / 2};
}

bool IsFinite(const PointF& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

ParagraphImpl::ParagraphImpl(std::shared_ptr<const TextLayout> layout, int block)
    : m_layout(std::move(layout)),
      m_block(&m_layout->blocks[block]),
      m_first(m_layout->FirstCharOfBlock(block)),
      m_last(m_layout->LastCharOfBlock(block))
{
}

bool ParagraphImpl::Contains(const PointF& p) const
{
    const FloatRect& box = m_block->box;
    return p.x >= box.left && p.x <= box.right && p.y >= box.bottom && p.y <= box.top;
}

void ParagraphImpl::GetQuad(float quad[8])
{
    if (!quad)
        return;
    const FloatRect& box = m_block->box;
    const float corners[8] = {box.left, box.bottom, box.right, box.bottom, box.right, box.top, box.left, box.top};
    std::copy(std::begin(corners), std::end(corners), quad);
}

int ParagraphImpl::GetOrientation()
{
    const PointF& dir = m_layout->lines[m_block->firstLine].direction;
    const double quarters = std::atan2(dir.y, dir.x) / (M_PI / 2);
    return ((static_cast<int>(std::lround(quarters)) % 4) + 4) % 4;
}

int ParagraphImpl::CountChars()
{
    return m_last - m_first + 1;
}

int ParagraphImpl::CountLines()
{
    return m_block->lastLine - m_block->firstLine + 1;
}

int ParagraphImpl::GetFirstCharIndex()
{
    return m_first;
}

bool ParagraphImpl::IsPosition(int position) const
{
    return position >= 0 && position <= m_last - m_first;
}

int ParagraphImpl::CodeAt(int position) const
{
    return m_layout->chars[m_first + position].code;
}

const char* ParagraphImpl::GetText(int from, int to)
{
    if (!IsPosition(from) || !IsPosition(to))
        return nullptr;
    if (from > to)
        std::swap(from, to);
    m_text = m_layout->Text(m_first + from, m_first + to);
    return m_text.c_str();
}

const TextLine* ParagraphImpl::NearestLine(const PointF& point) const
{
    const TextLine* nearest = nullptr;
    float best = FLT_MAX;
    for (int i = m_block->firstLine; i <= m_block->lastLine; ++i) {
        const TextLine& line = m_layout->lines[i];
        const float distance = std::hypot(AxisDistance(point.x, line.box.left, line.box.right),
                                          AxisDistance(point.y, line.box.bottom, line.box.top));
        if (distance < best) {
            best = distance;
            nearest = &line;
        }
    }
    return nearest;
}

int ParagraphImpl::GetCharIndexAtPoint(const PointF* point)
{
    if (!point || !IsFinite(*point))
        return -1;
    const TextLine* line = NearestLine(*point);
    if (!line)
        return -1;
    const int index = m_layout->CharAtPoint(*point, FLT_MAX, FLT_MAX, line->first, line->last);
    return index < 0 ? -1 : index - m_first;
}

int ParagraphImpl::IndexAtPoint(const PointF* point)
{
    return GetCharIndexAtPoint(point);
}

int ParagraphImpl::PositionAtPoint(const PointF* point)
{
    if (!point || !IsFinite(*point))
        return -1;
    const TextLine* line = NearestLine(*point);
    if (!line)
        return -1;
    // Along the baseline, whatever way the line runs on the page.
    const float along = Dot(*point, line->direction);
    for (int i = line->first; i <= line->last; ++i) {
        if (along < Dot(Centre(m_layout->chars[i].box), line->direction))
            return i - m_first;
    }
    return line->last + 1 - m_first;
}

int ParagraphImpl::GetCharPosition(int position, PointF* upperLeft, PointF* lowerRight)
{
    if (!IsPosition(position))
        return PD_ERROR;
    const FloatRect& box = m_layout->chars[m_first + position].box;
    if (upperLeft)
        *upperLeft = PointF{box.left, box.top};
    if (lowerRight)
        *lowerRight = PointF{box.right, box.bottom};
    return PD_OK;
}

int ParagraphImpl::GetParagraphRange(int position, int* first, int* last)
{
    if (!first || !last || !IsPosition(position))
        return 0;
    const int lineCount = CountLines();
    const int lo = std::clamp(*first, 0, lineCount - 1);
    const int hi = std::clamp(*last, 0, lineCount - 1);
    if (lo > hi)
        return 0;
    const int from = m_layout->lines[m_block->firstLine + lo].first - m_first;
    const int to = m_layout->lines[m_block->firstLine + hi].last - m_first;
    if (position < from || position > to)
        return 0;
    *first = from;
    *last = to;
    return 1;
}

int ParagraphImpl::SentenceEndAfter(int position) const
{
    const int count = m_last - m_first + 1;
    int end = position;
    while (end + 1 < count && IsSentenceTerminator(CodeAt(end + 1)))
        ++end;
    while (end + 1 < count && IsSentenceCloser(CodeAt(end + 1)))
        ++end;
    // A full stop inside "3.14" or "example.com" ends nothing; the full-width marks need no
    // following space.
    const bool atEnd = end + 1 >= count;
    if (atEnd || IsFullWidthTerminator(CodeAt(end)) || IsWhitespace(CodeAt(end + 1)))
        return end;
    return IsFullWidthTerminator(CodeAt(position)) ? end : -1;
}

std::vector<std::pair<int, int>> ParagraphImpl::Sentences() const
{
    std::vector<std::pair<int, int>> sentences;
    const int count = m_last - m_first + 1;
    int start = 0;
    while (start < count) {
        int end = -1;
        for (int i = start; i < count && end < 0; ++i) {
            if (IsSentenceTerminator(CodeAt(i)))
                end = SentenceEndAfter(i);
        }
        if (end < 0)
            end = count - 1;
        int trimmed = end;
        while (trimmed > start && IsWhitespace(CodeAt(trimmed)))
            --trimmed;
        sentences.emplace_back(start, trimmed);
        start = end + 1;
        while (start < count && IsWhitespace(CodeAt(start)))
            ++start;
    }
    return sentences;
}

int ParagraphImpl::GetSentenceRange(int position, int* first, int* last)
{
    if (!first || !last || !IsPosition(position))
        return 0;
    const std::vector<std::pair<int, int>> sentences = Sentences();
    // White space after a sentence belongs to it.
    auto sentence = sentences.begin();
    for (auto it = sentences.begin(); it != sentences.end() && it->first <= position; ++it)
        sentence = it;
    if (sentence == sentences.end())
        return 0;
    *first = sentence->first;
    *last = sentence->second;
    return 1;
}

}  // namespace orvend::engine
