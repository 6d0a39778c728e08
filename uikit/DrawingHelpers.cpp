#include "uikit/DrawingHelpers.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Grey levels of the popup shadow, nine rows of six. Rows 0-7 feed the corner dots, row 8 is
// the ramp of the four sides (darkest next to the panel).
constexpr std::array<int, 54> kShadowGreys = {
    207, 211, 215, 218, 221, 224,  //
    208, 212, 216, 219, 222, 225,  //
    209, 213, 217, 220, 223, 226,  //
    211, 215, 219, 222, 225, 228,  //
    212, 216, 220, 223, 226, 229,  //
    214, 218, 222, 225, 228, 231,  //
    216, 220, 224, 227, 229, 232,  //
    221, 225, 229, 232, 235, 238,  //
    187, 193, 202, 207, 210, 221,
};
constexpr int kSideRampStart = 48;
constexpr int kShadowDepth = 6;
constexpr int kShadowAlpha = 45;

// Arcs are given as the system's drawing library gives them: angles in degrees measured
// clockwise on screen. Qt measures counter-clockwise, hence the sign changes.
void AddScreenArc(QPainterPath& path, qreal x, qreal y, qreal w, qreal h, qreal start, qreal sweep)
{
    path.arcTo(QRectF(x, y, w, h), -start, -sweep);
}

// c × a / 255 for each byte of a pixel, rounded, two channels at a time.
QRgb ScaleChannels(QRgb pixel, uint a)
{
    uint redBlue = (pixel & 0xff00ffu) * a;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    uint alphaGreen = ((pixel >> 8) & 0xff00ffu) * a;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return alphaGreen | redBlue;
}

// One mark of the shadow: a horizontal or vertical run of pixels (both ends included) in the
// shadow's translucent grey, laid over what the picture holds (source-over, premultiplied). The
// marks are written straight into the picture: a few hundred painter calls, each with its own
// pen, took milliseconds of the first paint.
void ShadowMark(QImage& picture, int x1, int y1, int x2, int y2, int grey)
{
    const QRgb colour = qPremultiply(qRgba(grey, grey, grey, kShadowAlpha));
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
        if (y < 0 || y >= picture.height())
            continue;
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = std::max(0, std::min(x1, x2)); x <= std::min(picture.width() - 1, std::max(x1, x2)); ++x)
            row[x] = colour + ScaleChannels(row[x], 255 - kShadowAlpha);
    }
}

}  // namespace

