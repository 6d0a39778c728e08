/*
 * Paints the view page by page from pieces that were drawn earlier; nothing is drawn or waited for
 * here. Walk turns document positions into window positions, and its two helpers cut each
 * rectangle to the window before the canvas sees it. The lookups double as use marks, so they run
 * between BeginView and Trim: the limit is applied once the view's pieces are marked.
 */
#include "engine/ViewerComposer.h"

#include <algorithm>

#include "engine/IPD_ViewCanvas.h"

namespace orvend::engine {

ViewerComposer::ViewerComposer(const ViewerPlacement& place, ViewerPieces& pieces, const ViewerRecording& recording,
                               const std::vector<uint32_t>& versions)
    : m_place(place), m_pieces(pieces), m_recording(recording), m_versions(versions)
{
}

void ViewerComposer::FillPaper(IPD_ViewCanvas* canvas, int64_t left, int64_t top, int64_t right, int64_t bottom) const
{
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, m_place.clientWidth);
    bottom = std::min<int64_t>(bottom, m_place.clientHeight);
    // A rectangle wholly outside the window has its edges crossed by the clipping and is skipped;
    // only clipped values are narrowed to int.
    if (canvas && left < right && top < bottom)
        canvas->FillPaper(int(left), int(top), int(right), int(bottom));
}

void ViewerComposer::DrawTile(IPD_ViewCanvas* canvas, const Tile& tile, int64_t pageLeft, int64_t pageTop) const
{
    const int64_t destLeft = pageLeft + tile.left, destTop = pageTop + tile.top;
    const int64_t left = std::max<int64_t>(destLeft, 0),
                  right = std::min<int64_t>(destLeft + tile.width, m_place.clientWidth);
    const int64_t top = std::max<int64_t>(destTop, 0),
                  bottom = std::min<int64_t>(destTop + tile.height, m_place.clientHeight);
    if (!canvas || left >= right || top >= bottom)
        return;
    // A tile with destLeft -100 starts at window x 0, so 100 pixels of each row are skipped; the
    // tile's full stride still leads from row to row.
    const uint8_t* first =
        tile.pixels.get() + size_t(top - destTop) * tile.Stride() + size_t(left - destLeft) * Tile::kBytesPerPixel;
    canvas->DrawPixels(first, int(right - left), int(bottom - top), int(tile.Stride()), int(left), int(top));
}

bool ViewerComposer::Walk(IPD_ViewCanvas* canvas)
{
    m_pieces.BeginView();
    if (canvas)
        canvas->FillGround();
    const ViewerPlacement::DocArea view = m_place.ViewArea();
    // Stays true for a view without pages; a stale piece is painted and still clears it.
    bool complete = true;
    for (int page : m_place.visible) {
        const DocRect rect = m_place.layout.PageRect(page);
        const int64_t left = rect.left - view.left, top = rect.top - view.top;
        int pageLeft = 0, pageTop = 0;
        // The versions are indexed unchecked, so they need an entry for each visible page.
        for (const TileKey& key : m_place.TilesOf(page, m_versions[page], view, &pageLeft, &pageTop)) {
            const Tile* tile = m_pieces.Find(key);
            if (tile) {
                DrawTile(canvas, *tile, left, top);  // a stale piece stays on show until its successor comes
            } else {
                // The paper shows where the piece will come.
                const int64_t pieceLeft = left + int64_t(key.column) * Tile::kSize;
                const int64_t pieceTop = top + int64_t(key.row) * Tile::kSize;
                // The last column and row end at the page's edge, not at the full tile size.
                FillPaper(canvas, pieceLeft, pieceTop, std::min(pieceLeft + Tile::kSize, rect.right - view.left),
                          std::min(pieceTop + Tile::kSize, rect.bottom - view.top));
            }
            // Nothing more is coming for a page whose recording went over its bound.
            if ((!tile && !m_recording.IsOverBound(page)) || (tile && m_pieces.IsStale(key, tile->annotRevision)))
                complete = false;
        }
        if (canvas)
            canvas->DrawPageDecoration(page);
    }
    m_pieces.Trim();
    return complete;
}

}  // namespace orvend::engine
