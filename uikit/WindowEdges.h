#pragma once
// Sizing a frameless window by its border: which edges a point of the border touches, the cursor
// that shows it, and the geometry of a resize done by hand where the window system does not size
// the window itself (startSystemResize answers false, e.g. without a window manager).
#include <QCursor>
#include <QRect>

// The edges of a window of size that lie within border pixels of point; a corner gives two
// edges and reaches cornerGrab pixels along each side. None for a point inside.
Qt::Edges BorderEdgesAt(const QPoint& point, const QSize& size, int border, int cornerGrab);

Qt::CursorShape CursorForEdges(Qt::Edges edges);

// The window geometry after the pointer moved by delta from where sizing began at start; the
// edges opposite to the moved ones stay, and the size never goes below minimum or above maximum.
QRect ResizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum,
                      const QSize& maximum);
