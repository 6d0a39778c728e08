#pragma once
// Internal to the engine: the viewer. It answers the host's calls and runs the steps; the work is
// its collaborators': ViewerPlacement (where the pages lie, what the window shows, the
// read-ahead's area), ViewerPageSizes (page sizes, read as needed), ViewerRecording (the recorded
// content of the pages and the thread that records it), ViewerPieces (the drawn pieces, the
// drawing threads and the read-ahead's scheduling), ViewerComposer (the view onto a canvas),
// ViewerBackBuffer (the bitmap of a host that takes one), ViewerHistory (the places left by jumps).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/IPD_Viewer.h"
#include "engine/ViewerAnnotChanges.h"
#include "engine/ViewerBackBuffer.h"
#include "engine/ViewerComposer.h"
#include "engine/ViewerHistory.h"
#include "engine/ViewerPageSizes.h"
#include "engine/ViewerPieces.h"
#include "engine/ViewerPlacement.h"
#include "engine/ViewerRecording.h"

class IPD_DIBitmap;
class IPD_ViewCanvas;

namespace orvend::engine {

class ViewerPageSizeWorker;

class ViewerImpl final : public IPD_Viewer {
public:
    static constexpr float kMinZoom = ViewerPlacement::kMinZoom;
    static constexpr float kMaxZoom = ViewerPlacement::kMaxZoom;
    // Work of one timer step on the UI thread (recording page content) stops after this long.
    static constexpr uint32_t kStepBudgetMs = ViewerPieces::kStepBudgetMs;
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
    float GetZoom() override { return m_place.zoom; }
    int GetZoomMode() override { return m_place.zoomMode; }
    float GetFitZoom(int mode) override;
    void SetPageLayout(int mode, int flag) override;
    void GetPageLayout(int* mode, int* flag) override;
    void SetRotation(int quarterTurns) override;
    int GetRotation() override { return m_place.rotation; }
    void GetDocumentSize(int* width, int* height) override;
    int GetScrollX() override { return static_cast<int>(m_place.scrollX); }
    int GetScrollY() override { return static_cast<int>(m_place.scrollY); }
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
    int ReleaseIdleMemory() override;
    IPD_DIBitmap* GetRenderedBitmap(int update) override;
    int PaintView(IPD_ViewCanvas* canvas, int update) override;
    void InvalidatePageRect(int pageIndex, const FloatRect& rect) override;
    int IsPageOverBound(int pageIndex) override;
    void SetHidden(int hidden) override;

    // For tests and benchmarks: the rendered-piece memory limit and what is held now.
    // The piece limit follows the view and its read-ahead area (ViewerPieces) unless set here.
    void SetCacheLimit(size_t bytes) { m_pieces.FixLimit(bytes); }
    size_t CacheLimit() const { return m_pieces.Limit(); }
    size_t ContentLimit() const { return m_recording.Limit(); }
    size_t CachedBytes() const { return m_pieces.Bytes(); }
    // Whether the view has been shown: painted into the host's window or composed into the back buffer.
    bool HasShownFrame() const { return m_framePainted || m_backBuffer.Get(); }
    size_t CachedContents() const { return m_recording.Count(); }
    // Pieces waiting for or being drawn by the workers.
    int OutstandingJobs() const { return m_pieces.Outstanding(); }
    // Pieces the drawing threads finished that the viewer has not taken yet.
    int PiecesNotTaken() const { return m_pieces.FinishedWaiting(); }
    // Whether everything in view was in the last composed back buffer.
    bool IsViewComplete() const { return m_viewComplete; }
    bool IsHidden() const { return m_hidden; }
    // Whether the drawing threads or the recording thread exist now.
    bool HasDrawingThreads() const { return m_pieces.HasWorkers(); }
    bool HasRecorder() const { return m_recording.HasRecorder(); }
    // The recorder and the drawing threads this viewer uses now (null before it needs them); the
    // document's, shared with its other viewers.
    const ViewerPageRecorder* Recorder() const { return m_recording.Recorder(); }
    const ViewerRenderWorkers* Workers() const { return m_pieces.Workers(); }
    // How many pages the last layout read sizes for (0 before a host is set).
    int PageSizeCount() const { return static_cast<int>(Pages().size()); }
    // How many of them are read (the others carry estimates); how long one go of reading lasts.
    int KnownPageSizes() const { return m_sizes.Known(); }
    void SetPageSizeBudget(double milliseconds) { m_pageSizeBudgetMs = milliseconds; }
    // Pages whose content was recorded off the UI thread (ViewerPageRecorder) and taken over.
    int PagesRecordedOffThread() const { return m_recording.RecordedOffThread(); }
    // Pages whose recording made ahead of the viewer it took (PDSDK_PageAhead.h).
    int PagesTakenAhead() const { return m_recording.TakenAhead(); }
    // Pages recorded off the UI thread and not taken over yet.
    int PagesRecordedWaiting() const { return m_recording.RecordedWaiting(); }
    // Whether the page's recorded content is kept.
    bool HasContent(int page) const { return m_recording.Has(page); }
    // The way the reader last moved through the document: 1 towards its end, −1 towards its start.
    int ReadingDirection() const { return m_place.readingDirection; }
    // For tests: while held, the drawing threads take no piece (ViewerRenderWorkers::SetHeld).
    void HoldDrawing(bool held) { m_pieces.HoldDrawing(held); }
    // For tests: called with the key of every piece the workers finished drawing.
    void SetTileObserver(std::function<void(const TileKey&)> observer)
    {
        m_pieces.SetTileObserver(std::move(observer));
    }

private:
    using Anchor = ViewerPlacement::Anchor;
    using DocArea = ViewerPlacement::DocArea;

