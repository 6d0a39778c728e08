#pragma once
// Internal to the engine: the viewer. Layout arithmetic is ViewerLayout's, page sizes come from
// ViewerPageSizes, rendered pieces live in ViewerTileCache, recorded page content in
// ViewerContentCache, drawing happens on ViewerRenderWorkers, jumps are kept by ViewerHistory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/IPD_Viewer.h"
#include "engine/MemoryMapIn.h"
#include "engine/ViewerAnnotChanges.h"
#include "engine/ViewerContentCache.h"
#include "engine/ViewerHistory.h"
#include "engine/ViewerLayout.h"
#include "engine/ViewerPageSizes.h"
#include "engine/ViewerTileCache.h"

class IPD_DIBitmap;
class IPD_ViewCanvas;

namespace orvend::engine {

class ViewerPageRecorder;
class ViewerRenderWorkers;

class ViewerImpl final : public IPD_Viewer {
public:
    static constexpr float kMinZoom = 0.01f;
    static constexpr float kMaxZoom = 256.0f;
    // Work of one timer step on the UI thread (recording page content) stops after this long.
    static constexpr uint32_t kStepBudgetMs = 10;
    // Until the view's first frame is shown, the UI thread waits this long for the page in view to
    // be recorded and for its pieces to be drawn: the window's first paint then shows the whole
    // page (at start-up, on a busy machine, drawing it takes longer than a step's budget), instead
    // of part of it and the rest a timer step and a paint later.
    static constexpr uint32_t kFirstFrameWaitMs = 40;
    // Page sizes read in each timer step once the view is drawn, until every page is read (the
    // pages a view or a jump needs are read at once).
    static constexpr double kPageSizeBudgetMs = 3;
    // Pages whose sizes are read when a document is bound, besides the page to show.
    static constexpr int kFirstPageSizes = 16;

    static ViewerImpl* From(IPD_Viewer* viewer) { return static_cast<ViewerImpl*>(viewer); }

    ViewerImpl();
    ~ViewerImpl();
    ViewerImpl(const ViewerImpl&) = delete;
    ViewerImpl& operator=(const ViewerImpl&) = delete;

    void Release() override;
    void SetHost(IPD_ViewerHost* host, int thumbnailMode) override;
    void SetClientSize(int width, int height) override;
    void SetDeviceOptions(int dpiX, int dpiY, const PD_ViewerOptions* options) override;
    void SetZoom(int mode, float zoom, int x, int y, int relayout) override;
    float GetZoom() override { return m_zoom; }
    int GetZoomMode() override { return m_zoomMode; }
    float GetFitZoom(int mode) override;
    void SetPageLayout(int mode, int flag) override;
    void GetPageLayout(int* mode, int* flag) override;
    void SetRotation(int quarterTurns) override;
    int GetRotation() override { return m_rotation; }
    void GetDocumentSize(int* width, int* height) override;
    int GetScrollX() override { return static_cast<int>(m_scrollX); }
    int GetScrollY() override { return static_cast<int>(m_scrollY); }
    void SetScrollX(int x) override;
    void SetScrollY(int y) override;
    void ScrollBy(int dx, int dy, int flag) override;
    int GetPageRect(PixelRect* out, int pageIndex, int flag) override;
    int GetPageBounds(PixelRect* out, int pageIndex) override;
    int GetFlowDirection() override;
    void GoToPage(int pageIndex, int flag) override;
    void GoToPagePosition(int pageIndex, float x, float y) override;
    void GoToDestination(const PD_Destination* destination) override;
    int CanGoPrevious() override { return m_history.CanGoBack() ? 1 : 0; }
    int CanGoNext() override { return m_history.CanGoForward() ? 1 : 0; }
    void GoPrevious() override;
    void GoNext() override;
    void UpdateLayout() override;
    void RefreshPages() override;
    void OnTimerStep() override;
    void FinishDeferredRender() override;
    IPD_DIBitmap* GetRenderedBitmap(int update) override;
    int PaintView(IPD_ViewCanvas* canvas, int update) override;
    void InvalidatePageRect(int pageIndex, const FloatRect& rect) override;
    int IsPageOverBound(int pageIndex) override;
    void SetHidden(int hidden) override;

