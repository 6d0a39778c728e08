/*
 * Turns the scroll position and the layout's page rectangles into answers about what the window
 * shows, and back again. Most methods start from ViewArea, the window in document pixels, and
 * compare it with rectangles from the layout, so they hold only for the layout last built. To keep
 * a place across a relayout, an anchor is captured under the old layout and restored after Build
 * has made the new one. UpdateVisible refreshes the list of pages in view, which ShowsInView then
 * relies on.
 */
#include "engine/ViewerPlacement.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace orvend::engine {

// Zero and negative values give 1 rather than the lower bound: −2 becomes 1, while 0.001 becomes
// 0.01 and 1000 becomes 256.
float ViewerPlacement::ClampZoom(double value)
{
    if (!(value > 0))  // also NaN
        return 1.0f;
    return static_cast<float>(std::clamp(value, double(kMinZoom), double(kMaxZoom)));
}

int ViewerPlacement::ToInt(int64_t value)
{
    // Saturates at the ends of int, where a plain cast of a larger value would not keep it.
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool ViewerPlacement::IsSinglePageLayout() const
{
    return !thumbnails && (layoutMode == PD_LAYOUT_SINGLE_PAGE || layoutMode == PD_LAYOUT_FACING);
}

LayoutSettings ViewerPlacement::Settings() const
{
    LayoutSettings settings;
    settings.mode = layoutMode;
    settings.thumbnails = thumbnails;
    settings.viewRotation = rotation;
    // Pixels per point, zoom included: zoom 1 at 96 dpi gives 96 / 72, about 1.33.
    settings.scaleX = ScaleX();
    settings.scaleY = ScaleY();
    settings.gap = gap;
    settings.margin = margin;
    settings.clientWidth = clientWidth;
    settings.shownPage = shownPage;
    return settings;
}

float ViewerPlacement::FitZoom(int mode) const
{
    // The settings carry the window's width but not its height, so the height is passed beside
    // them.
    const double fit = ViewerLayout::FitZoom(Pages(), Settings(), mode, clientHeight, dpiX, dpiY);
    return fit > 0 ? ClampZoom(fit) : zoom;
}

// Only the way the reader goes: pieces drawn behind would be held for a turn that rarely comes
// (a page of the book at the bench's window is 2.5 MiB of pieces). A turn finds the page behind
// recorded (NearArea) and draws it in one step; the read-ahead turns with the reader.
ViewerPlacement::DocArea ViewerPlacement::ReadAheadArea() const
{
    DocArea area = ViewArea();
    if (readingDirection > 0)
        area.bottom += clientHeight;
    else
        area.top -= clientHeight;
    return area;
}

ViewerPlacement::DocArea ViewerPlacement::NearArea() const
{
    const DocArea view = ViewArea();
    return DocArea{view.left, view.top - clientHeight, view.right, view.bottom + clientHeight};
}

void ViewerPlacement::FollowReader(const Anchor& from)
{
    const Anchor to = TopCentreAnchor();
    if (from.page < 0 || to.page < 0)
        return;
    // Compared in this order, values meet only when page and side are equal, so fractions are
    // never weighed against pixels. Equal places leave the direction as it was, and sideways
    // movement does not count.
    const auto place = [](const Anchor& anchor) { return std::make_tuple(anchor.page, anchor.y.side, anchor.y.value); };
    if (place(to) > place(from))
        readingDirection = 1;
    else if (place(to) < place(from))
        readingDirection = -1;
}

ViewerPlacement::Anchor ViewerPlacement::CaptureAnchor(int viewX, int viewY) const
{
    Anchor anchor;
    anchor.viewX = viewX;
    anchor.viewY = viewY;
    const DocArea view = ViewArea();
    const int64_t docX = view.left + viewX, docY = view.top + viewY;
    // The page nearest the point among those in view (by vertical, then horizontal distance).
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int page : layout.PagesIn(view.left, view.top, view.right, view.bottom)) {
        const DocRect rect = layout.PageRect(page);
        // The bottom edge is exclusive, hence the + 1: for a page from 100 to 200, both 99 and 200
        // are one pixel away and 199 is on it.
        const int64_t dy = docY < rect.top ? rect.top - docY : (docY >= rect.bottom ? docY - rect.bottom + 1 : 0);
        const int64_t dx = docX < rect.left ? rect.left - docX : (docX >= rect.right ? docX - rect.right + 1 : 0);
        // Puts both distances in one number. With dx capped at 65535, one pixel of vertical
        // distance (65536) outweighs any horizontal one.
        const int64_t distance = dy * 65536 + std::min<int64_t>(dx, 65535);
        if (distance < best) {
            best = distance;
            anchor.page = page;
            anchor.x = AnchorAxis::Of(docX, rect.left, rect.right);
            anchor.y = AnchorAxis::Of(docY, rect.top, rect.bottom);
        }
    }
    // The axes keep their zeros here, which stand for the page's top-left corner. In other layouts
    // the page stays −1.
    if (anchor.page < 0 && IsSinglePageLayout() && !Pages().empty())
        anchor.page = shownPage;  // nothing in view (no window yet): stay on the page shown
    return anchor;
}

