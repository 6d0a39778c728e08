#include "engine/ViewerImpl.h"

#include "engine/ViewerBackBufferCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/AllocatorTuning.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_ViewerHost.h"
#include "engine/ViewerPageSizeWorker.h"

namespace orvend::engine {
namespace {

bool IsFitMode(int mode)
{
    return mode == PD_ZOOM_FIT_PAGE || mode == PD_ZOOM_FIT_WIDTH || mode == PD_ZOOM_FIT_HEIGHT ||
        mode == PD_ZOOM_FIT_WINDOW;
}

bool IsKnownZoomMode(int mode)
{
    return mode == PD_ZOOM_CUSTOM || mode == PD_ZOOM_ACTUAL_SIZE || IsFitMode(mode);
}

PixelRect ToPixelRect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    using P = ViewerPlacement;
    return PixelRect{P::ToInt(left), P::ToInt(top), P::ToInt(right), P::ToInt(bottom)};
}

}  // namespace

ViewerImpl::ViewerImpl() = default;

ViewerImpl::~ViewerImpl()
{
    m_recording.Stop();  // stops the page being recorded for this viewer alone
    m_pieces.StopDrawing();  // stops this viewer's pieces; each job holds the content it draws
    m_recording.Clear();
    m_backBuffer.Release();
}

void ViewerImpl::Release()
{
    delete this;
}

// ---- settings -------------------------------------------------------------------------------

void ViewerImpl::SetHost(IPD_ViewerHost* host, int thumbnailMode)
{
    m_host = host;
    m_recording.SetHost(host);
    m_pieces.SetHost(host);
    WakeHostOnFinishedPieces();
    m_place.thumbnails = thumbnailMode != 0;
    m_pieces.NewGeneration();
    m_pieces.FollowView();
    m_recording.Clear();
    m_annotChanges.Clear();
    m_place.visible.clear();
    m_place.scrollX = m_place.scrollY = 0;
    m_place.shownPage = 0;
    ReadPages();
    Relayout(nullptr);
}

void ViewerImpl::ReadPages()
{
    IPD_Document* document = m_host ? m_host->GetDocument() : nullptr;
    m_pieces.ClearOverBound();
    m_recording.Start(document);
    WakeHostOnFinishedPieces();
    m_sizes.Start(document);
    m_endedEarlyTold = false;
    m_versions.assign(Pages().size(), 0);
    m_place.shownPage = std::clamp(m_place.shownPage, 0, std::max(0, static_cast<int>(Pages().size()) - 1));
    // The page to show and the first pages (all of a short document); others are read as they
    // come into view, and the rest once the view is shown.
    m_sizes.ReadThrough(std::max(m_place.shownPage, kFirstPageSizes - 1));
}

void ViewerImpl::ApplyPageSizes(bool changed)
{
    if (!changed)
        return;
    // The document ended before its count (its count says so now too): nothing may stay on or
    // go back to the pages that are not there.
    const int count = static_cast<int>(Pages().size());
    const bool endedNow = m_sizes.EndedEarly() && !m_endedEarlyTold;
    if (m_sizes.EndedEarly()) {
        m_history.ForgetPagesFrom(count);
        m_place.shownPage = std::clamp(m_place.shownPage, 0, std::max(0, count - 1));
        m_endedEarlyTold = true;
    }
    // The layout was made with estimates that proved wrong: made again, the view stays on what
    // it showed.
    const Anchor anchor = m_place.TopCentreAnchor();
    const bool nested = m_applyingSizes;
    m_applyingSizes = true;
    Relayout(&anchor);
    m_applyingSizes = nested;
    if (endedNow && m_host)
        m_host->OnDocumentEndedEarly();
}

std::shared_ptr<ViewerPageSizeWorker> ViewerImpl::FarPageSizes(pdf_document* doc, int count)
{
    DocumentImpl* document = m_host ? DocumentImpl::From(m_host->GetDocument()) : nullptr;
    if (document && document->PdfDocument() == doc)
        return document->ViewerFarSizes(count);
    return ViewerPageSizeWorker::Start(doc, count);
}