    // For tests and benchmarks: the rendered-piece memory limit and what is held now.
    // The piece limit follows the view and its read-ahead area (PieceLimit) unless set here.
    void SetCacheLimit(size_t bytes)
    {
        m_tiles.SetLimit(bytes);
        m_cacheLimitSet = true;
    }
    size_t CacheLimit() const { return m_tiles.Limit(); }
    size_t ContentLimit() const { return m_contents.Limit(); }
    size_t CachedBytes() const { return m_tiles.Bytes(); }
    // Whether the view has been shown: painted into the host's window or composed into the back buffer.
    bool HasShownFrame() const { return m_framePainted || m_backBuffer; }
    size_t CachedContents() const { return m_contents.Count(); }
    // Pieces waiting for or being drawn by the workers.
    int OutstandingJobs() const;
    // Whether everything in view was in the last composed back buffer.
    bool IsViewComplete() const { return m_viewComplete; }
    bool IsHidden() const { return m_hidden; }
    // Whether the drawing threads or the recording thread exist now.
    bool HasDrawingThreads() const { return m_workers != nullptr; }
    bool HasRecorder() const { return m_recorder != nullptr; }
    // How many pages the last layout read sizes for (0 before a host is set).
    int PageSizeCount() const { return static_cast<int>(Pages().size()); }
    // How many of them are read (the others carry estimates); how long one go of reading lasts.
    int KnownPageSizes() const { return m_sizes.Known(); }
    void SetPageSizeBudget(double milliseconds) { m_pageSizeBudgetMs = milliseconds; }
    // Pages whose content was recorded off the UI thread (ViewerPageRecorder) and taken over.
    int PagesRecordedOffThread() const { return m_recordedOffThread; }
    // Pages whose recording made ahead of the viewer it took (PDSDK_PageAhead.h).
    int PagesTakenAhead() const { return m_takenAhead; }
    // Pages recorded off the UI thread and not taken over yet.
    int PagesRecordedWaiting() const;
    // For tests: while held, the drawing threads take no piece (ViewerRenderWorkers::SetHeld).
    void HoldDrawing(bool held);
    // For tests: called with the key of every piece the workers finished drawing.
    void SetTileObserver(std::function<void(const TileKey&)> observer) { m_tileObserver = std::move(observer); }

private:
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

    double ScaleX() const { return m_zoom * m_dpiX / 72.0; }
    double ScaleY() const { return m_zoom * m_dpiY / 72.0; }
    bool IsSinglePageLayout() const;
    LayoutSettings Settings() const;
    float FitZoomNow(int mode) const;
    const std::vector<PageGeometry>& Pages() const { return m_sizes.Sizes(); }
    void ReadPages();
    void RecordAheadWhileHidden(int page);
    // Adopts the page's recording made ahead of the viewer (PDSDK_PageAhead.h), when the document
    // holds one for it; false otherwise.
    bool TakePageAhead(int page, IPD_Page* enginePage);
    // Lets the document drop a page recorded ahead that the view's first pages did not take.
    void DropPageAheadNotShown();
    void ReadPageSizesThrough(int page);
    void ReadPageSizesInView();
    void ApplyPageSizes(bool changed);
    void Relayout(const Anchor* anchor);
    Anchor CaptureAnchor(int viewX, int viewY) const;
    Anchor TopCentreAnchor() const { return CaptureAnchor(m_clientWidth / 2, 0); }
    void RestoreAnchor(const Anchor& anchor);
    int64_t OriginX() const;
    int64_t OriginY() const;
    DocArea ViewArea() const;
    void SetScroll(int64_t x, int64_t y);
    void ViewChanged();
    void UpdateVisibility();
    void ShowPage(int page, bool keepX, double dx, double dy);
    bool PagePointToDoc(int page, float x, float y, double* docX, double* docY) const;
    ViewerPlace CurrentPlace() const;
    void GoToPlace(const ViewerPlace& place);
    bool TurnPage(int direction);

    // Rendering.
    void StartTimers();
    // Takes the finished pieces into the cache; whether one of them shows in the view.
    bool TakeFinishedTiles();
    // Has the workers and the recording thread tell the host of each finished piece or recorded
    // page (OnPiecesReady), or stop telling.
    void WakeHostOnFinishedPieces();
    void ScheduleTiles();
    void AddJobsForPage(int page, const DocArea& area, std::vector<struct TileJob>& jobs, uint32_t start);
    // Whether the piece is one of those the view shows now (its page in view at its size).
    bool ShowsInView(const TileKey& key) const;
    // Whether a job for that piece of the page is among these.
    static bool IsHandedOut(const std::vector<struct TileJob>& jobs, const TileKey& key);
    std::vector<TileKey> TilesOf(int page, const DocArea& area, int* pageLeft, int* pageTop) const;
    const PageContent* ContentFor(int page);
    // Whether the page is to be recorded by the recorder thread rather than here.
    bool RecordsOffThread(int page, IPD_Page* enginePage) const;
    // Stops recording off the UI thread when the document no longer shows what the recorder
    // reads; takes over what it recorded.
    void TakeRecordedPages();
    // Hands the pages gathered while scheduling to the recorder thread.
    void AskRecorder(uint32_t start);
    bool DecodesALargeImageFirst(const PageContent& content, const TileKey& key) const;
    void NoteDrawnSize(const TileKey& key);
    // Whether a piece misses a change of annotations made after it was drawn.
    bool IsStale(const TileKey& key, uint64_t annotRevision) const;
    bool HasCurrentTile(const TileKey& key) const;
    bool BackBufferFits() const;
    size_t PieceLimit() const;
    // The bytes of the piece's pixels (pieces at a page's right and bottom edges are cut there).
    static size_t PieceBytes(const TileKey& key);
    // The view and one window height above and below it: what the read-ahead draws.
    DocArea ReadAheadArea() const;
    void ReleaseOldSizeMemory();
    bool EnsureBackBuffer();
    void Compose();
    // The view has not been painted since it was shown, and its pieces are being drawn: that
    // paint waits for them (kFirstFrameWaitMs).
    bool FirstPaintWaitsForPieces() const;
    void MakeBackBufferAhead();
    void ReleaseBackBuffer();
    // Walks the view in painting order onto the canvas (null: takes the pieces in view only),
    // and works out whether everything in view is drawn.
    void ComposeInto(IPD_ViewCanvas* canvas);
    // The first paint's wait and the pieces that arrived since the last step.
    void TakeInForPaint(int update);
    // The host paints the view into its window (PaintView): no back buffer is kept.
    bool PaintsIntoWindow() const;
    void DrawTile(IPD_ViewCanvas* canvas, const Tile& tile, int64_t pageLeft, int64_t pageTop) const;
    void FillPaper(IPD_ViewCanvas* canvas, int64_t left, int64_t top, int64_t right, int64_t bottom) const;

