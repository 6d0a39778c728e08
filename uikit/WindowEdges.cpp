/*
 * Supports border resizing in three steps: find the edges under the pointer, choose a cursor for
 * them, and compute the new rectangle from the drag. The functions keep no state; the caller holds
 * the starting geometry and the edges for the whole drag.
 */
#include "uikit/WindowEdges.h"

#include <algorithm>

Qt::Edges BorderEdgesAt(const QPoint& point, const QSize& size, int border, int cornerGrab)
{
    const int x = point.x(), y = point.y();
    const int w = size.width(), h = size.height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return {};
    const bool left = x < border, right = x >= w - border, top = y < border, bottom = y >= h - border;
    if (!left && !right && !top && !bottom)
        return {};
    Qt::Edges edges;
    // In an 800 × 600 window with border 4 and cornerGrab 16, point (10, 2) touches only the top
    // border, but 10 < 16 adds the left edge and makes it a corner.
    if (left || ((top || bottom) && x < cornerGrab))
        edges |= Qt::LeftEdge;
    if (right || ((top || bottom) && x >= w - cornerGrab))
        edges |= Qt::RightEdge;
    if (top || ((left || right) && y < cornerGrab))
        edges |= Qt::TopEdge;
    if (bottom || ((left || right) && y >= h - cornerGrab))
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape CursorForEdges(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling =
            ((edges & Qt::LeftEdge) && (edges & Qt::TopEdge)) || ((edges & Qt::RightEdge) && (edges & Qt::BottomEdge));
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QRect ResizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum,
                      const QSize& maximum)
{
    int left = start.left(), top = start.top();
    // These are exclusive edges, unlike QRect::right() and bottom(), so the differences below are
    // true sizes.
    int right = start.left() + start.width(), bottom = start.top() + start.height();
    const int minW = std::max(1, minimum.width()), minH = std::max(1, minimum.height());
    // Raising the maximum to at least the minimum keeps the bounds in order, which std::clamp
    // requires.
    const int maxW = std::max(minW, maximum.width()), maxH = std::max(minH, maximum.height());
    if (edges & Qt::LeftEdge)
        left = std::clamp(left + delta.x(), right - maxW, right - minW);
    if (edges & Qt::RightEdge)
        right = std::clamp(right + delta.x(), left + minW, left + maxW);
    if (edges & Qt::TopEdge)
        top = std::clamp(top + delta.y(), bottom - maxH, bottom - minH);
    if (edges & Qt::BottomEdge)
        bottom = std::clamp(bottom + delta.y(), top + minH, top + maxH);
    return QRect(left, top, right - left, bottom - top);
}
