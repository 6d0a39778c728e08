#include "pages/CropGeometry.h"

#include <cmath>

namespace CropGeometry {

CropMargins MarginsOf(const FloatRect& pageBox, const FloatRect& cropBox)
{
    const FloatRect crop = (cropBox.Width() == 0 || cropBox.Height() == 0) ? pageBox : cropBox;
    return {pageBox.top - crop.top, crop.bottom - pageBox.bottom, crop.left - pageBox.left, pageBox.right - crop.right};
}

FloatRect CropBoxFrom(const FloatRect& pageBox, const CropMargins& margins)
{
    return {float(pageBox.left + margins.left), float(pageBox.bottom + margins.bottom),
            float(pageBox.right - margins.right), float(pageBox.top - margins.top)};
}

bool LeavesPage(const FloatRect& pageBox, const CropMargins& margins)
{
    for (double margin : {margins.top, margins.bottom, margins.left, margins.right})
        if (!std::isfinite(margin) || margin < 0)
            return false;
    const FloatRect box = CropBoxFrom(pageBox, margins);
    return box.left < box.right && box.bottom < box.top;
}

CPreviewMapping::CPreviewMapping(const FloatRect& pageBox, int quarterTurns, const QRectF& area)
    : m_box(pageBox), m_turns(((quarterTurns % 4) + 4) % 4)
{
    const bool sideways = m_turns % 2 == 1;
    const double shownWidth = sideways ? pageBox.Height() : pageBox.Width();
    const double shownHeight = sideways ? pageBox.Width() : pageBox.Height();
    if (shownWidth <= 0 || shownHeight <= 0 || area.width() <= 0 || area.height() <= 0)
        return;
    double left = area.left(), top = area.top();
    if (shownHeight / shownWidth < area.height() / area.width()) {
        m_scale = area.width() / shownWidth;
        top += std::round((area.height() - shownHeight * m_scale) / 2);
    } else {
        m_scale = area.height() / shownHeight;
        left += std::round((area.width() - shownWidth * m_scale) / 2);
    }
    m_pageRect = QRectF(left, top, std::round(shownWidth * m_scale), std::round(shownHeight * m_scale));
}

QPointF CPreviewMapping::ToPixels(double x, double y) const
{
    const double s = m_scale;
    const FloatRect& b = m_box;
    QPointF p;
    switch (m_turns) {
    case 1: p = {(y - b.bottom) * s, (x - b.left) * s}; break;
    case 2: p = {(b.right - x) * s, (y - b.bottom) * s}; break;
    case 3: p = {(b.top - y) * s, (b.right - x) * s}; break;
    default: p = {(x - b.left) * s, (b.top - y) * s}; break;
    }
    return p + m_pageRect.topLeft();
}

QPointF CPreviewMapping::ToPage(const QPointF& pixel) const
{
    if (!IsValid())
        return {};
    const double s = m_scale;
    const FloatRect& b = m_box;
    const QPointF p = pixel - m_pageRect.topLeft();
    switch (m_turns) {
    case 1: return {b.left + p.y() / s, b.bottom + p.x() / s};
    case 2: return {b.right - p.x() / s, b.bottom + p.y() / s};
    case 3: return {b.right - p.y() / s, b.top - p.x() / s};
    default: return {b.left + p.x() / s, b.top - p.y() / s};
    }
}

QRectF CPreviewMapping::ToPixels(const FloatRect& box) const
{
    return QRectF(ToPixels(box.left, box.bottom), ToPixels(box.right, box.top)).normalized();
}

CropMargins CPreviewMapping::MarginsOfPixels(const QRectF& cropPixels) const
{
    const QPointF a = ToPage(cropPixels.topLeft());
    const QPointF c = ToPage(cropPixels.bottomRight());
    const FloatRect crop{float(std::min(a.x(), c.x())), float(std::min(a.y(), c.y())), float(std::max(a.x(), c.x())),
                         float(std::max(a.y(), c.y()))};
    CropMargins margins = MarginsOf(m_box, crop);
    // Pixels round: a side shown on the page's edge is the page's edge.
    for (double* margin : {&margins.top, &margins.bottom, &margins.left, &margins.right})
        if (*margin < 0.01)
            *margin = 0;
    return margins;
}

}  // namespace CropGeometry
