/*
 * Looks styles up by equality before adding them, and finds a segment by counting hard breaks.
 */
#include "engine/fonts/RichText.h"

#include <algorithm>

namespace orvend::engine {

int ParagraphState::Intern(const TextStyle& style)
{
    const auto it = std::find(styles.begin(), styles.end(), style);
    if (it != styles.end())
        return static_cast<int>(it - styles.begin());
    styles.push_back(style);
    return static_cast<int>(styles.size()) - 1;
}

int ParagraphState::SegmentOf(int position) const
{
    const int end = std::clamp(position, 0, Count());
    int segment = 0;
    for (int i = 0; i < end; ++i) {
        // A break belongs to the segment it ends: in "a\nb" position 1 gives 0, position 2 gives
        // 1.
        if (chars[static_cast<size_t>(i)].hardBreak)
            ++segment;
    }
    return segment;
}

}  // namespace orvend::engine