void ViewerImpl::ReadPageSizesThrough(int page)
{
    if (page >= m_sizes.Known())
        ApplyPageSizes(m_sizes.ReadThrough(page));
}

// Pages coming into view are shown at their real sizes, not estimates.
void ViewerImpl::ReadPageSizesInView()
{
    if (m_sizes.Complete() || m_applyingSizes || m_place.clientWidth <= 0 || m_place.clientHeight <= 0)
        return;
    const DocArea view = m_place.ViewArea();
    const std::vector<int> pages = m_place.layout.PagesIn(view.left, view.top, view.right, view.bottom);
    if (!pages.empty())
        ReadPageSizesThrough(pages.back());
}

void ViewerImpl::SetClientSize(int width, int height)
{
    const Anchor anchor = m_place.TopCentreAnchor();
    const bool resized = width != m_place.clientWidth || height != m_place.clientHeight;
    m_place.clientWidth = std::max(0, width);
    m_place.clientHeight = std::max(0, height);
    Relayout(&anchor);
    if (resized)
        ReleaseOldSizeMemory();
}

void ViewerImpl::ReleaseOldSizeMemory()
{
    // Pieces drawn for page sizes the new window no longer shows (a fit zoom follows the window)
    // would only wait to be dropped as least recently used.
    m_pieces.DropOldSizes();
    m_backBuffer.ReleaseIfMuchLarger();
}

void ViewerImpl::SetDeviceOptions(int dpiX, int dpiY, const PD_ViewerOptions* options)
{
    const Anchor anchor = m_place.TopCentreAnchor();
    m_place.dpiX = dpiX > 0 ? dpiX : 96;
    m_place.dpiY = dpiY > 0 ? dpiY : 96;
    const PD_ViewerOptions chosen = options ? *options : PD_ViewerOptions{};
    if (chosen.layoutMode >= PD_LAYOUT_SINGLE_PAGE && chosen.layoutMode <= PD_LAYOUT_CONTINUOUS_FACING) {
        m_place.layoutMode = chosen.layoutMode;
        m_place.layoutFlag = chosen.layoutFlag;
    }
    m_place.rotation = ((chosen.rotation % 4) + 4) % 4;
    m_place.zoom = ViewerPlacement::ClampZoom(chosen.zoom);
    m_place.zoomMode = PD_ZOOM_CUSTOM;
    m_place.gap = std::max(0, chosen.pageGap);
    m_place.margin = std::max(0, chosen.margin);
    Relayout(&anchor);
}

void ViewerImpl::SetZoom(int mode, float zoom, int x, int y, int relayout)
{
    if (!IsKnownZoomMode(mode))
        return;
    const Anchor anchor = (x == -1 && y == -1) ? m_place.TopCentreAnchor() : m_place.CaptureAnchor(x, y);
    m_place.zoomMode = mode;
    if (mode == PD_ZOOM_CUSTOM)
        m_place.zoom = ViewerPlacement::ClampZoom(zoom);
    else if (mode == PD_ZOOM_ACTUAL_SIZE)
        m_place.zoom = 1.0f;
    if (!relayout) {
        m_layoutDirty = true;  // fit zooms are computed when the layout is made
        return;
    }
    Relayout(&anchor);
}

float ViewerImpl::GetFitZoom(int mode)
{
    if (IsFitMode(mode))
        return m_place.FitZoom(mode);
    return mode == PD_ZOOM_ACTUAL_SIZE ? 1.0f : m_place.zoom;
}

void ViewerImpl::SetPageLayout(int mode, int flag)
{
    if (mode < PD_LAYOUT_SINGLE_PAGE || mode > PD_LAYOUT_CONTINUOUS_FACING)
        return;
    const Anchor anchor = m_place.TopCentreAnchor();
    m_place.layoutMode = mode;
    m_place.layoutFlag = flag;
    Relayout(&anchor);
}

void ViewerImpl::GetPageLayout(int* mode, int* flag)
{
    if (mode)
        *mode = m_place.layoutMode;
    if (flag)
        *flag = m_place.layoutFlag;
}

