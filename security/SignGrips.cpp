#include "security/SignGrips.h"

#include <cmath>

#include "editing/ObjectGrips.h"

namespace SignGrips {
namespace {

int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// Edges as numbers: right and bottom exclusive.
struct Edges {
    int left, top, right, bottom;
    QRect ToRect() const
    {
        return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                     QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    }
};

}  // namespace

QRect Move(const QRect& r, const QPoint& press, const QPoint& point)
{
    return r.translated(point - press);
}

QRect Resize(const QRect& r, int part, const QPoint& p, bool keepRatio)
{
    using namespace ObjectGrips;
    Edges e{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    const int w = e.right - e.left, h = e.bottom - e.top;
    // Without a width or height there is no ratio to keep (and nothing to divide by).
    keepRatio = keepRatio && w > 0 && h > 0;
    const double ratio = keepRatio ? double(h) / double(w) : 0.0;
    switch (part) {
    case kTopLeft:
        e.left = p.x();
        e.top = keepRatio ? Round(e.bottom - (e.right - p.x()) * ratio) : p.y();
        break;
    case kTopRight:
        e.right = p.x();
        e.top = keepRatio ? Round(e.bottom - (p.x() - e.left) * ratio) : p.y();
        break;
    case kBottomRight:
        e.right = p.x();
        e.bottom = keepRatio ? Round(e.top + (p.x() - e.left) * ratio) : p.y();
        break;
    case kBottomLeft:
        e.left = p.x();
        e.bottom = keepRatio ? Round(e.top + (e.right - p.x()) * ratio) : p.y();
        break;
    case kTop:
    case kBottom: {
        if (part == kTop)
            e.top = p.y();
        else
            e.bottom = p.y();
        if (keepRatio) {
            const double half = (e.bottom - e.top) / ratio / 2.0;
            const double centre = (r.left() + r.left() + w) / 2.0;
            e.left = Round(centre - half);
            e.right = Round(centre + half);
        }
        break;
    }
    case kLeft:
    case kRight: {
        if (part == kLeft)
            e.left = p.x();
        else
            e.right = p.x();
        if (keepRatio) {
            const double half = (e.right - e.left) * ratio / 2.0;
            const double centre = (r.top() + r.top() + h) / 2.0;
            e.top = Round(centre - half);
            e.bottom = Round(centre + half);
        }
        break;
    }
    default: return r;
    }
    return e.ToRect();
}

}  // namespace SignGrips
