#pragma once
// Internal to the engine: where the viewer's pages lie and which part of them its window shows.
// The settings the layout is made from (window size, resolution, zoom, page layout, rotation),
// the layout itself, the scroll position and the pages in view, with the arithmetic over them:
// the view's area in document pixels, the read-ahead's, places held across a relayout (anchors),
// the pieces of a page that meet an area. No MuPDF, no host, no drawing.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/IPD_Viewer.h"
#include "engine/ViewerHistory.h"
#include "engine/ViewerLayout.h"
#include "engine/ViewerPageSizes.h"
#include "engine/ViewerTile.h"

namespace orvend::engine {

struct ViewerPlacement {
    static constexpr float kMinZoom = 0.01f;
    static constexpr float kMaxZoom = 256.0f;

    // One axis of an anchor: on the page, a fraction of its extent (scales with the zoom);
    // before or after it (margins and gaps, which do not scale), pixels from that edge.
    struct AnchorAxis {
        int side = 0;  // −1 before the page, 0 on it, 1 after it
        double value = 0;
        static AnchorAxis Of(int64_t point, int64_t start, int64_t end);
        double At(int64_t start, int64_t end) const;
    };
    // A place of the document held across a relayout: a page, where on it, and the view point it
    // should stay under.
    struct Anchor {
        int page = -1;
        AnchorAxis x, y;
        int viewX = 0, viewY = 0;
    };
    struct DocArea {
        int64_t left = 0, top = 0, right = 0, bottom = 0;
    };

    explicit ViewerPlacement(const ViewerPageSizes& sizes) : sizes(sizes) {}

    static float ClampZoom(double zoom);
    static int ToInt(int64_t value);

    const std::vector<PageGeometry>& Pages() const { return sizes.Sizes(); }
    double ScaleX() const { return zoom * dpiX / 72.0; }
    double ScaleY() const { return zoom * dpiY / 72.0; }
    bool IsSinglePageLayout() const;
    // The rank of the viewer's lanes on the recorder and drawing threads it shares with the other
    // viewers of its document: the page view's come before the thumbnail strip's, so its pages are
    // recorded and its pieces drawn first.
    int LaneRank() const { return thumbnails ? 1 : 0; }
    LayoutSettings Settings() const;
    // The zoom of a fit mode now; the current zoom when there is nothing to fit.
    float FitZoom(int mode) const;
    // Lays the pages out again with the settings as they are.
    void Build() { layout.Build(Pages(), Settings()); }

    int64_t OriginX() const;
    int64_t OriginY() const;
    // The window's area in document pixels.
    DocArea ViewArea() const;
    // The view and one window height beyond it the way the reader goes: what the read-ahead draws.
    DocArea ReadAheadArea() const;
    // The view and one window height above and below it: the pages whose recorded content is kept.
    DocArea NearArea() const;
    // Sets the scroll position, kept within the laid-out document.
    void SetScroll(int64_t x, int64_t y);
    // The pages in view now; the pages that left it and those that came into it since the last call.
    void UpdateVisible(std::vector<int>* gone, std::vector<int>* came);

    Anchor CaptureAnchor(int viewX, int viewY) const;
    Anchor TopCentreAnchor() const { return CaptureAnchor(clientWidth / 2, 0); }
    void RestoreAnchor(const Anchor& anchor);
    // The reader moved from that place (TopCentreAnchor): the read-ahead turns the way it went.
    void FollowReader(const Anchor& from);
    // A point of the page (page space) in document pixels; false for a page not laid out.
    bool PagePointToDoc(int page, float x, float y, double* docX, double* docY) const;
    // The place at the window's top left.
    ViewerPlace CurrentPlace() const;

    // The pieces of the page that meet the area, at its size as laid out, of that content
    // version; its top-left corner in document pixels.
    std::vector<TileKey> TilesOf(int page, uint32_t version, const DocArea& area, int* pageLeft, int* pageTop) const;
    // Whether the piece, at its page's size as laid out, meets the area.
    bool PieceMeets(const TileKey& key, const DocArea& area) const;
    // Whether the piece is one of those the view shows now (its page in view at its size).
    bool ShowsInView(const TileKey& key) const;
    bool InReadAhead(const TileKey& key) const { return PieceMeets(key, ReadAheadArea()); }

    const ViewerPageSizes& sizes;
    bool thumbnails = false;
    int clientWidth = 0;
    int clientHeight = 0;
    double dpiX = 96;
    double dpiY = 96;
    int gap = 8;
    int margin = 18;
    float zoom = 1.0f;
    int zoomMode = PD_ZOOM_CUSTOM;
    int layoutMode = PD_LAYOUT_CONTINUOUS;
    int layoutFlag = 1;
    int rotation = 0;
    int shownPage = 0;
    int64_t scrollX = 0;
    int64_t scrollY = 0;
    // The way the reader last moved through the document: 1 towards its end, −1 towards its start.
    int readingDirection = 1;
    ViewerLayout layout;
    std::vector<int> visible;  // the pages in view, ascending
};

}  // namespace orvend::engine