void ViewerImpl::SetRotation(int quarterTurns)
{
    const Anchor anchor = m_place.TopCentreAnchor();
    m_place.rotation = ((quarterTurns % 4) + 4) % 4;
    Relayout(&anchor);
}

// ---- layout and scrolling -------------------------------------------------------------------

void ViewerImpl::Relayout(const Anchor* anchor)
{
    if (IsFitMode(m_place.zoomMode))
        m_place.zoom = m_place.FitZoom(m_place.zoomMode);
    if (m_place.IsSinglePageLayout() && anchor && anchor->page >= 0)
        m_place.shownPage = anchor->page;
    m_layoutDirty = false;
    m_place.layout.Build(Pages(), m_place.Settings());
    if (anchor && anchor->page >= 0 && anchor->page < m_place.layout.PageCount())
        m_place.RestoreAnchor(*anchor);
    else
        m_place.SetScroll(m_place.scrollX, m_place.scrollY);
    ViewChanged();
}

void ViewerImpl::GetDocumentSize(int* width, int* height)
{
    if (width)
        *width = ViewerPlacement::ToInt(m_place.layout.Width());
    if (height)
        *height = ViewerPlacement::ToInt(m_place.layout.Height());
}

void ViewerImpl::SetScrollX(int x)
{
    const int64_t before = m_place.scrollX;
    m_place.SetScroll(x, m_place.scrollY);
    if (m_place.scrollX != before)
        ViewChanged();
}

void ViewerImpl::SetScrollY(int y)
{
    const int64_t before = m_place.scrollY;
    const Anchor from = m_place.TopCentreAnchor();
    m_place.SetScroll(m_place.scrollX, y);
    if (m_place.scrollY == before)
        return;
    m_place.FollowReader(from);
    ViewChanged();
}

void ViewerImpl::ScrollBy(int dx, int dy, int flag)
{
    const int64_t maxY = std::max<int64_t>(0, m_place.layout.Height() - m_place.clientHeight);
    // Scrolling on from the end of the page (pair) shown turns to the next or previous one.
    if (m_place.IsSinglePageLayout() && flag == 0 && dy != 0) {
        if (dy > 0 && m_place.scrollY >= maxY && TurnPage(+1))
            return;
        if (dy < 0 && m_place.scrollY <= 0 && TurnPage(-1))
            return;
    }
    const int64_t beforeX = m_place.scrollX, beforeY = m_place.scrollY;
    const Anchor from = m_place.TopCentreAnchor();
    m_place.SetScroll(m_place.scrollX + dx, m_place.scrollY + dy);
    if (m_place.scrollX == beforeX && m_place.scrollY == beforeY)
        return;
    m_place.FollowReader(from);
    ViewChanged();
}

bool ViewerImpl::TurnPage(int direction)
{
    const int perRow = m_place.layout.PagesPerRow();
    const int target = m_place.layout.FirstPageOfRow(m_place.shownPage) + direction * perRow;
    if (target < 0 || target >= static_cast<int>(Pages().size()))
        return false;
    ReadPageSizesThrough(std::min(target + perRow, static_cast<int>(Pages().size())) - 1);
    m_place.readingDirection = direction;
    m_place.shownPage = target;
    m_place.layout.Build(Pages(), m_place.Settings());
    // Forwards the new page shows from its top, backwards from its bottom.
    m_place.SetScroll(m_place.scrollX, direction > 0 ? 0 : std::numeric_limits<int64_t>::max());
    ViewChanged();
    return true;
}

int ViewerImpl::GetPageRect(PixelRect* out, int pageIndex, int flag)
{
    if (!out)
        return PD_ERROR;
    *out = PixelRect{};
    ReadPageSizesThrough(pageIndex);
    if (!m_place.layout.IsLaidOut(pageIndex))
        return PD_ERROR;
    const DocRect rect = m_place.layout.PageRect(pageIndex);
    if (flag == 1) {
        *out = ToPixelRect(rect.left, rect.top, rect.right, rect.bottom);
        return PD_OK;
    }
    const DocArea view = m_place.ViewArea();
    *out = ToPixelRect(rect.left - view.left, rect.top - view.top, rect.right - view.left, rect.bottom - view.top);
    return PD_OK;
}

