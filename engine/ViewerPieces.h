#pragma once
// Internal to the engine: the viewer's drawn pieces and the read-ahead's scheduling. Keeps the
// pieces of the view and of the read-ahead within their limit (ViewerTileCache), hands the pieces
// missing there to the drawing threads (ViewerRenderWorkers), nearest the middle of the window
// first, and takes in what they drew. The drawing threads are the document's, shared with its other
// viewers (DocumentImpl::ViewerWorkers): this viewer hands its jobs through a lane of its own, the
// page view's drawn before the thumbnail strip's. UI thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ViewerAnnotChanges.h"
#include "engine/ViewerPlacement.h"
#include "engine/ViewerRecording.h"
#include "engine/ViewerTileCache.h"

class IPD_ViewerHost;

namespace orvend::engine {

class ViewerRenderWorkers;
struct TileJob;

class ViewerPieces {
public:
    // Work of one scheduling step on the UI thread (recording page content) stops after this long.
    static constexpr uint32_t kStepBudgetMs = 10;

    ViewerPieces(const ViewerPlacement& place, ViewerRecording& recording, const ViewerAnnotChanges& annots,
                 std::vector<uint32_t>& versions);
    ~ViewerPieces();
    ViewerPieces(const ViewerPieces&) = delete;
    ViewerPieces& operator=(const ViewerPieces&) = delete;

    void SetHost(IPD_ViewerHost* host) { m_host = host; }
    // Every piece drawn or being drawn is invalid from now on (a new document, new pages).
    void NewGeneration();
    // Forgets which pages had a piece drawn over its bound.
    void ClearOverBound() { m_overBoundPages.clear(); }
    // Whether a piece of the page was drawn over its bound.
    bool IsOverBound(int page) const { return m_overBoundPages.count(page) != 0; }

    // The limit follows the view and its read-ahead area (PieceLimit) unless fixed here.
    void FixLimit(size_t bytes);
    void FollowView();
    size_t Limit() const { return m_tiles.Limit(); }
    size_t Bytes() const { return m_tiles.Bytes(); }
    // Keeps the pieces within the limit; those of the read-ahead are the last to go.
    void Trim();
    // Drops the pieces of page sizes the layout no longer has (a fit zoom follows the window).
    void DropOldSizes();

    // Hands the pieces missing in view, and with prefetch those of the read-ahead area, to the
    // drawing threads (started when needed); whether pages not recorded yet wait for a later step.
    bool Schedule(bool prefetch, uint32_t start);
    // Takes the finished pieces into the cache; whether one of them shows in the view.
    bool TakeFinished();
    // The piece for the view (marked as used in it), or null; BeginView starts a new view.
    const Tile* Find(const TileKey& key) { return m_tiles.Find(key); }
    void BeginView() { m_tiles.BeginView(); }
    // Whether a piece misses a change of annotations made after it was drawn.
    bool IsStale(const TileKey& key, uint64_t annotRevision) const;

    // Has the drawing threads tell the host of each finished piece (OnPiecesReady), or stop.
    void WakeHostOnFinished();
    // Stops this viewer's pieces on the drawing threads (its lane closed; the document's other
    // viewers go on); the display lists its jobs held go with them.
    void StopDrawing();
    bool HasWorkers() const { return m_workers != nullptr; }
    // The drawing threads this viewer uses now (null before it needs them).
    const ViewerRenderWorkers* Workers() const { return m_workers.get(); }
    // Pieces waiting for or being drawn by the workers.
    int Outstanding() const;
    int FinishedWaiting() const;
    // Waits at most that long until the workers have nothing left to draw.
    void WaitUntilIdle(uint32_t milliseconds);
    // For tests: while held, the drawing threads take no piece (ViewerRenderWorkers::SetHeld).
    void HoldDrawing(bool held);
    // For tests: called with the key of every piece the workers finished drawing.
    void SetTileObserver(std::function<void(const TileKey&)> observer) { m_tileObserver = std::move(observer); }

private:
    using DocArea = ViewerPlacement::DocArea;

    void StartWorkers();
    // Adds the jobs for the page's pieces in the area not drawn or handed out yet; true when the
    // page waits for a later step (not recorded yet, the step's budget spent).
    bool AddJobsForPage(int page, const DocArea& area, std::vector<TileJob>& jobs, uint32_t start);
    // Whether a job for that piece of the page is among these.
    static bool IsHandedOut(const std::vector<TileJob>& jobs, const TileKey& key);
    bool DecodesALargeImageFirst(const PageContent& content, const TileKey& key) const;
    void NoteDrawnSize(const TileKey& key);
    bool HasCurrentTile(const TileKey& key) const;
    size_t PieceLimit() const;
    // The bytes of the piece's pixels (pieces at a page's right and bottom edges are cut there).
    static size_t PieceBytes(const TileKey& key);

    const ViewerPlacement& m_place;
    ViewerRecording& m_recording;
    const ViewerAnnotChanges& m_annots;
    std::vector<uint32_t>& m_versions;  // content version per page (bumped by edits)
    IPD_ViewerHost* m_host = nullptr;
    uint64_t m_generation = 1;  // bumped when every rendered piece becomes invalid
    ViewerTileCache m_tiles;
    // The page size (width, height) each page had a piece drawn at last, for DecodesALargeImageFirst.
    std::unordered_map<int, std::pair<int, int>> m_drawnSizes;
    bool m_limitFixed = false;
    std::set<int> m_overBoundPages;  // pages with a piece drawn over its bound
    std::shared_ptr<ViewerRenderWorkers> m_workers;  // the document's, through this lane
    int m_lane = 0;
    std::function<void(const TileKey&)> m_tileObserver;
    bool m_drawingHeld = false;  // HoldDrawing
};

}  // namespace orvend::engine