// For a page from 100 to 300, point 90 gives side −1 and −10, 150 gives side 0 and 0.25, and 300
// gives side 1 and 0. An empty extent ends in one of the first two cases, so the division never
// sees zero.
ViewerPlacement::AnchorAxis ViewerPlacement::AnchorAxis::Of(int64_t point, int64_t start, int64_t end)
{
    if (point < start)
        return AnchorAxis{-1, double(point - start)};
    if (point >= end)
        return AnchorAxis{1, double(point - end)};
    return AnchorAxis{0, double(point - start) / double(end - start)};
}

// The inverse of Of, usually with new edges: if the page now runs from 200 to 600, 0.25 gives 300,
// and −10 before it gives 190.
double ViewerPlacement::AnchorAxis::At(int64_t start, int64_t end) const
{
    if (side < 0)
        return start + value;
    if (side > 0)
        return end + value;
    return start + value * double(end - start);
}

void ViewerPlacement::RestoreAnchor(const Anchor& anchor)
{
    const DocRect rect = layout.PageRect(anchor.page);
    if (rect.IsEmpty()) {
        // The page has no rectangle to return to, but the old scroll position must still be
        // brought within the new layout's size.
        SetScroll(scrollX, scrollY);
        return;
    }
    const double docX = anchor.x.At(rect.left, rect.right);
    const double docY = anchor.y.At(rect.top, rect.bottom);
    // ViewArea solved for the scroll position. SetScroll may still limit it, so near the
    // document's ends the place can land away from its view point.
    SetScroll(std::llround(docX) + OriginX() - anchor.viewX, std::llround(docY) + OriginY() - anchor.viewY);
}

int64_t ViewerPlacement::OriginX() const
{
    // Centres a document narrower than the window: 600 in a window of 1000 starts at 200. A wider
    // one starts at 0.
    return std::max<int64_t>(0, (clientWidth - layout.Width()) / 2);
}

int64_t ViewerPlacement::OriginY() const
{
    return std::max<int64_t>(0, (clientHeight - layout.Height()) / 2);
}

ViewerPlacement::DocArea ViewerPlacement::ViewArea() const
{
    // Negative when the document is centred: with origin 200 and scroll 0, the view begins at
    // −200.
    const int64_t left = scrollX - OriginX(), top = scrollY - OriginY();
    return DocArea{left, top, left + clientWidth, top + clientHeight};
}

void ViewerPlacement::SetScroll(int64_t x, int64_t y)
{
    // A document that fits the window gets a maximum of 0, leaving its position to the origin
    // alone.
    const int64_t maxX = std::max<int64_t>(0, layout.Width() - clientWidth);
    const int64_t maxY = std::max<int64_t>(0, layout.Height() - clientHeight);
    scrollX = std::clamp<int64_t>(x, 0, std::min<int64_t>(maxX, std::numeric_limits<int>::max()));
    scrollY = std::clamp<int64_t>(y, 0, std::min<int64_t>(maxY, std::numeric_limits<int>::max()));
}

bool ViewerPlacement::PagePointToDoc(int page, float x, float y, double* docX, double* docY) const
{
    const DocRect rect = layout.PageRect(page);
    if (rect.IsEmpty())
        return false;
    // Indexed without a range check: a page that is laid out must also be an index into Pages(),
    // so the layout has to match the current sizes.
    const PageGeometry& geometry = Pages()[page];
    // From page space to the upright page with y down, then turned clockwise as shown.
    const double u = x - geometry.left, v = geometry.bottom + geometry.height - y;
    const double w = geometry.width, h = geometry.height;
    double tu = u, tv = v, tw = w, th = h;
    // Brings the sum of quarter turns into 0 to 3, also when negative: −1 becomes 3.
    switch (((geometry.rotation + rotation) % 4 + 4) % 4) {
    case 1:
        // On a page of 600 by 800, the top-left corner (0, 0) goes to (800, 0), the top right of
        // the turned page, which is 800 by 600.
        tu = h - v;
        tv = u;
        tw = h;
        th = w;
        break;
    case 2:
        tu = w - u;
        tv = h - v;
        break;
    case 3:
        tu = v;
        tv = w - u;
        tw = h;
        th = w;
        break;
    default: break;
    }
    if (tw <= 0 || th <= 0)
        return false;
    *docX = rect.left + tu * double(rect.right - rect.left) / tw;
    *docY = rect.top + tv * double(rect.bottom - rect.top) / th;
    return true;
}