int ViewerImpl::GetPageBounds(PixelRect* out, int pageIndex)
{
    if (!out)
        return PD_ERROR;
    *out = PixelRect{};
    ReadPageSizesThrough(pageIndex);
    if (!m_place.layout.IsLaidOut(pageIndex))
        return PD_ERROR;
    const DocRect rect = m_place.layout.Bounds(pageIndex);
    const DocArea view = m_place.ViewArea();
    *out = ToPixelRect(rect.left - view.left, rect.top - view.top, rect.right - view.left, rect.bottom - view.top);
    return PD_OK;
}

int ViewerImpl::GetFlowDirection()
{
    if (m_place.layout.PageCount() == 0)
        return PD_FLOW_NONE;
    return m_place.layout.PagesPerRow() > 1 ? PD_FLOW_HORIZONTAL : PD_FLOW_VERTICAL;
}

void ViewerImpl::ViewChanged()
{
    ReadPageSizesInView();
    UpdateVisibility();
    m_composeNeeded = true;
    m_scheduleNeeded = true;
    m_prefetch = false;
    StartTimers();
}

void ViewerImpl::UpdateVisibility()
{
    std::vector<int> gone, came;
    m_place.UpdateVisible(&gone, &came);
    if (!m_host)
        return;
    for (int page : gone)
        m_host->OnPageVisibilityChanged(page, 0);
    for (int page : came)
        m_host->OnPageVisibilityChanged(page, 1);
}

// ---- navigation -----------------------------------------------------------------------------

void ViewerImpl::ShowPage(int page, bool keepX, double dx, double dy)
{
    ReadPageSizesThrough(page);
    const Anchor from = m_place.TopCentreAnchor();
    m_recording.RecordAhead(page);
    if (m_place.IsSinglePageLayout() && !m_place.layout.IsLaidOut(page)) {
        m_place.shownPage = page;
        m_place.layout.Build(Pages(), m_place.Settings());
    }
    const DocRect rect = m_place.layout.PageRect(page);
    const int64_t x = keepX ? m_place.scrollX : std::llround(rect.left + dx) + m_place.OriginX();
    m_place.SetScroll(x, std::llround(rect.top + dy) + m_place.OriginY());
    m_place.FollowReader(from);
    ViewChanged();
}

void ViewerImpl::GoToPage(int pageIndex, int flag)
{
    if (pageIndex < 0 || pageIndex >= m_place.layout.PageCount())
        return;
    if (flag == 1)
        m_history.Record(m_place.CurrentPlace());
    // A thumbnail is shown from the top of its cell, so that its frame is not cut off.
    ReadPageSizesThrough(pageIndex);
    // Reading may find that the document ends before the page.
    if (pageIndex >= m_place.layout.PageCount())
        pageIndex = m_place.layout.PageCount() - 1;
    if (pageIndex < 0)
        return;
    const int64_t above =
        m_place.thumbnails ? m_place.layout.PageRect(pageIndex).top - m_place.layout.Bounds(pageIndex).top : 0;
    ShowPage(pageIndex, true, 0, -static_cast<double>(above));
}

void ViewerImpl::GoToPagePosition(int pageIndex, float x, float y)
{
    if (pageIndex < 0 || pageIndex >= m_place.layout.PageCount())
        return;
    m_history.Record(m_place.CurrentPlace());
    ShowPage(pageIndex, false, x * m_place.ScaleX(), y * m_place.ScaleY());
}

