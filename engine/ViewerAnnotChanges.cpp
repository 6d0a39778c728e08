#include "engine/ViewerAnnotChanges.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvend::engine {
namespace {

int ClampToInt(double value)
{
    return static_cast<int>(
        std::clamp<double>(value, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

// The same page-to-pixel transform as the page's display matrix, from the page sizes the viewer
// keeps (no page object needed).
fz_matrix PageToPixels(const PageGeometry& geometry, int viewRotation, int width, int height)
{
    const fz_rect box =
        fz_make_rect(geometry.left, geometry.bottom, geometry.left + geometry.width, geometry.bottom + geometry.height);
    const int turns = (((geometry.rotation + viewRotation) % 4) + 4) % 4;
    fz_matrix m = fz_concat(fz_translate(-box.x0, -box.y1), fz_scale(1, -1));
    m = fz_concat(m, fz_rotate(90.0f * static_cast<float>(turns)));
    const fz_rect turned = fz_transform_rect(box, m);
    m = fz_concat(m, fz_translate(-turned.x0, -turned.y0));
    const float w = turned.x1 - turned.x0, h = turned.y1 - turned.y0;
    return fz_concat(m,
                     fz_scale(w > 0 ? static_cast<float>(width) / w : 1, h > 0 ? static_cast<float>(height) / h : 1));
}

}  // namespace

uint64_t ViewerAnnotChanges::Add(int page, const FloatRect& rect)
{
    std::vector<Change>& changes = m_changes[page];
    Change change;
    change.revision = ++m_revision;
    const bool finite =
        std::isfinite(rect.left) && std::isfinite(rect.bottom) && std::isfinite(rect.right) && std::isfinite(rect.top);
    // A rectangle that cannot be placed stands for the whole page.
    const float whole = std::numeric_limits<float>::max() / 4;
    change.rect = finite ? FloatRect{std::min(rect.left, rect.right), std::min(rect.bottom, rect.top),
                                     std::max(rect.left, rect.right), std::max(rect.bottom, rect.top)}
                         : FloatRect{-whole, -whole, whole, whole};
    if (changes.size() >= kMaxChangesPerPage) {
        FloatRect all = change.rect;
        for (const Change& earlier : changes)
            all = FloatRect{std::min(all.left, earlier.rect.left), std::min(all.bottom, earlier.rect.bottom),
                            std::max(all.right, earlier.rect.right), std::max(all.top, earlier.rect.top)};
        changes.clear();
        change.rect = all;
    }
    changes.push_back(change);
    return change.revision;
}

PixelRect ViewerAnnotChanges::PixelArea(const PageGeometry& geometry, int viewRotation, int width, int height,
                                        const FloatRect& rect)
{
    const fz_rect area = fz_transform_rect(fz_make_rect(rect.left, rect.bottom, rect.right, rect.top),
                                           PageToPixels(geometry, viewRotation, width, height));
    return PixelRect{ClampToInt(std::floor(area.x0)) - kMarginPixels, ClampToInt(std::floor(area.y0)) - kMarginPixels,
                     ClampToInt(std::ceil(area.x1)) + kMarginPixels, ClampToInt(std::ceil(area.y1)) + kMarginPixels};
}

bool ViewerAnnotChanges::IsStale(const TileKey& key, uint64_t drawnAt, const PageGeometry& geometry) const
{
    auto found = m_changes.find(key.page);
    if (found == m_changes.end() || drawnAt >= m_revision)
        return false;
    const int left = key.column * Tile::kSize, top = key.row * Tile::kSize;
    for (const Change& change : found->second) {
        if (change.revision <= drawnAt)
            continue;
        const PixelRect area = PixelArea(geometry, key.rotation, key.pageWidth, key.pageHeight, change.rect);
        if (area.left < left + Tile::kSize && left < area.right && area.top < top + Tile::kSize && top < area.bottom)
            return true;
    }
    return false;
}

}  // namespace orvend::engine