ViewerPlace ViewerPlacement::CurrentPlace() const
{
    ViewerPlace place;
    place.page = shownPage;
    const DocArea view = ViewArea();
    const Anchor anchor = CaptureAnchor(0, 0);
    if (anchor.page < 0)
        return place;
    const DocRect rect = layout.PageRect(anchor.page);
    place.page = anchor.page;
    // Dividing by the scale makes the offset independent of the zoom: 100 pixels at zoom 1 and 96
    // dpi are 75. It is negative when the window starts in the margin or gap before the page.
    place.x = static_cast<float>((view.left - rect.left) / ScaleX());
    place.y = static_cast<float>((view.top - rect.top) / ScaleY());
    return place;
}

bool ViewerPlacement::ShowsInView(const TileKey& key) const
{
    // The search needs the list ascending. The list dates from the last UpdateVisible, while the
    // area is worked out now.
    return std::binary_search(visible.begin(), visible.end(), key.page) && PieceMeets(key, ViewArea());
}

bool ViewerPlacement::PieceMeets(const TileKey& key, const DocArea& area) const
{
    if (!layout.IsLaidOut(key.page))
        return false;
    const DocRect rect = layout.PageRect(key.page);
    // A piece made at another size or rotation has rows and columns that fall elsewhere on the
    // page, so it never counts. The version is not compared.
    if (key.pageWidth != ToInt(rect.right - rect.left) || key.pageHeight != ToInt(rect.bottom - rect.top) ||
        key.rotation != rotation)
        return false;
    // Widened before multiplying, so that a far column cannot overflow int.
    const int64_t left = rect.left + int64_t(key.column) * Tile::kSize;
    const int64_t top = rect.top + int64_t(key.row) * Tile::kSize;
    return left < area.right && left + Tile::kSize > area.left && top < area.bottom && top + Tile::kSize > area.top;
}

std::vector<TileKey> ViewerPlacement::TilesOf(int page, uint32_t version, const DocArea& area, int* pageLeft,
                                              int* pageTop) const
{
    std::vector<TileKey> keys;
    const DocRect rect = layout.PageRect(page);
    const int64_t left = std::max(rect.left, area.left), right = std::min(rect.right, area.right);
    const int64_t top = std::max(rect.top, area.top), bottom = std::min(rect.bottom, area.bottom);
    // Nothing of the page lies in the area: the corner outputs are left unwritten.
    if (left >= right || top >= bottom)
        return keys;
    *pageLeft = ToInt(rect.left);
    *pageTop = ToInt(rect.top);
    TileKey key;
    key.page = page;
    key.pageWidth = ToInt(rect.right - rect.left);
    key.pageHeight = ToInt(rect.bottom - rect.top);
    key.rotation = rotation;
    key.version = version;
    // Starts at the row holding the area's top and stops at the first row starting at or past its
    // bottom. If kSize were 256, an area from 300 to 600 down the page would take rows 1 and 2.
    for (int64_t row = (top - rect.top) / Tile::kSize; row * Tile::kSize < bottom - rect.top; ++row) {
        for (int64_t column = (left - rect.left) / Tile::kSize; column * Tile::kSize < right - rect.left; ++column) {
            key.row = ToInt(row);
            key.column = ToInt(column);
            keys.push_back(key);
        }
    }
    return keys;
}

void ViewerPlacement::UpdateVisible(std::vector<int>* gone, std::vector<int>* came)
{
    const DocArea view = ViewArea();
    std::vector<int> now;
    // A window without a size shows no page, so every page seen before is reported as gone.
    if (clientWidth > 0 && clientHeight > 0)
        now = layout.PagesIn(view.left, view.top, view.right, view.bottom);
    // Both differences need ascending lists and must run before visible is replaced. From {2, 3}
    // to {3, 4}, 2 is gone and 4 came. Results are appended; the caller's vectors are not cleared.
    std::set_difference(visible.begin(), visible.end(), now.begin(), now.end(), std::back_inserter(*gone));
    std::set_difference(now.begin(), now.end(), visible.begin(), visible.end(), std::back_inserter(*came));
    visible = std::move(now);
}

}  // namespace orvend::engine
