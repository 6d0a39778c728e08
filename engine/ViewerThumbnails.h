#pragma once
// Internal to the engine: what sets a viewer in thumbnail mode apart from a page view, besides its
// grid of cells (ViewerLayout lays the grid out).
#include <cstddef>

namespace orvend::engine {

// Rendered pieces a thumbnail viewer keeps. A strip of small pages needs far less than a page
// view, and the program runs one beside the page view of every open document; 32 MiB holds every
// thumbnail of a 300-page A4 book at the panel's starting zoom (99 × 140 pixels at 96 dpi).
constexpr size_t kThumbnailCacheLimit = 32u * 1024 * 1024;

}  // namespace orvend::engine
