#pragma once
// Internal to the engine: the viewer's view in painting order. Paints the window's ground, the
// drawn pieces of the pages in view, white paper where a piece is still coming and each page's
// decoration onto a canvas (the host's window or the back buffer), and works out whether
// everything in view is drawn. UI thread only.
#include <cstdint>
#include <vector>

#include "engine/ViewerPieces.h"
#include "engine/ViewerPlacement.h"
#include "engine/ViewerRecording.h"

class IPD_ViewCanvas;

namespace orvend::engine {

class ViewerComposer {
public:
    ViewerComposer(const ViewerPlacement& place, ViewerPieces& pieces, const ViewerRecording& recording,
                   const std::vector<uint32_t>& versions);

    // Walks the view onto the canvas (null: only marks the pieces in view as used and keeps the
    // pieces' limit); whether everything in view is drawn.
    bool Walk(IPD_ViewCanvas* canvas);

private:
    void DrawTile(IPD_ViewCanvas* canvas, const Tile& tile, int64_t pageLeft, int64_t pageTop) const;
    void FillPaper(IPD_ViewCanvas* canvas, int64_t left, int64_t top, int64_t right, int64_t bottom) const;

    const ViewerPlacement& m_place;
    ViewerPieces& m_pieces;
    const ViewerRecording& m_recording;
    const std::vector<uint32_t>& m_versions;
};

}  // namespace orvend::engine