void ViewerImpl::GoToDestination(const PD_Destination* destination)
{
    if (!destination || destination->pageIndex < 0 || destination->pageIndex >= m_place.layout.PageCount())
        return;
    const int kind = destination->kind;
    if (kind < PD_DEST_XYZ || kind > PD_DEST_FITBV)
        return;
    const int page = destination->pageIndex;
    const float* values = destination->values;
    ReadPageSizesThrough(page);
    m_recording.RecordAhead(page);
    m_history.Record(m_place.CurrentPlace());
    const Anchor from = m_place.TopCentreAnchor();
    if (m_place.IsSinglePageLayout())
        m_place.shownPage = page;

    switch (kind) {
    case PD_DEST_XYZ:
        if (values[2] > 0) {
            m_place.zoomMode = PD_ZOOM_CUSTOM;
            m_place.zoom = ViewerPlacement::ClampZoom(values[2]);
        }
        break;
    case PD_DEST_FIT:
    case PD_DEST_FITB: m_place.zoomMode = PD_ZOOM_FIT_PAGE; break;
    case PD_DEST_FITH:
    case PD_DEST_FITBH: m_place.zoomMode = PD_ZOOM_FIT_WIDTH; break;
    case PD_DEST_FITV:
    case PD_DEST_FITBV: m_place.zoomMode = PD_ZOOM_FIT_HEIGHT; break;
    case PD_DEST_FITR: {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Relayout(nullptr);
        if (m_place.PagePointToDoc(page, values[0], values[1], &x0, &y0) &&
            m_place.PagePointToDoc(page, values[2], values[3], &x1, &y1)) {
            const double width = std::max(1.0, std::fabs(x1 - x0)), height = std::max(1.0, std::fabs(y1 - y0));
            m_place.zoomMode = PD_ZOOM_CUSTOM;
            m_place.zoom = ViewerPlacement::ClampZoom(
                m_place.zoom * std::min(m_place.clientWidth / width, m_place.clientHeight / height));
        }
        break;
    }
    default: break;
    }
    Relayout(nullptr);

    const DocRect rect = m_place.layout.PageRect(page);
    const auto given = [](float value) { return !std::isnan(value); };
    int64_t x = m_place.scrollX, y = rect.top + m_place.OriginY();
    double docX = 0, docY = 0;
    if (kind == PD_DEST_XYZ) {
        // The page's left and top edges stand in for a coordinate that is not given.
        const PageGeometry& geometry = Pages()[page];
        const float left = given(values[0]) ? values[0] : geometry.left;
        const float top = given(values[1]) ? values[1] : geometry.bottom + geometry.height;
        if (m_place.PagePointToDoc(page, left, top, &docX, &docY)) {
            if (given(values[0]))
                x = std::llround(docX) + m_place.OriginX();
            y = given(values[1]) ? std::llround(docY) + m_place.OriginY() : (given(values[0]) ? m_place.scrollY : y);
        }
    } else if ((kind == PD_DEST_FITH || kind == PD_DEST_FITBH) && given(values[0])) {
        if (m_place.PagePointToDoc(page, Pages()[page].left, values[0], &docX, &docY))
            y = std::llround(docY) + m_place.OriginY();
    } else if ((kind == PD_DEST_FITV || kind == PD_DEST_FITBV) && given(values[0])) {
        if (m_place.PagePointToDoc(page, values[0], Pages()[page].bottom + Pages()[page].height, &docX, &docY))
            x = std::llround(docX) + m_place.OriginX();
    } else if (kind == PD_DEST_FITR) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (m_place.PagePointToDoc(page, values[0], values[1], &x0, &y0) &&
            m_place.PagePointToDoc(page, values[2], values[3], &x1, &y1)) {
            x = std::llround((x0 + x1) / 2) + m_place.OriginX() - m_place.clientWidth / 2;
            y = std::llround((y0 + y1) / 2) + m_place.OriginY() - m_place.clientHeight / 2;
        }
    }
    m_place.SetScroll(x, y);
    m_place.FollowReader(from);
    ViewChanged();
}

void ViewerImpl::GoToPlace(const ViewerPlace& place)
{
    if (place.page < 0 || place.page >= m_place.layout.PageCount())
        return;
    ShowPage(place.page, false, place.x * m_place.ScaleX(), place.y * m_place.ScaleY());
}

