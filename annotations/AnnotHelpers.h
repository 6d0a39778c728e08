#pragma once
// Helpers that the annotation handlers and tools share: names and dates of new annotations,
// the popup annotation of a new annotation, click and snap geometry, rectangles.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include "engine/EngineTypes.h"

class IPage;
class IPD_Annot;

namespace AnnotHelpers {

// A press and release closer than this in both directions is a click, not a drag (pixels).
constexpr int kClickDistance = 4;

// A new UUID in its 36-character text, lower case; "" when none could be made.
QByteArray MakeUuidString();

// A PDF date as display text "YYYY-MM-DD HH:MM:SS": the year is up to four digits from the first
// digit, every later field two digits (other characters skipped while looking); fields the text
// does not reach are 0 and a time zone is ignored.
QString ParsePdfDateTime(const char* pdfDate);

// The angle in radians (0 to π) between the vector and the x axis.
double AngleToXAxis(const PointF& vector);

// The point current moved onto the nearest multiple of 45° around press (view pixels, the
// distance kept, each coordinate truncated); current itself when it is within a pixel of press.
QPoint SnapTo45Degrees(const QPoint& press, const QPoint& current);

// Whether two points are a click apart: both distances under kClickDistance.
bool IsClick(const QPoint& a, const QPoint& b);

// The smallest rectangle that holds both (page space).
FloatRect UniteRects(const FloatRect& a, const FloatRect& b);
FloatRect NormalizedRect(const FloatRect& r);

// The annotation's rectangle in view pixels.
QRect DeviceRectOf(IPage* page, IPD_Annot* annot);
// A view rectangle by its four edges (right and bottom exclusive), and the edges of one.
QRect RectFromEdges(int left, int top, int right, int bottom);
inline int RightEdge(const QRect& r)
{
    return r.x() + r.width();
}
inline int BottomEdge(const QRect& r)
{
    return r.y() + r.height();
}
// The rectangle moved out by margin pixels on every side.
inline QRect Grown(const QRect& r, int margin)
{
    return r.adjusted(-margin, -margin, margin, margin);
}

// Makes the popup annotation of a new annotation: at the right of the page view's page, 32
// pixels under the annotation, 360 × 200 pixels at the current zoom; with the parent's author
// and dates, a new name, and linked both ways. Null when the page makes none. No undo record:
// the caller records the annotation and its popup together.
IPD_Annot* CreatePopupAnnot(IPD_Annot* parent, IPage* page);

}  // namespace AnnotHelpers
