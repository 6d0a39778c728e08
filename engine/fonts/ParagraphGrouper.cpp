#include "engine/fonts/ParagraphGrouper.h"

#include <algorithm>
#include <cmath>

namespace orvend::engine {
namespace {

bool Upright(const TextLine& line)
{
    return std::fabs(line.direction.x - 1) <= 0.001f;
}

}  // namespace

bool OnSameLine(const TextLine& a, const TextLine& b)
{
    if (!Upright(a) || !Upright(b))
        return false;
    const float height = std::max(a.box.Height(), b.box.Height());
    const float tolerance = height * 0.2f;
    return std::fabs(a.box.bottom - b.box.bottom) < tolerance && std::fabs(a.box.top - b.box.top) < tolerance &&
        b.box.left >= a.box.right - tolerance && b.box.left - a.box.right < height * 4;
}

namespace {

bool Continues(const TextLine& a, const TextLine& b)
{
    // MuPDF ends a line at a wide gap, such as the space after a sentence in justified text.
    if (OnSameLine(a, b))
        return true;
    if (a.direction.x * b.direction.x + a.direction.y * b.direction.y < 0.999f)
        return false;
    // Only upright text is judged by its geometry; other directions keep MuPDF's blocks.
    if (!Upright(a))
        return true;
    const float ha = a.box.Height(), hb = b.box.Height();
    if (ha <= 0 || hb <= 0)
        return true;
    if (std::max(ha, hb) / std::min(ha, hb) > 1.3f)
        return false;
    const float tolerance = std::min(ha, hb) * 0.5f;
    if (b.box.left > a.box.right + tolerance || b.box.right < a.box.left - tolerance)
        return false;
    const float gap = a.box.bottom - b.box.bottom;
    const float height = std::max(ha, hb);
    return gap >= height * 0.5f && gap <= height * 2.0f;
}

// A line that starts a paragraph inside a block: indented from the block's left edge after a line
// that ended short, which sits at that edge itself or is a one-line paragraph indented alike
// (aLeft: where the line of a begins, which MuPDF may have cut at a wide gap).
bool StartsIndentedParagraph(const TextLine& a, float aLeft, const TextLine& b, const FloatRect& block)
{
    if (!Upright(a) || !Upright(b) || OnSameLine(a, b))
        return false;
    const float height = std::max(a.box.Height(), b.box.Height());
    const float tolerance = height * 0.25f;
    const bool indented = b.box.left > block.left + height * 0.5f;
    const bool endedShort = a.box.right < block.right - height * 0.5f;
    const bool aAtEdge = std::fabs(aLeft - block.left) < tolerance;
    const bool aIndentedAlike = std::fabs(aLeft - b.box.left) < tolerance;
    return indented && endedShort && (aAtEdge || aIndentedAlike);
}

FloatRect LinesBox(const TextLayout& layout, int first, int last)
{
    FloatRect box = layout.lines[static_cast<size_t>(first)].box;
    for (int l = first + 1; l <= last; ++l)
        box = UniteRects(box, layout.lines[static_cast<size_t>(l)].box);
    return box;
}

// Whether the first line of a block runs on from the last line of the paragraph before it: some
// documents (CJK pages among them) make every line a block of its own. The line before must
// have been full, both must start at the same left edge, and the lines must follow at the
// distance the paragraph's lines keep.
bool RunsOnAcrossBlocks(const TextLayout& layout, const std::pair<int, int>& paragraph, int line, int blockLast)
{
    const TextLine& a = layout.lines[static_cast<size_t>(paragraph.second)];
    const TextLine& b = layout.lines[static_cast<size_t>(line)];
    if (paragraph.second + 1 != line || !Upright(a) || !Upright(b) || !Continues(a, b))
        return false;
    const float height = std::max(a.box.Height(), b.box.Height());
    const FloatRect right = UniteRects(LinesBox(layout, paragraph.first, paragraph.second),
                                       LinesBox(layout, line, blockLast));
    if (std::fabs(a.box.left - b.box.left) > height * 0.25f || a.box.right < right.right - height)
        return false;
    if (paragraph.second > paragraph.first) {
        const TextLine& before = layout.lines[static_cast<size_t>(paragraph.second - 1)];
        const float distance = before.box.bottom - a.box.bottom;
        if (std::fabs((a.box.bottom - b.box.bottom) - distance) > height * 0.2f)
            return false;
    }
    return true;
}

}  // namespace

std::vector<std::pair<int, int>> GroupLinesIntoParagraphs(const TextLayout& layout)
{
    std::vector<std::pair<int, int>> groups;
    for (const TextBlock& block : layout.blocks) {
        const FloatRect blockBox = LinesBox(layout, block.firstLine, block.lastLine);
        int first = block.firstLine;
        if (!groups.empty() && RunsOnAcrossBlocks(layout, groups.back(), first, block.lastLine)) {
            first = groups.back().first;
            groups.pop_back();
        }
        float lineLeft = layout.lines[static_cast<size_t>(block.firstLine)].box.left;
        for (int line = block.firstLine + 1; line <= block.lastLine; ++line) {
            const TextLine& a = layout.lines[static_cast<size_t>(line - 1)];
            const TextLine& b = layout.lines[static_cast<size_t>(line)];
            if (!Continues(a, b) || StartsIndentedParagraph(a, lineLeft, b, blockBox)) {
                groups.emplace_back(first, line - 1);
                first = line;
            }
            if (!OnSameLine(a, b))
                lineLeft = b.box.left;
        }
        groups.emplace_back(first, block.lastLine);
    }
    return groups;
}

}  // namespace orvend::engine
