#include "editing/ObjectGrips.h"

namespace ObjectGrips {

namespace {

constexpr int kGripHalf = 4;
constexpr int kBodyMargin = 8;

QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect Around(int x, int y)
{
    return Edges(x - kGripHalf, y - kGripHalf, x + kGripHalf, y + kGripHalf);
}

}  // namespace

QList<QRect> GripRects(const QRect& r)
{
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const int w = r.width(), h = r.height();
    return {Around(left, top),     Around(left, bottom - h / 2),  Around(left, bottom), Around(left + w / 2, bottom),
            Around(right, bottom), Around(right, bottom - h / 2), Around(right, top),   Around(left + w / 2, top)};
}

int HitPart(const QRect& r, const QPoint& point)
{
    const QList<QRect> grips = GripRects(r);
    for (int i = 0; i < grips.size(); ++i)
        if (grips[i].contains(point))
            return kTopLeft + i;
    return r.adjusted(-kBodyMargin, -kBodyMargin, kBodyMargin, kBodyMargin).contains(point) ? kBody : kNone;
}

QList<QRect> CropMarkRects(const QRect& r)
{
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    return {Edges(left - 4, top - 4, left + 12, top),         Edges(left - 4, top, left, top + 12),
            Edges(left - 4, bottom - 12, left, bottom),       Edges(left - 4, bottom, left + 12, bottom + 4),
            Edges(right - 12, bottom, right + 4, bottom + 4), Edges(right, bottom - 12, right + 4, bottom),
            Edges(right, top, right + 4, top + 12),           Edges(right - 12, top - 4, right + 4, top)};
}

int HitCropCorner(const QRect& r, const QPoint& point)
{
    const QList<QRect> bars = CropMarkRects(r);
    for (int i = 0; i < bars.size(); ++i)
        if (bars[i].contains(point))
            return i / 2 + 1;
    return 0;
}

QRect CropDragRect(const QRect& r, int corner, const QPoint& c)
{
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    switch (corner) {
    case 1: return QRect(QPoint(c.x(), c.y()), QPoint(right, bottom)).normalized();
    case 2: return QRect(QPoint(c.x(), top), QPoint(right, c.y())).normalized();
    case 3: return QRect(QPoint(left, top), QPoint(c.x(), c.y())).normalized();
    case 4: return QRect(QPoint(left, c.y()), QPoint(c.x(), bottom)).normalized();
    default: return r;
    }
}

FloatRect ResizedRect(int part, bool keepRatio, const FloatRect& b, const PointF& q, const PointF& p2, const PointF& x)
{
    const float L = b.left, Bt = b.bottom, Rt = b.right, T = b.top;
    const float w = Rt - L, h = T - Bt;
    if (w == 0 || h == 0)
        return b;
    const float X = x.x, Y = x.y;
    const float dx = X - q.x;
    const float hw = h / w, wh = w / h;
    // Rectangles are (left, bottom, right, top).
    if (!keepRatio) {
        switch (part) {
        case kTopLeft: return {X, Bt, Rt, Y - dx * hw};
        case kLeft: return {X, Bt, Rt, T};
        case kBottomLeft: return {X, Y + dx * hw, Rt, T};
        case kBottom: return {L, Y, Rt, T};
        case kBottomRight: return {L, Y - dx * hw, X, T};
        case kRight: return {L, Bt, X, T};
        case kTopRight: return {L, Bt, X, Y + dx * hw};
        case kTop: return {L, Bt, Rt, Y};
        default: return b;
        }
    }
    switch (part) {
    case kTopLeft: return {X, Bt, Rt, T - (X - L) * hw};
    case kLeft: return {X, Bt + (X - L) * hw, Rt - (X - p2.x), T - (X - L) * hw};
    case kBottomLeft: return {X, Bt + (X - L) * hw, Rt, T};
    case kBottom: return {L + (Y - Bt) * wh, Y, L + (T - Y) * wh, T - (Y - p2.y)};
    case kBottomRight: return {L, T - (X - L) * hw, X, T};
    case kRight: return {p2.x - X + L, T - (X - L) * hw, X, Bt + (X - L) * hw};
    case kTopRight: return {L, Bt, X, Bt + (X - L) * hw};
    case kTop: return {L + (T - Y) * wh, Bt - (Y - p2.y), L + (Y - Bt) * wh, Y};
    default: return b;
    }
}

}  // namespace ObjectGrips
