#include "engine/fonts/ParagraphGrouper.h"

#include <algorithm>
#include <cmath>

namespace orvend::engine {
namespace {

bool Continues(const TextLine& a, const TextLine& b)
{
    if (a.direction.x * b.direction.x + a.direction.y * b.direction.y < 0.999f)
        return false;
    // Only upright text is judged by its geometry; other directions keep MuPDF's blocks.
    if (std::fabs(a.direction.x - 1) > 0.001f)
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

}  // namespace

std::vector<std::pair<int, int>> GroupLinesIntoParagraphs(const TextLayout& layout)
{
    std::vector<std::pair<int, int>> groups;
    for (const TextBlock& block : layout.blocks) {
        int first = block.firstLine;
        for (int line = block.firstLine + 1; line <= block.lastLine; ++line) {
            if (!Continues(layout.lines[static_cast<size_t>(line - 1)], layout.lines[static_cast<size_t>(line)])) {
                groups.emplace_back(first, line - 1);
                first = line;
            }
        }
        groups.emplace_back(first, block.lastLine);
    }
    return groups;
}

}  // namespace orvend::engine
