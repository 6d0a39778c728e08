#pragma once
// The geometry of cropping: margins measured against a page's own page box (unrotated sides), the
// crop box they leave, and the page-to-pixel mapping of the crop preview for the page's rotation.
#include <QPointF>
#include <QRectF>

#include "engine/EngineTypes.h"

struct CropMargins {
    double top = 0, bottom = 0, left = 0, right = 0;  // points
    bool operator==(const CropMargins&) const = default;
};

namespace CropGeometry {

// The page's crop box as margins; a crop box without width or height stands for the page box.
CropMargins MarginsOf(const FloatRect& pageBox, const FloatRect& cropBox);

// The page box moved inward by the margins.
FloatRect CropBoxFrom(const FloatRect& pageBox, const CropMargins& margins);

// True when the margins leave a box of some width and height inside the page box (no side
// passes the opposite one) and every margin is a finite number of at least 0.
bool LeavesPage(const FloatRect& pageBox, const CropMargins& margins);

// The page as shown in the preview: scale and placement of the page box in an area of pixels,
// the page turned by quarter turns clockwise.
class CPreviewMapping {
public:
    CPreviewMapping() = default;
    CPreviewMapping(const FloatRect& pageBox, int quarterTurns, const QRectF& area);

    bool IsValid() const { return m_scale > 0; }
    // Where the page lies in the area, in whole pixels.
    QRectF PageRect() const { return m_pageRect; }
    QPointF ToPixels(double x, double y) const;
    // Page space from pixels (the inverse of ToPixels).
    QPointF ToPage(const QPointF& pixel) const;
    // A page-space rectangle as pixels, normalised.
    QRectF ToPixels(const FloatRect& box) const;
    // Margins of the pixel rectangle shown over the page rectangle.
    CropMargins MarginsOfPixels(const QRectF& cropPixels) const;

private:
    FloatRect m_box;
    int m_turns = 0;
    double m_scale = 0;
    QRectF m_pageRect;
};

}  // namespace CropGeometry