void ViewerImpl::GoPrevious()
{
    ViewerPlace target;
    if (m_history.GoBack(m_place.CurrentPlace(), &target))
        GoToPlace(target);
}

void ViewerImpl::GoNext()
{
    ViewerPlace target;
    if (m_history.GoForward(m_place.CurrentPlace(), &target))
        GoToPlace(target);
}

// ---- changes of the document ----------------------------------------------------------------

void ViewerImpl::UpdateLayout()
{
    IPD_Document* document = m_host ? m_host->GetDocument() : nullptr;
    const int count = document ? document->CountPages() : 0;
    if (count != static_cast<int>(Pages().size())) {
        RefreshPages();
        return;
    }
    bool contentChanged = false;
    for (int page : m_place.visible) {
        if (m_recording.DropIfChanged(page)) {
            ++m_versions[page];
            contentChanged = true;
        }
    }
    if (m_layoutDirty) {
        const Anchor anchor = m_place.TopCentreAnchor();
        Relayout(&anchor);
    } else if (contentChanged) {
        ViewChanged();
    }
}

void ViewerImpl::RefreshPages()
{
    Anchor anchor = m_place.TopCentreAnchor();
    m_pieces.NewGeneration();
    m_recording.Clear();
    m_annotChanges.Clear();
    ReadPages();
    m_history.ForgetPagesFrom(static_cast<int>(Pages().size()));
    if (anchor.page >= static_cast<int>(Pages().size()))
        anchor.page = static_cast<int>(Pages().size()) - 1;
    Relayout(&anchor);
}

// ---- rendering ------------------------------------------------------------------------------

void ViewerImpl::StartTimers()
{
    if (!m_host || m_hidden)
        return;
    // Every change restarts both timers, so the deferred render waits for a still view.
    m_host->StartTimer();
    m_timerRunning = true;
}

void ViewerImpl::OnTimerStep()
{
    if (!m_host)
        return;
    if (m_hidden) {
        m_host->StopTimer();
        m_timerRunning = false;
        return;
    }
    if (m_pieces.TakeFinished())
        m_composeNeeded = true;
    else if (!m_composeNeeded)
        m_pieces.Trim();  // pieces drawn ahead push out those left behind now; the view's stay marked
    ScheduleTiles();
    const bool wasComplete = m_viewComplete;
    // Before a first paint that waits for the pieces, composing is left to that paint: composed
    // now, the view would be paper only, and the UI thread would be busy with it while the window
    // is being mapped (2 ms at start-up, twice).
    const bool deferred = m_composeNeeded && FirstPaintWaitsForPieces();
    const bool composed = m_composeNeeded && !deferred;
    if (deferred && !PaintsIntoWindow())
        m_backBuffer.MakeAhead();
    if (composed)
        Compose();
    // A paint that took in pieces may have shown only part of the view: the host repaints it all.
    if (composed || deferred || std::exchange(m_composedForPaint, false)) {
        if (m_viewComplete && !wasComplete)
            m_host->InvalidateNow(0);
        else
            m_host->Invalidate(0);
    }
    // Once the view is shown, the sizes of the pages not read yet, as the far reading delivers
    // them. A wrong estimate lays the pages out again, and the timer goes on to compose that.
    if (m_viewComplete && !m_composeNeeded && !m_sizes.Complete())
        ApplyPageSizes(m_sizes.ReadFarPages(
            m_pageSizeBudgetMs, [this](pdf_document* doc, int count) { return FarPageSizes(doc, count); }));
    if (m_viewComplete && !m_composeNeeded && !m_listsDeferred && m_sizes.Complete()) {
        if (m_timerRunning)
            m_host->StopTimer();
        m_timerRunning = false;
    }
}

void ViewerImpl::FinishDeferredRender()
{
    if (!m_host || m_hidden)
        return;
    m_prefetch = true;
    m_pieces.TakeFinished();
    ScheduleTiles();
    if (m_listsDeferred) {
        m_host->StartTimer();
        m_timerRunning = true;
    }
}

