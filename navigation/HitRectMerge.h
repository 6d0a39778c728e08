#pragma once
// The rectangle a search hit is shown by. A hit has one rectangle per line it touches; the page
// view scrolls to the part on its first line only, so a hit that wraps is not scrolled to as a
// box spanning both lines. The search-and-replace panel, the result list and the advanced search
// all use this rule.
#include <QList>

#include "engine/EngineTypes.h"

struct HitRects {
    FloatRect merged;  // the rectangle to scroll to; zero width when the hit has none
    FloatRect first;  // the hit's first and last rectangle, as the engine gave them
    FloatRect last;
};

namespace HitRectMerge {

// The first rectangle starts the merge; each further one becomes the last rectangle and ends the
// merge when it lies half a line below the merged rectangle or starts left of its right edge
// (the hit went on on a new line); otherwise the merged rectangle grows to cover it.
HitRects Merge(const QList<FloatRect>& rects);

}  // namespace HitRectMerge