    IPD_ViewerHost* m_host = nullptr;
    bool m_thumbnails = false;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    double m_dpiX = 96;
    double m_dpiY = 96;
    int m_gap = 8;
    int m_margin = 18;
    float m_zoom = 1.0f;
    int m_zoomMode = PD_ZOOM_CUSTOM;
    int m_layoutMode = PD_LAYOUT_CONTINUOUS;
    int m_layoutFlag = 1;
    int m_rotation = 0;
    int m_shownPage = 0;
    bool m_layoutDirty = false;
    int64_t m_scrollX = 0;
    int64_t m_scrollY = 0;

    ViewerPageSizes m_sizes;
    double m_pageSizeBudgetMs = kPageSizeBudgetMs;
    bool m_applyingSizes = false;
    bool m_endedEarlyTold = false;  // the host heard that the document ends before its count
    std::vector<uint32_t> m_versions;  // content version per page (bumped by edits)
    ViewerLayout m_layout;
    std::vector<int> m_visible;
    ViewerHistory m_history;

    uint64_t m_generation = 1;  // bumped when every rendered piece becomes invalid
    ViewerTileCache m_tiles;
    // The page size (width, height) each page had a piece drawn at last, for DecodesALargeImageFirst.
    std::unordered_map<int, std::pair<int, int>> m_drawnSizes;
    bool m_cacheLimitSet = false;
    ViewerContentCache m_contents;
    ViewerAnnotChanges m_annotChanges;
    std::function<void(const TileKey&)> m_tileObserver;
    std::set<int> m_overBoundPages;  // pages with a piece drawn over its bound
    std::unique_ptr<ViewerRenderWorkers> m_workers;
    // Records page content off the UI thread while the document is its file unchanged.
    std::unique_ptr<ViewerPageRecorder> m_recorder;
    std::vector<int> m_recordAsks;  // pages for the recorder, gathered while scheduling
    std::set<int> m_unreadOffThread;  // pages the recorder could not read: recorded here
    int m_recordedOffThread = 0;
    int m_takenAhead = 0;
    // The view has laid out its first pages, and the page recorded ahead was taken or let go.
    bool m_pageAheadSettled = false;
    bool m_waitingForRecorder = false;  // scheduling again after a wait for the recorder
    IPD_DIBitmap* m_backBuffer = nullptr;
    // The first frame's back buffer, made while its pieces are drawn and mapped in meanwhile
    // (MakeBackBufferAhead); the first composition takes it over.
    IPD_DIBitmap* m_backBufferAhead = nullptr;
    MemoryMapIn m_backBufferMapIn;
    bool m_framePainted = false;  // the host painted the view into its window (PaintView)
    bool m_composeNeeded = true;
    bool m_scheduleNeeded = true;  // the view changed since the workers were last given jobs
    bool m_viewComplete = false;
    bool m_firstPaintWaited = false;  // the first paint of the view has waited for its pieces
    bool m_composedForPaint = false;  // pieces put on show by a paint: the next step tells the host
    bool m_listsDeferred = false;  // page content still to be recorded in a later step
    bool m_prefetch = false;  // render ahead around the view (after the view was still)
    bool m_timerRunning = false;
    bool m_hidden = false;  // SetHidden: nothing is drawn, nothing drawn is held
    bool m_drawingHeld = false;  // HoldDrawing
};

}  // namespace orvend::engine