int ViewerImpl::ReleaseIdleMemory()
{
    if (!m_host || m_hidden || m_timerRunning || m_listsDeferred || m_pieces.Outstanding() > 0)
        return 0;
    m_recording.DropContent();
    // The store holds the objects its fonts and pictures were made from: emptied first, the sweep
    // of the document's parsed objects can drop them too.
    EmptyResourceCaches();
    if (DocumentImpl* document = DocumentImpl::From(m_host->GetDocument()))
        document->DropUnheldObjects();
    ReturnFreeMemory();
    return 1;
}

IPD_DIBitmap* ViewerImpl::GetRenderedBitmap(int update)
{
    if (!update || !m_host || m_hidden)
        return m_backBuffer.Get();
    TakeInForPaint(update);
    if (PaintsIntoWindow()) {
        // Asked for all the same (a host that paints into its window, asked for a picture of the
        // view): composed anew each time, the window's paints keep no buffer up to date.
        if (m_backBuffer.Ensure()) {
            ViewerBackBufferCanvas canvas(m_backBuffer.Get(), m_host);
            m_viewComplete = m_composer.Walk(&canvas);
        }
        m_composeNeeded = false;
    } else if (m_composeNeeded) {
        Compose();
    }
    return m_backBuffer.Get();
}

int ViewerImpl::PaintView(IPD_ViewCanvas* canvas, int update)
{
    if (!canvas || !m_host || m_hidden || !PaintsIntoWindow() || m_place.clientWidth <= 0 || m_place.clientHeight <= 0)
        return PD_ERROR;
    // Without update the pieces on show are painted as they are; new ones wait for a step.
    if (update)
        TakeInForPaint(update);
    m_composeNeeded = false;
    m_viewComplete = m_composer.Walk(canvas);
    m_framePainted = true;
    return PD_OK;
}

void ViewerImpl::TakeInForPaint(int update)
{
    // The view's first paint waits for the pieces in view (kFirstFrameWaitMs), as the first step
    // waits for the page's recording: the window then shows the page with its first paint, not
    // white paper and the page a round of the event loop later.
    if (FirstPaintWaitsForPieces()) {
        m_firstPaintWaited = true;
        m_pieces.WaitUntilIdle(kFirstFrameWaitMs);
    }
    // Pieces that arrived since the last step go on show with this paint, not a step and a paint
    // later: at start-up the first page's pieces are ready before the window has painted the rest.
    // A paint of part of the window leaves the rest to a repaint that the next step asks for.
    if (m_pieces.TakeFinished()) {
        m_composeNeeded = true;
        m_composedForPaint = m_composedForPaint || update != PD_RENDER_WHOLE_WINDOW;
    }
}

bool ViewerImpl::PaintsIntoWindow() const
{
    return m_host && m_host->PaintsIntoWindow() != 0;
}

bool ViewerImpl::FirstPaintWaitsForPieces() const
{
    return !m_firstPaintWaited && !m_place.thumbnails && m_pieces.Outstanding() > 0;
}

void ViewerImpl::SetHidden(int hidden)
{
    if ((hidden != 0) == m_hidden)
        return;
    m_hidden = hidden != 0;
    if (m_hidden) {
        // A tab behind another may stay there for the whole session: of the memory a view holds,
        // only the layout stays (tens of such tabs are common).
        m_recording.Stop();
        m_waitingForRecorder = false;
        m_pieces.StopDrawing();  // stops what is being drawn; the display lists it held go with it
        m_pieces.NewGeneration();
        m_recording.Clear();
        m_backBuffer.Release();
        m_framePainted = false;
        m_viewComplete = false;
        m_listsDeferred = false;
        m_prefetch = false;
        if (m_host && m_timerRunning)
            m_host->StopTimer();
        m_timerRunning = false;
        return;
    }
    m_recording.Resume();
    WakeHostOnFinishedPieces();
    // The first paint after showing waits for its pieces as the very first did: the tab comes
    // back with its page, not white paper first.
    m_firstPaintWaited = false;
    m_composeNeeded = true;
    m_scheduleNeeded = true;
    StartTimers();
}