    const std::vector<PageGeometry>& Pages() const { return m_sizes.Sizes(); }
    void ReadPages();
    // The far reading of the page sizes for ViewerPageSizes::ReadFarPages: the document's, shared
    // with its other viewers, while the host shows that document.
    std::shared_ptr<ViewerPageSizeWorker> FarPageSizes(pdf_document* doc, int count);
    void ReadPageSizesThrough(int page);
    void ReadPageSizesInView();
    void ApplyPageSizes(bool changed);
    void Relayout(const Anchor* anchor);
    void ViewChanged();
    void UpdateVisibility();
    void ShowPage(int page, bool keepX, double dx, double dy);
    void GoToPlace(const ViewerPlace& place);
    bool TurnPage(int direction);

    // Rendering.
    void StartTimers();
    // Has the workers and the recording thread tell the host of each finished piece or recorded
    // page (OnPiecesReady), or stop telling.
    void WakeHostOnFinishedPieces();
    void ScheduleTiles();
    // Hands the pages gathered while scheduling to the recorder thread.
    void AskRecorder(uint32_t start);

    void ReleaseOldSizeMemory();
    void Compose();
    // The view has not been painted since it was shown, and its pieces are being drawn: that
    // paint waits for them (kFirstFrameWaitMs).
    bool FirstPaintWaitsForPieces() const;
    // The first paint's wait and the pieces that arrived since the last step.
    void TakeInForPaint(int update);
    // The host paints the view into its window (PaintView): no back buffer is kept.
    bool PaintsIntoWindow() const;

    IPD_ViewerHost* m_host = nullptr;
    bool m_layoutDirty = false;

    ViewerPageSizes m_sizes;
    ViewerPlacement m_place{m_sizes};
    double m_pageSizeBudgetMs = kPageSizeBudgetMs;
    bool m_applyingSizes = false;
    bool m_endedEarlyTold = false;  // the host heard that the document ends before its count
    std::vector<uint32_t> m_versions;  // content version per page (bumped by edits)
    ViewerHistory m_history;

    ViewerAnnotChanges m_annotChanges;
    ViewerRecording m_recording{m_place, m_annotChanges};
    // Declared after what its drawing threads' jobs use: it goes first.
    ViewerPieces m_pieces{m_place, m_recording, m_annotChanges, m_versions};
    ViewerComposer m_composer{m_place, m_pieces, m_recording, m_versions};
    bool m_waitingForRecorder = false;  // scheduling again after a wait for the recorder
    ViewerBackBuffer m_backBuffer{m_place};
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
};

}  // namespace orvend::engine
