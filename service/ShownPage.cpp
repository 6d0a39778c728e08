#include "service/ShownPage.h"

#include "engine/IPD_Page.h"
#include "engine/PDSDK.h"

#include <algorithm>
#include <cmath>

namespace ShownPage {

namespace {
// Page space is mapped onto the page as shown at this many pixels a point, then back to points.
const int kFineness = 4;
} // namespace

EngineRef<IPD_Matrix> View(IPD_Page* page, float& width, float& height, int turns) {
    width = page->GetWidth();
    height = page->GetHeight();
    if ((page->GetRotation() + turns) % 2 != 0) std::swap(width, height);
    EngineRef<IPD_Matrix> view(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    int wide = std::max(1, static_cast<int>(std::lround(width * kFineness)));
    int high = std::max(1, static_cast<int>(std::lround(height * kFineness)));
    if (page->GetDisplayMatrix(view.get(), 0, 0, wide, high, turns) != 0) return nullptr;
    view->Scale(1.0f / kFineness, 1.0f / kFineness);
    return view;
}

Box Rect(const FloatRect& rect, const IPD_Matrix* view) {
    PointF corners[2] = {{rect.left, rect.bottom}, {rect.right, rect.top}};
    for (PointF& corner : corners) view->TransformPoint(corner);
    Box shown;
    shown.left = std::min(corners[0].x, corners[1].x);
    shown.right = std::max(corners[0].x, corners[1].x);
    shown.top = std::min(corners[0].y, corners[1].y);
    shown.bottom = std::max(corners[0].y, corners[1].y);
    return shown;
}

} // namespace ShownPage
