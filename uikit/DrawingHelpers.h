#pragma once
// Drawing helpers shared by the owner-drawn controls: the anti-aliased rounded rectangle,
// the soft drop shadow around popup windows and the capsule-shaped slider track.
#include <QPointF>
#include <QRgb>
#include <cstdint>

class QColor;
class QPainter;
class QPainterPath;
class QRect;

// Colours kept as the system stores them, 0x00BBGGRR.
using ColorRef = std::uint32_t;
QColor ColorFromColorRef(ColorRef colour);
// An opaque ARGB value from a 0x00BBGGRR colour.
QRgb ArgbFromColorRef(ColorRef colour);

// Corner radii of DrawRoundedRect: rx = width / k / 2, ry = height / k / 2; when they differ by
// more than 10 both become the smaller one, otherwise the corners stay elliptic.
QPointF RoundedRectRadii(float width, float height, float divisor);
QPainterPath RoundedRectPath(float x, float y, float width, float height, float divisor);

// Fills (when fill) and then outlines (when drawOutline, dashed when dashed) the rounded
// rectangle with anti-aliasing; colours are ARGB.
void DrawRoundedRect(QPainter& painter, float x, float y, float width, float height, float divisor, QRgb outlineArgb,
                     float outlineWidth, bool drawOutline, bool dashed, bool fill, QRgb fillArgb);

// Edges of a rectangle as the system's RECT: right and bottom are one past the last pixel.
struct EdgeRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The shadow drawn in the 6-pixel margin around a popup panel: inner is the visible panel,
// of outer only its left edge is used (popup lists pass their client rectangle as outer and the
// client shrunk by 6 on every side as inner). Every mark is a grey with alpha 45.
void DrawDropShadow(QPainter& painter, const EdgeRect& outer, const EdgeRect& inner);

// The grey of the shadow table, entries 0 .. 53 (nine rows of six; row 8 is the side ramp).
int ShadowGrey(int index);

// The capsule of the slider track: the left end reaches height/4 beyond left, the right end
// height/2 beyond right; filled from white at the left to the colour at the right when gradient,
// else in the plain colour.
QPainterPath SliderTrackPath(const EdgeRect& rect);
void DrawSliderTrack(QPainter& painter, const EdgeRect& rect, bool gradient, ColorRef colour);

// The tool panes' highlight: the rounded rectangle of RoundedRectPath, outlined with the outline
// colour and width, then (when fill) filled with the fill colour (the outline colour when the fill
// colour is not valid), so that the fill covers the inner half of the outline.
void DrawRoundedPanel(QPainter& painter, float x, float y, float width, float height, float divisor,
                      const QColor& outline, float outlineWidth, bool fill, const QColor& fillColour);

// The category tabs' capsule over rect (edges as EdgeRect): with h its height and q = h / 4, an
// arc of h × h at (left − q, top) from 90° sweeping 180°, a line to (right, top), an arc of h × h
// at (right − h / 2, top) from 270° sweeping 180°, and a line back to (left + q, bottom).
QPainterPath CapsulePath(const EdgeRect& rect);