QColor ColorFromColorRef(ColorRef colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QRgb ArgbFromColorRef(ColorRef colour)
{
    return qRgba(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255);
}

QPointF RoundedRectRadii(float width, float height, float divisor)
{
    float rx = width / divisor / 2;
    float ry = height / divisor / 2;
    if (std::fabs(rx - ry) > 10) {
        // Very different radii would make the corners look stretched; round them evenly.
        rx = ry = std::min(rx, ry);
    }
    return QPointF(rx, ry);
}

QPainterPath RoundedRectPath(float x, float y, float width, float height, float divisor)
{
    const QPointF radii = RoundedRectRadii(width, height, divisor);
    const qreal rx = radii.x();
    const qreal ry = radii.y();
    QPainterPath path;
    path.moveTo(x + rx, y);
    path.lineTo(x + width - rx, y);
    AddScreenArc(path, x + width - 2 * rx, y, 2 * rx, 2 * ry, 270, 90);
    path.lineTo(x + width, y + height - ry);
    AddScreenArc(path, x + width - 2 * rx, y + height - 2 * ry, 2 * rx, 2 * ry, 0, 90);
    path.lineTo(x + rx, y + height);
    AddScreenArc(path, x, y + height - 2 * ry, 2 * rx, 2 * ry, 90, 90);
    path.lineTo(x, y + ry);
    AddScreenArc(path, x, y, 2 * rx, 2 * ry, 180, 90);
    path.closeSubpath();
    return path;
}

void DrawRoundedRect(QPainter& painter, float x, float y, float width, float height, float divisor, QRgb outlineArgb,
                     float outlineWidth, bool drawOutline, bool dashed, bool fill, QRgb fillArgb)
{
    const QPainterPath path = RoundedRectPath(x, y, width, height, divisor);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (fill)
        painter.fillPath(path, QColor::fromRgba(fillArgb));
    if (drawOutline) {
        QPen pen(QColor::fromRgba(outlineArgb), outlineWidth);
        if (dashed)
            pen.setStyle(Qt::DashLine);
        painter.strokePath(path, pen);
    }
    painter.restore();
}

int ShadowGrey(int index)
{
    return kShadowGreys.at(static_cast<size_t>(index));
}

namespace {

// The marks of DrawDropShadow, as its comment describes them.
void DrawShadowMarks(QImage& picture, const EdgeRect& outer, const EdgeRect& inner)
{
    const int L = inner.left, T = inner.top, R = inner.right, B = inner.bottom;
    const int OL = outer.left;
    for (int i = 0; i < kShadowDepth; ++i) {
        const int g = kShadowGreys[kSideRampStart + i];
        ShadowMark(picture, L, T - i, R, T - i, g);
        ShadowMark(picture, L, B + i, R, B + i, g);
        ShadowMark(picture, L - i, T, L - i, B, g);
        ShadowMark(picture, R + 1 + i, T, R + 1 + i, B, g);
    }
    for (int m = 0; m < 6; ++m)
        for (int n = 0; n < 6; ++n)
            ShadowMark(picture, OL + m, T - n, OL + m, T - n, kShadowGreys[6 * m + 7 - n]);
    for (int m = 0; m < 6; ++m)
        for (int n = 0; n < 6; ++n)
            if (!(m >= 4 && n >= 4))
                ShadowMark(picture, R + 1 + m, T - n, R + 1 + m, T - n, kShadowGreys[6 * m + n + 2]);
    for (int m = 0; m < 6; ++m)
        for (int n = 0; n < 6; ++n)
            ShadowMark(picture, OL + m, B + n, OL + m, B + n, kShadowGreys[6 * m + 7 - n]);
    for (int m = 0; m < 6; ++m)
        for (int n = 0; n < 8; ++n)
            if (!(m >= 4 && n >= 6))
                ShadowMark(picture, R + 1 + m, B + n, R + 1 + m, B + n, kShadowGreys[6 * m + n]);
}

// The marks of one shadow geometry, drawn once on a transparent picture: painting a few hundred
// single points and lines took milliseconds, and the page bar's shadow is painted again whenever
// the page under it is. Source-over is associative, so marks drawn on the picture and the
// picture drawn over the ground give the same pixels (to rounding) as the marks drawn directly.
// Only the margins are kept, as four bands around the panel: the picture of the whole rectangle
// was transparent but for them, and the page bar's held 157 kB for 35 kB of margins.
struct ShadowPicture {
    struct Band {
        QPoint origin;  // relative to the panel's top-left corner
        QImage image;
    };
    std::vector<Band> bands;
};

// Premultiplied: a transparent pixel is 0 in all four channels.
bool IsTransparent(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line + area.left(), line + area.right() + 1, [](QRgb pixel) { return pixel != 0; }))
            return false;
    }
    return true;
}

// The picture's bands around its transparent middle (the panel within its edges' marks), or the
// whole picture when the panel has no middle.
std::vector<ShadowPicture::Band> CutAroundTheMiddle(const QImage& image, QPoint origin, const QRect& middle)
{
    if (middle.isEmpty() || !IsTransparent(image, middle))
        return {ShadowPicture::Band{origin, image}};
    const QRect areas[] = {
        QRect(0, 0, image.width(), middle.top()),
        QRect(0, middle.bottom() + 1, image.width(), image.height() - middle.bottom() - 1),
        QRect(0, middle.top(), middle.left(), middle.height()),
        QRect(middle.right() + 1, middle.top(), image.width() - middle.right() - 1, middle.height()),
    };
    std::vector<ShadowPicture::Band> bands;
    for (const QRect& area : areas)
        if (!area.isEmpty())
            bands.push_back(ShadowPicture::Band{origin + area.topLeft(), image.copy(area)});
    return bands;
}

