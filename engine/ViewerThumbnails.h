#pragma once
// Internal to the engine: what sets a viewer in thumbnail mode apart from a page view, besides its
// grid of cells (ViewerLayout lays the grid out).
#include <cstddef>

namespace orvend::engine {

// Rendered pieces a thumbnail viewer keeps at most. A strip of small pages needs far less than a
// page view, and the program runs one beside the page view of every open document; 32 MiB holds
// every thumbnail of a 300-page A4 book at the panel's starting zoom (99 × 140 pixels at 96 dpi).
constexpr size_t kThumbnailCacheLimit = 32u * 1024 * 1024;
// Within that, what the strip can show: kThumbnailScreens strips' worth of pixels, and never less
// than kThumbnailCacheFloor, so that paging through a long book does not fill the whole limit
// with thumbnails scrolled past long ago.
constexpr size_t kThumbnailScreens = 8;
constexpr size_t kThumbnailCacheFloor = 4u * 1024 * 1024;

inline size_t ThumbnailPieceLimit(int width, int height)
{
    const size_t screen = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4;
    const size_t wanted = kThumbnailScreens * screen;
    return wanted < kThumbnailCacheFloor ? kThumbnailCacheFloor
        : wanted > kThumbnailCacheLimit  ? kThumbnailCacheLimit
                                         : wanted;
}

}  // namespace orvend::engine
