/*
 * Reduces the rectangles of one search hit to the part on its first line, in a single pass that
 * stops growing the box at the first break but keeps recording the last rectangle.
 */
#include "navigation/HitRectMerge.h"

#include <algorithm>

namespace HitRectMerge {

HitRects Merge(const QList<FloatRect>& rects)
{
    HitRects hit;
    if (rects.isEmpty())
        return hit;
    hit.merged = hit.first = hit.last = rects.first();
    bool merging = true;
    for (qsizetype i = 1; i < rects.size(); ++i) {
        const FloatRect& r = rects[i];
        hit.last = r;
        if (!merging)
            continue;
        // Page space has y growing upwards: "below" is a smaller y.
        if (hit.merged.bottom > r.top + r.Height() / 2 || hit.merged.right > r.left) {
            // A box from x 10 to 80 ends here when the next rectangle starts at 10.
            merging = false;
            continue;
        }
        hit.merged.left = std::min(hit.merged.left, r.left);
        hit.merged.bottom = std::min(hit.merged.bottom, r.bottom);
        hit.merged.right = std::max(hit.merged.right, r.right);
        hit.merged.top = std::max(hit.merged.top, r.top);
    }
    return hit;
}

}  // namespace HitRectMerge