const ShadowPicture& ShadowPictureFor(const EdgeRect& outer, const EdgeRect& inner)
{
    static std::map<std::array<int, 3>, ShadowPicture> pictures;
    // Relative to the panel's top-left corner, the marks depend on the panel's size and on
    // where the outer left edge lies.
    const std::array<int, 3> key{inner.right - inner.left, inner.bottom - inner.top, outer.left - inner.left};
    auto found = pictures.find(key);
    if (found != pictures.end())
        return found->second;
    if (pictures.size() > 16)
        pictures.clear();
    // Every mark lies within 7 pixels of the panel, or on the outer left edge's columns.
    const int left = std::min(-kShadowDepth, key[2]), right = key[0] + kShadowDepth + 1;
    const int top = -kShadowDepth, bottom = key[1] + 8;
    QImage image(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const EdgeRect shiftedOuter{key[2] - left, 0, 0, 0};
    const EdgeRect shiftedInner{-left, -top, key[0] - left, key[1] - top};
    DrawShadowMarks(image, shiftedOuter, shiftedInner);
    // The marks of the edges lie on the panel's first and last rows and columns at most.
    const QRect middle(QPoint(shiftedInner.left + 1, shiftedInner.top + 1),
                       QPoint(shiftedInner.right, shiftedInner.bottom - 1));
    ShadowPicture picture;
    picture.bands = CutAroundTheMiddle(image, QPoint(left, top), middle);
    return pictures.emplace(key, std::move(picture)).first->second;
}

}  // namespace

void DrawDropShadow(QPainter& painter, const EdgeRect& outer, const EdgeRect& inner)
{
    for (const ShadowPicture::Band& band : ShadowPictureFor(outer, inner).bands)
        painter.drawImage(QPoint(inner.left, inner.top) + band.origin, band.image);
}

QPainterPath SliderTrackPath(const EdgeRect& rect)
{
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int H = B - T;
    QPainterPath path;
    path.moveTo(L + H / 4, B);
    AddScreenArc(path, L - H / 4, T, H, H, 90, 180);
    path.lineTo(R, T);
    AddScreenArc(path, R - H / 2, T, H, H, 270, 180);
    path.lineTo(L + H / 4, B);
    path.closeSubpath();
    return path;
}

void DrawSliderTrack(QPainter& painter, const EdgeRect& rect, bool gradient, ColorRef colour)
{
    const QPainterPath path = SliderTrackPath(rect);
    const QColor solid = ColorFromColorRef(colour);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (gradient) {
        const qreal midY = rect.top + (rect.bottom - rect.top) / 2;
        QLinearGradient ramp(QPointF(rect.left, midY), QPointF(rect.right, midY));
        ramp.setColorAt(0, Qt::white);
        ramp.setColorAt(1, solid);
        ramp.setSpread(QGradient::RepeatSpread);
        painter.fillPath(path, ramp);
    } else {
        painter.fillPath(path, solid);
    }
    painter.restore();
}

void DrawRoundedPanel(QPainter& painter, float x, float y, float width, float height, float divisor,
                      const QColor& outline, float outlineWidth, bool fill, const QColor& fillColour)
{
    const QPainterPath path = RoundedRectPath(x, y, width, height, divisor);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, outlineWidth));
    painter.drawPath(path);
    if (fill)
        painter.fillPath(path, fillColour.isValid() ? fillColour : outline);
    painter.restore();
}

QPainterPath CapsulePath(const EdgeRect& rect)
{
    const int h = rect.bottom - rect.top;
    const int q = h / 4;
    QPainterPath path;
    path.moveTo(rect.left + q, rect.bottom);
    AddScreenArc(path, rect.left - q, rect.top, h, h, 90, 180);
    path.lineTo(rect.right, rect.top);
    AddScreenArc(path, rect.right - h / 2, rect.top, h, h, 270, 180);
    path.lineTo(rect.left + q, rect.bottom);
    path.closeSubpath();
    return path;
}
