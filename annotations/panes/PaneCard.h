#pragma once
// The look shared by the floating annotation panes: a rounded card with a soft shadow in the
// six pixels around it. The panes are translucent windows (or children of the page view), so
// whatever lies beneath shows through the corners and the shadow; nothing is copied from the
// screen.
#include <QColor>
#include <QRectF>

class QPainter;
class QRect;

namespace PaneCard {

// The margin the shadow takes on every side.
constexpr int kShadow = 6;

// The rounded-rectangle painter of the panes: corners of radius 10 whatever the size, outlined
// with the colour and width, then filled (with the fill colour, or the outline colour when the
// fill colour is fully transparent) when fill is set.
void DrawRoundRectPath(QPainter& painter, const QRectF& rect, const QColor& outline, float outlineWidth, bool fill,
                       const QColor& fillColour);
// The shadow between the client rectangle and the card inside it (the client shrunk by 6).
void DrawShadow(QPainter& painter, const QRect& client);
// A rounded rectangle filled in one colour (corner ellipse width × height).
void FillRounded(QPainter& painter, const QRectF& rect, double ellipseWidth, double ellipseHeight,
                 const QColor& colour);

}  // namespace PaneCard