int ViewerImpl::IsPageOverBound(int pageIndex)
{
    return m_pieces.IsOverBound(pageIndex) || m_recording.IsOverBound(pageIndex) ||
            m_recording.AnnotationsOverBound(pageIndex)
        ? 1
        : 0;
}

void ViewerImpl::WakeHostOnFinishedPieces()
{
    IPD_ViewerHost* host = m_host;
    const auto tell = [host] {
        return host ? std::function<void()>([host] { host->OnPiecesReady(); }) : std::function<void()>();
    };
    m_pieces.WakeHostOnFinished();
    m_recording.SetOnRecorded(tell());
}

void ViewerImpl::InvalidatePageRect(int pageIndex, const FloatRect& rect)
{
    if (!m_host || pageIndex < 0 || pageIndex >= static_cast<int>(Pages().size()))
        return;
    const uint64_t revision = m_annotChanges.Add(pageIndex, rect);
    m_recording.RefreshAnnotations(pageIndex, revision);
    m_composeNeeded = true;
    m_scheduleNeeded = true;
    StartTimers();
}

void ViewerImpl::ScheduleTiles()
{
    m_scheduleNeeded = false;
    m_listsDeferred = false;
    m_recording.ForgetAsks();
    if (!m_host || !ThreadContext())
        return;
    if (m_recording.TakeRecorded())
        m_composeNeeded = true;
    const uint32_t start = m_host->GetTickCount();
    m_recording.FollowView();
    if (m_pieces.Schedule(m_prefetch, start))
        m_listsDeferred = true;
    m_recording.DropPageAheadNotShown();
    AskRecorder(start);
}

void ViewerImpl::AskRecorder(uint32_t start)
{
    const int first = m_recording.AskRecorder();
    if (first < 0)
        return;
    m_listsDeferred = true;  // the timer goes on to take them over
    // For the first frame, the page the view opens at is waited for (kFirstFrameWaitMs) when it
    // is the first one asked: an ordinary page is back by then and its pieces are handed out in
    // this step, not one round of the event loop later. A page that takes longer is taken in a
    // later step, and so is every page once a frame is shown (the UI thread goes on meanwhile).
    // The other pages in view are not waited for: when the page opened at was recorded ahead, the
    // first one asked is the page below it (on a real book often a table of contents in small
    // type), whose recording, after the recorder's own opening of the file, held the window's
    // first paint, and so the page opened at, for 4-9 ms at start-up; it shows a step later.
    const bool shownPage = first == m_place.shownPage &&
        std::binary_search(m_place.visible.begin(), m_place.visible.end(), first);
    const uint32_t spent = m_host->GetTickCount() - start;
    if (!shownPage || m_backBuffer.Get() || m_framePainted || m_waitingForRecorder || spent >= kFirstFrameWaitMs ||
        !m_recording.WaitForRecorded(kFirstFrameWaitMs - spent))
        return;
    m_waitingForRecorder = true;
    ScheduleTiles();
    m_waitingForRecorder = false;
}

void ViewerImpl::Compose()
{
    m_composeNeeded = false;
    if (PaintsIntoWindow()) {
        // The window's paint draws the pieces: here they are only taken in and the view's
        // completeness worked out, for the host to be told to repaint.
        m_pieces.TakeFinished();
        m_viewComplete = m_composer.Walk(nullptr);
        return;
    }
    // A new back buffer is fresh memory, slow to set up: let the workers start on the view
    // before it is made rather than after.
    if (m_scheduleNeeded && !m_backBuffer.Fits())
        ScheduleTiles();
    if (!m_backBuffer.Ensure())
        return;
    m_pieces.TakeFinished();
    ViewerBackBufferCanvas canvas(m_backBuffer.Get(), m_host);
    m_viewComplete = m_composer.Walk(&canvas);
}

}  // namespace orvend::engine

IPD_Viewer* PDSDK_NewViewer()
{
    return new (std::nothrow) orvend::engine::ViewerImpl();
}
