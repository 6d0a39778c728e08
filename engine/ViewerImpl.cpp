#include "engine/ViewerImpl.h"

#include "engine/ViewerBackBufferCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

#include "engine/DIBitmapImpl.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_ViewerHost.h"
#include "engine/ImageDecodePolicy.h"
#include "engine/PageImpl.h"
#include "engine/ViewerPageRecorder.h"
#include "engine/ViewerPageSizes.h"
#include "engine/ViewerRenderWorkers.h"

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

float ClampZoom(double zoom)
{
    if (!(zoom > 0))  // also NaN
        return 1.0f;
    return static_cast<float>(std::clamp(zoom, double(ViewerImpl::kMinZoom), double(ViewerImpl::kMaxZoom)));
}

int ToInt(int64_t value)
{
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

PixelRect ToPixelRect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return PixelRect{ToInt(left), ToInt(top), ToInt(right), ToInt(bottom)};
}

}  // namespace

ViewerImpl::ViewerImpl() = default;

ViewerImpl::~ViewerImpl()
{
    m_recorder.reset();  // stops the page being recorded
    m_workers.reset();  // joins the workers before the content they draw goes
    m_contents.Clear();
    ReleaseBackBuffer();
}

void ViewerImpl::Release()
{
    delete this;
}

// ---- settings -------------------------------------------------------------------------------

bool ViewerImpl::IsSinglePageLayout() const
{
    return !m_thumbnails && (m_layoutMode == PD_LAYOUT_SINGLE_PAGE || m_layoutMode == PD_LAYOUT_FACING);
}

LayoutSettings ViewerImpl::Settings() const
{
    LayoutSettings settings;
    settings.mode = m_layoutMode;
    settings.thumbnails = m_thumbnails;
    settings.viewRotation = m_rotation;
    settings.scaleX = ScaleX();
    settings.scaleY = ScaleY();
    settings.gap = m_gap;
    settings.margin = m_margin;
    settings.clientWidth = m_clientWidth;
    settings.shownPage = m_shownPage;
    return settings;
}

float ViewerImpl::FitZoomNow(int mode) const
{
    const double zoom = ViewerLayout::FitZoom(Pages(), Settings(), mode, m_clientHeight, m_dpiX, m_dpiY);
    return zoom > 0 ? ClampZoom(zoom) : m_zoom;
}

void ViewerImpl::SetHost(IPD_ViewerHost* host, int thumbnailMode)
{
    m_host = host;
    WakeHostOnFinishedPieces();
    m_thumbnails = thumbnailMode != 0;
    ++m_generation;
    m_tiles.Clear();
    m_drawnSizes.clear();
    if (!m_cacheLimitSet)
        m_tiles.SetLimit(PieceLimit());
    m_contents.Clear();
    m_annotChanges.Clear();
    m_visible.clear();
    m_scrollX = m_scrollY = 0;
    m_shownPage = 0;
    ReadPages();
    Relayout(nullptr);
}

void ViewerImpl::ReadPages()
{
    IPD_Document* document = m_host ? m_host->GetDocument() : nullptr;
    m_overBoundPages.clear();
    m_recorder.reset();
    m_unreadOffThread.clear();
    m_recorder = ViewerPageRecorder::Start(DocumentImpl::From(document));
    WakeHostOnFinishedPieces();
    m_sizes.Start(document);
    m_endedEarlyTold = false;
    m_versions.assign(Pages().size(), 0);
    m_shownPage = std::clamp(m_shownPage, 0, std::max(0, static_cast<int>(Pages().size()) - 1));
    // The page to show and the first pages (all of a short document); others are read as they
    // come into view, and the rest once the view is shown.
    m_sizes.ReadThrough(std::max(m_shownPage, kFirstPageSizes - 1));
}

void ViewerImpl::RecordAheadWhileHidden(int page)
{
    // Until its window is on screen the view has no size, and nothing is laid out or drawn; the
    // page it is sent to meanwhile is recorded at once (recording does not depend on the size), so
    // the first step hands out its pieces at once instead of waiting for the recording.
    if (!m_recorder || m_thumbnails || (m_clientWidth > 0 && m_clientHeight > 0) || page < 0 ||
        page >= static_cast<int>(Pages().size()) || m_contents.Has(page))
        return;
    // The page is loaded here first, as the first step would load it: loading makes the
    // appearances of annotations that have none, and MuPDF 1.21 keeps the standard fonts they use
    // in a cache shared by every thread without a lock, so the recorder's loading of the page must
    // not run alongside this one (two threads making one font leave one of them behind).
    IPD_Page* enginePage = m_host->GetPage(page);
    if (enginePage && !TakePageAhead(page, enginePage) && RecordsOffThread(page, enginePage))
        m_recorder->Ask({page});
}

void ViewerImpl::DropPageAheadNotShown()
{
    // A page in view takes its recording ahead in this step or, once the step's budget is spent,
    // a later one; one of a page elsewhere (a document reopened where the reader left it) would
    // only be kept.
    DocumentImpl* document = m_thumbnails ? nullptr : DocumentImpl::From(m_host->GetDocument());
    if (!document || m_pageAheadSettled || m_visible.empty())
        return;
    const int ahead = document->PageAheadIndex();
    if (ahead >= 0 && std::binary_search(m_visible.begin(), m_visible.end(), ahead))
        return;
    m_pageAheadSettled = true;
    document->DropPageAhead();
}

bool ViewerImpl::TakePageAhead(int page, IPD_Page* enginePage)
{
    // Thumbnails leave it to the page view, which shows the page at once.
    DocumentImpl* document = DocumentImpl::From(m_host->GetDocument());
    PageRecording recording;
    if (m_thumbnails || !document || !enginePage || !document->TakePageAhead(page, &recording))
        return false;
    if (!m_contents.Adopt(page, enginePage, m_rotation, m_annotChanges.Revision(), recording))
        return false;
    ++m_takenAhead;
    return true;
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
        m_shownPage = std::clamp(m_shownPage, 0, std::max(0, count - 1));
        m_endedEarlyTold = true;
    }
    // The layout was made with estimates that proved wrong: made again, the view stays on what
    // it showed.
    const Anchor anchor = TopCentreAnchor();
    const bool nested = m_applyingSizes;
    m_applyingSizes = true;
    Relayout(&anchor);
    m_applyingSizes = nested;
    if (endedNow && m_host)
        m_host->OnDocumentEndedEarly();
}

void ViewerImpl::ReadPageSizesThrough(int page)
{
    if (page >= m_sizes.Known())
        ApplyPageSizes(m_sizes.ReadThrough(page));
}

// Pages coming into view are shown at their real sizes, not estimates.
void ViewerImpl::ReadPageSizesInView()
{
    if (m_sizes.Complete() || m_applyingSizes || m_clientWidth <= 0 || m_clientHeight <= 0)
        return;
    const DocArea view = ViewArea();
    const std::vector<int> pages = m_layout.PagesIn(view.left, view.top, view.right, view.bottom);
    if (!pages.empty())
        ReadPageSizesThrough(pages.back());
}

void ViewerImpl::SetClientSize(int width, int height)
{
    const Anchor anchor = TopCentreAnchor();
    const bool resized = width != m_clientWidth || height != m_clientHeight;
    m_clientWidth = std::max(0, width);
    m_clientHeight = std::max(0, height);
    Relayout(&anchor);
    if (resized)
        ReleaseOldSizeMemory();
}

// Rendered pieces kept: those of the view and of the read-ahead around it, at the pages' sizes as
// laid out. A limit in screens of whole pieces kept several pages paged past at fit page (a page
// smaller than the window holds far fewer bytes than the window's share of pieces), and a
// thumbnail strip's share kept a hundred thumbnails scrolled past; what is dropped is what lies
// behind the reader, least recently used first.
size_t ViewerImpl::PieceLimit() const
{
    const DocArea around = ReadAheadArea();
    size_t bytes = 0;
    for (int page : m_layout.PagesIn(around.left, around.top, around.right, around.bottom)) {
        int pageLeft = 0, pageTop = 0;
        for (const TileKey& key : TilesOf(page, around, &pageLeft, &pageTop))
            bytes += PieceBytes(key);
    }
    return bytes;
}

size_t ViewerImpl::PieceBytes(const TileKey& key)
{
    const int64_t width = std::min<int64_t>(Tile::kSize, key.pageWidth - int64_t(key.column) * Tile::kSize);
    const int64_t height = std::min<int64_t>(Tile::kSize, key.pageHeight - int64_t(key.row) * Tile::kSize);
    return width > 0 && height > 0 ? size_t(width * height * 4) : 0;
}

ViewerImpl::DocArea ViewerImpl::ReadAheadArea() const
{
    const DocArea view = ViewArea();
    return DocArea{view.left, view.top - m_clientHeight, view.right, view.bottom + m_clientHeight};
}

void ViewerImpl::ReleaseOldSizeMemory()
{
    // Pieces drawn for page sizes the new window no longer shows (a fit zoom follows the window)
    // would only wait to be dropped as least recently used.
    const int count = m_layout.PageCount();
    m_tiles.DropWhere([&](const TileKey& key) {
        if (key.page >= count)
            return true;
        const DocRect rect = m_layout.PageRect(key.page);
        return key.pageWidth != rect.right - rect.left || key.pageHeight != rect.bottom - rect.top;
    });
    if (!m_cacheLimitSet)
        m_tiles.SetLimit(PieceLimit());
    m_tiles.Trim();
    // The back buffer takes the new size at the next composition, in its own memory when that
    // fits (DIBitmapImpl::Reshape); a buffer much larger than the window is given back now.
    if (m_backBuffer && !BackBufferFits() &&
        size_t(m_clientWidth) * m_clientHeight * 4 * 2 < DIBitmapImpl::From(m_backBuffer)->CapacityBytes())
        ReleaseBackBuffer();
}

void ViewerImpl::SetDeviceOptions(int dpiX, int dpiY, const PD_ViewerOptions* options)
{
    const Anchor anchor = TopCentreAnchor();
    m_dpiX = dpiX > 0 ? dpiX : 96;
    m_dpiY = dpiY > 0 ? dpiY : 96;
    const PD_ViewerOptions chosen = options ? *options : PD_ViewerOptions{};
    if (chosen.layoutMode >= PD_LAYOUT_SINGLE_PAGE && chosen.layoutMode <= PD_LAYOUT_CONTINUOUS_FACING) {
        m_layoutMode = chosen.layoutMode;
        m_layoutFlag = chosen.layoutFlag;
    }
    m_rotation = ((chosen.rotation % 4) + 4) % 4;
    m_zoom = ClampZoom(chosen.zoom);
    m_zoomMode = PD_ZOOM_CUSTOM;
    m_gap = std::max(0, chosen.pageGap);
    m_margin = std::max(0, chosen.margin);
    Relayout(&anchor);
}

void ViewerImpl::SetZoom(int mode, float zoom, int x, int y, int relayout)
{
    if (!IsKnownZoomMode(mode))
        return;
    const Anchor anchor = (x == -1 && y == -1) ? TopCentreAnchor() : CaptureAnchor(x, y);
    m_zoomMode = mode;
    if (mode == PD_ZOOM_CUSTOM)
        m_zoom = ClampZoom(zoom);
    else if (mode == PD_ZOOM_ACTUAL_SIZE)
        m_zoom = 1.0f;
    if (!relayout) {
        m_layoutDirty = true;  // fit zooms are computed when the layout is made
        return;
    }
    Relayout(&anchor);
}

float ViewerImpl::GetFitZoom(int mode)
{
    if (IsFitMode(mode))
        return FitZoomNow(mode);
    return mode == PD_ZOOM_ACTUAL_SIZE ? 1.0f : m_zoom;
}

void ViewerImpl::SetPageLayout(int mode, int flag)
{
    if (mode < PD_LAYOUT_SINGLE_PAGE || mode > PD_LAYOUT_CONTINUOUS_FACING)
        return;
    const Anchor anchor = TopCentreAnchor();
    m_layoutMode = mode;
    m_layoutFlag = flag;
    Relayout(&anchor);
}

void ViewerImpl::GetPageLayout(int* mode, int* flag)
{
    if (mode)
        *mode = m_layoutMode;
    if (flag)
        *flag = m_layoutFlag;
}

void ViewerImpl::SetRotation(int quarterTurns)
{
    const Anchor anchor = TopCentreAnchor();
    m_rotation = ((quarterTurns % 4) + 4) % 4;
    Relayout(&anchor);
}

// ---- layout and scrolling -------------------------------------------------------------------

void ViewerImpl::Relayout(const Anchor* anchor)
{
    if (IsFitMode(m_zoomMode))
        m_zoom = FitZoomNow(m_zoomMode);
    if (IsSinglePageLayout() && anchor && anchor->page >= 0)
        m_shownPage = anchor->page;
    m_layoutDirty = false;
    m_layout.Build(Pages(), Settings());
    if (anchor && anchor->page >= 0 && anchor->page < m_layout.PageCount())
        RestoreAnchor(*anchor);
    else
        SetScroll(m_scrollX, m_scrollY);
    ViewChanged();
}

ViewerImpl::Anchor ViewerImpl::CaptureAnchor(int viewX, int viewY) const
{
    Anchor anchor;
    anchor.viewX = viewX;
    anchor.viewY = viewY;
    const DocArea view = ViewArea();
    const int64_t docX = view.left + viewX, docY = view.top + viewY;
    // The page nearest the point among those in view (by vertical, then horizontal distance).
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int page : m_layout.PagesIn(view.left, view.top, view.right, view.bottom)) {
        const DocRect rect = m_layout.PageRect(page);
        const int64_t dy = docY < rect.top ? rect.top - docY : (docY >= rect.bottom ? docY - rect.bottom + 1 : 0);
        const int64_t dx = docX < rect.left ? rect.left - docX : (docX >= rect.right ? docX - rect.right + 1 : 0);
        const int64_t distance = dy * 65536 + std::min<int64_t>(dx, 65535);
        if (distance < best) {
            best = distance;
            anchor.page = page;
            anchor.x = AnchorAxis::Of(docX, rect.left, rect.right);
            anchor.y = AnchorAxis::Of(docY, rect.top, rect.bottom);
        }
    }
    if (anchor.page < 0 && IsSinglePageLayout() && !Pages().empty())
        anchor.page = m_shownPage;  // nothing in view (no window yet): stay on the page shown
    return anchor;
}

ViewerImpl::AnchorAxis ViewerImpl::AnchorAxis::Of(int64_t point, int64_t start, int64_t end)
{
    if (point < start)
        return AnchorAxis{-1, double(point - start)};
    if (point >= end)
        return AnchorAxis{1, double(point - end)};
    return AnchorAxis{0, double(point - start) / double(end - start)};
}

double ViewerImpl::AnchorAxis::At(int64_t start, int64_t end) const
{
    if (side < 0)
        return start + value;
    if (side > 0)
        return end + value;
    return start + value * double(end - start);
}

void ViewerImpl::RestoreAnchor(const Anchor& anchor)
{
    const DocRect rect = m_layout.PageRect(anchor.page);
    if (rect.IsEmpty()) {
        SetScroll(m_scrollX, m_scrollY);
        return;
    }
    const double docX = anchor.x.At(rect.left, rect.right);
    const double docY = anchor.y.At(rect.top, rect.bottom);
    SetScroll(std::llround(docX) + OriginX() - anchor.viewX, std::llround(docY) + OriginY() - anchor.viewY);
}

int64_t ViewerImpl::OriginX() const
{
    return std::max<int64_t>(0, (m_clientWidth - m_layout.Width()) / 2);
}

int64_t ViewerImpl::OriginY() const
{
    return std::max<int64_t>(0, (m_clientHeight - m_layout.Height()) / 2);
}

ViewerImpl::DocArea ViewerImpl::ViewArea() const
{
    const int64_t left = m_scrollX - OriginX(), top = m_scrollY - OriginY();
    return DocArea{left, top, left + m_clientWidth, top + m_clientHeight};
}

void ViewerImpl::SetScroll(int64_t x, int64_t y)
{
    const int64_t maxX = std::max<int64_t>(0, m_layout.Width() - m_clientWidth);
    const int64_t maxY = std::max<int64_t>(0, m_layout.Height() - m_clientHeight);
    m_scrollX = std::clamp<int64_t>(x, 0, std::min<int64_t>(maxX, std::numeric_limits<int>::max()));
    m_scrollY = std::clamp<int64_t>(y, 0, std::min<int64_t>(maxY, std::numeric_limits<int>::max()));
}

void ViewerImpl::GetDocumentSize(int* width, int* height)
{
    if (width)
        *width = ToInt(m_layout.Width());
    if (height)
        *height = ToInt(m_layout.Height());
}

void ViewerImpl::SetScrollX(int x)
{
    const int64_t before = m_scrollX;
    SetScroll(x, m_scrollY);
    if (m_scrollX != before)
        ViewChanged();
}

void ViewerImpl::SetScrollY(int y)
{
    const int64_t before = m_scrollY;
    SetScroll(m_scrollX, y);
    if (m_scrollY != before)
        ViewChanged();
}

void ViewerImpl::ScrollBy(int dx, int dy, int flag)
{
    const int64_t maxY = std::max<int64_t>(0, m_layout.Height() - m_clientHeight);
    // Scrolling on from the end of the page (pair) shown turns to the next or previous one.
    if (IsSinglePageLayout() && flag == 0 && dy != 0) {
        if (dy > 0 && m_scrollY >= maxY && TurnPage(+1))
            return;
        if (dy < 0 && m_scrollY <= 0 && TurnPage(-1))
            return;
    }
    const int64_t beforeX = m_scrollX, beforeY = m_scrollY;
    SetScroll(m_scrollX + dx, m_scrollY + dy);
    if (m_scrollX != beforeX || m_scrollY != beforeY)
        ViewChanged();
}

bool ViewerImpl::TurnPage(int direction)
{
    const int perRow = m_layout.PagesPerRow();
    const int target = m_layout.FirstPageOfRow(m_shownPage) + direction * perRow;
    if (target < 0 || target >= static_cast<int>(Pages().size()))
        return false;
    ReadPageSizesThrough(std::min(target + perRow, static_cast<int>(Pages().size())) - 1);
    m_shownPage = target;
    m_layout.Build(Pages(), Settings());
    // Forwards the new page shows from its top, backwards from its bottom.
    SetScroll(m_scrollX, direction > 0 ? 0 : std::numeric_limits<int64_t>::max());
    ViewChanged();
    return true;
}

int ViewerImpl::GetPageRect(PixelRect* out, int pageIndex, int flag)
{
    if (!out)
        return PD_ERROR;
    *out = PixelRect{};
    ReadPageSizesThrough(pageIndex);
    if (!m_layout.IsLaidOut(pageIndex))
        return PD_ERROR;
    const DocRect rect = m_layout.PageRect(pageIndex);
    if (flag == 1) {
        *out = ToPixelRect(rect.left, rect.top, rect.right, rect.bottom);
        return PD_OK;
    }
    const DocArea view = ViewArea();
    *out = ToPixelRect(rect.left - view.left, rect.top - view.top, rect.right - view.left, rect.bottom - view.top);
    return PD_OK;
}

int ViewerImpl::GetPageBounds(PixelRect* out, int pageIndex)
{
    if (!out)
        return PD_ERROR;
    *out = PixelRect{};
    ReadPageSizesThrough(pageIndex);
    if (!m_layout.IsLaidOut(pageIndex))
        return PD_ERROR;
    const DocRect rect = m_layout.Bounds(pageIndex);
    const DocArea view = ViewArea();
    *out = ToPixelRect(rect.left - view.left, rect.top - view.top, rect.right - view.left, rect.bottom - view.top);
    return PD_OK;
}

int ViewerImpl::GetFlowDirection()
{
    if (m_layout.PageCount() == 0)
        return PD_FLOW_NONE;
    return m_layout.PagesPerRow() > 1 ? PD_FLOW_HORIZONTAL : PD_FLOW_VERTICAL;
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
    const DocArea view = ViewArea();
    std::vector<int> now;
    if (m_clientWidth > 0 && m_clientHeight > 0)
        now = m_layout.PagesIn(view.left, view.top, view.right, view.bottom);
    std::vector<int> gone, came;
    std::set_difference(m_visible.begin(), m_visible.end(), now.begin(), now.end(), std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), m_visible.begin(), m_visible.end(), std::back_inserter(came));
    m_visible = std::move(now);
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
    RecordAheadWhileHidden(page);
    if (IsSinglePageLayout() && !m_layout.IsLaidOut(page)) {
        m_shownPage = page;
        m_layout.Build(Pages(), Settings());
    }
    const DocRect rect = m_layout.PageRect(page);
    const int64_t x = keepX ? m_scrollX : std::llround(rect.left + dx) + OriginX();
    SetScroll(x, std::llround(rect.top + dy) + OriginY());
    ViewChanged();
}

void ViewerImpl::GoToPage(int pageIndex, int flag)
{
    if (pageIndex < 0 || pageIndex >= m_layout.PageCount())
        return;
    if (flag == 1)
        m_history.Record(CurrentPlace());
    // A thumbnail is shown from the top of its cell, so that its frame is not cut off.
    ReadPageSizesThrough(pageIndex);
    // Reading may find that the document ends before the page.
    if (pageIndex >= m_layout.PageCount())
        pageIndex = m_layout.PageCount() - 1;
    if (pageIndex < 0)
        return;
    const int64_t above = m_thumbnails ? m_layout.PageRect(pageIndex).top - m_layout.Bounds(pageIndex).top : 0;
    ShowPage(pageIndex, true, 0, -static_cast<double>(above));
}

void ViewerImpl::GoToPagePosition(int pageIndex, float x, float y)
{
    if (pageIndex < 0 || pageIndex >= m_layout.PageCount())
        return;
    m_history.Record(CurrentPlace());
    ShowPage(pageIndex, false, x * ScaleX(), y * ScaleY());
}

bool ViewerImpl::PagePointToDoc(int page, float x, float y, double* docX, double* docY) const
{
    const DocRect rect = m_layout.PageRect(page);
    if (rect.IsEmpty())
        return false;
    const PageGeometry& geometry = Pages()[page];
    // From page space to the upright page with y down, then turned clockwise as shown.
    const double u = x - geometry.left, v = geometry.bottom + geometry.height - y;
    const double w = geometry.width, h = geometry.height;
    double tu = u, tv = v, tw = w, th = h;
    switch (((geometry.rotation + m_rotation) % 4 + 4) % 4) {
    case 1:
        tu = h - v;
        tv = u;
        tw = h;
        th = w;
        break;
    case 2:
        tu = w - u;
        tv = h - v;
        break;
    case 3:
        tu = v;
        tv = w - u;
        tw = h;
        th = w;
        break;
    default: break;
    }
    if (tw <= 0 || th <= 0)
        return false;
    *docX = rect.left + tu * double(rect.right - rect.left) / tw;
    *docY = rect.top + tv * double(rect.bottom - rect.top) / th;
    return true;
}

void ViewerImpl::GoToDestination(const PD_Destination* destination)
{
    if (!destination || destination->pageIndex < 0 || destination->pageIndex >= m_layout.PageCount())
        return;
    const int kind = destination->kind;
    if (kind < PD_DEST_XYZ || kind > PD_DEST_FITBV)
        return;
    const int page = destination->pageIndex;
    const float* values = destination->values;
    ReadPageSizesThrough(page);
    RecordAheadWhileHidden(page);
    m_history.Record(CurrentPlace());
    if (IsSinglePageLayout())
        m_shownPage = page;

    switch (kind) {
    case PD_DEST_XYZ:
        if (values[2] > 0) {
            m_zoomMode = PD_ZOOM_CUSTOM;
            m_zoom = ClampZoom(values[2]);
        }
        break;
    case PD_DEST_FIT:
    case PD_DEST_FITB: m_zoomMode = PD_ZOOM_FIT_PAGE; break;
    case PD_DEST_FITH:
    case PD_DEST_FITBH: m_zoomMode = PD_ZOOM_FIT_WIDTH; break;
    case PD_DEST_FITV:
    case PD_DEST_FITBV: m_zoomMode = PD_ZOOM_FIT_HEIGHT; break;
    case PD_DEST_FITR: {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Relayout(nullptr);
        if (PagePointToDoc(page, values[0], values[1], &x0, &y0) &&
            PagePointToDoc(page, values[2], values[3], &x1, &y1)) {
            const double width = std::max(1.0, std::fabs(x1 - x0)), height = std::max(1.0, std::fabs(y1 - y0));
            m_zoomMode = PD_ZOOM_CUSTOM;
            m_zoom = ClampZoom(m_zoom * std::min(m_clientWidth / width, m_clientHeight / height));
        }
        break;
    }
    default: break;
    }
    Relayout(nullptr);

    const DocRect rect = m_layout.PageRect(page);
    const auto given = [](float value) { return !std::isnan(value); };
    int64_t x = m_scrollX, y = rect.top + OriginY();
    double docX = 0, docY = 0;
    if (kind == PD_DEST_XYZ) {
        // The page's left and top edges stand in for a coordinate that is not given.
        const PageGeometry& geometry = Pages()[page];
        const float left = given(values[0]) ? values[0] : geometry.left;
        const float top = given(values[1]) ? values[1] : geometry.bottom + geometry.height;
        if (PagePointToDoc(page, left, top, &docX, &docY)) {
            if (given(values[0]))
                x = std::llround(docX) + OriginX();
            y = given(values[1]) ? std::llround(docY) + OriginY() : (given(values[0]) ? m_scrollY : y);
        }
    } else if ((kind == PD_DEST_FITH || kind == PD_DEST_FITBH) && given(values[0])) {
        if (PagePointToDoc(page, Pages()[page].left, values[0], &docX, &docY))
            y = std::llround(docY) + OriginY();
    } else if ((kind == PD_DEST_FITV || kind == PD_DEST_FITBV) && given(values[0])) {
        if (PagePointToDoc(page, values[0], Pages()[page].bottom + Pages()[page].height, &docX, &docY))
            x = std::llround(docX) + OriginX();
    } else if (kind == PD_DEST_FITR) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (PagePointToDoc(page, values[0], values[1], &x0, &y0) &&
            PagePointToDoc(page, values[2], values[3], &x1, &y1)) {
            x = std::llround((x0 + x1) / 2) + OriginX() - m_clientWidth / 2;
            y = std::llround((y0 + y1) / 2) + OriginY() - m_clientHeight / 2;
        }
    }
    SetScroll(x, y);
    ViewChanged();
}

ViewerPlace ViewerImpl::CurrentPlace() const
{
    ViewerPlace place;
    place.page = m_shownPage;
    const DocArea view = ViewArea();
    const Anchor anchor = CaptureAnchor(0, 0);
    if (anchor.page < 0)
        return place;
    const DocRect rect = m_layout.PageRect(anchor.page);
    place.page = anchor.page;
    place.x = static_cast<float>((view.left - rect.left) / ScaleX());
    place.y = static_cast<float>((view.top - rect.top) / ScaleY());
    return place;
}

void ViewerImpl::GoToPlace(const ViewerPlace& place)
{
    if (place.page < 0 || place.page >= m_layout.PageCount())
        return;
    ShowPage(place.page, false, place.x * ScaleX(), place.y * ScaleY());
}

void ViewerImpl::GoPrevious()
{
    ViewerPlace target;
    if (m_history.GoBack(CurrentPlace(), &target))
        GoToPlace(target);
}

void ViewerImpl::GoNext()
{
    ViewerPlace target;
    if (m_history.GoForward(CurrentPlace(), &target))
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
    for (int page : m_visible) {
        if (m_contents.Has(page) && !m_contents.IsCurrent(page, m_host->GetPage(page))) {
            m_contents.Drop(page);
            ++m_versions[page];
            m_annotChanges.ForgetPage(page);
            contentChanged = true;
        }
    }
    if (m_layoutDirty) {
        const Anchor anchor = TopCentreAnchor();
        Relayout(&anchor);
    } else if (contentChanged) {
        ViewChanged();
    }
}

void ViewerImpl::RefreshPages()
{
    Anchor anchor = TopCentreAnchor();
    ++m_generation;
    m_tiles.Clear();
    m_drawnSizes.clear();
    m_contents.Clear();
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
    if (TakeFinishedTiles())
        m_composeNeeded = true;
    else if (!m_composeNeeded)
        m_tiles.Trim();  // pieces drawn ahead push out those left behind now; the view's stay marked
    ScheduleTiles();
    const bool wasComplete = m_viewComplete;
    // Before a first paint that waits for the pieces, composing is left to that paint: composed
    // now, the view would be paper only, and the UI thread would be busy with it while the window
    // is being mapped (2 ms at start-up, twice).
    const bool deferred = m_composeNeeded && FirstPaintWaitsForPieces();
    const bool composed = m_composeNeeded && !deferred;
    if (deferred && !PaintsIntoWindow())
        MakeBackBufferAhead();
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
        ApplyPageSizes(m_sizes.ReadFarPages(m_pageSizeBudgetMs));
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
    TakeFinishedTiles();
    ScheduleTiles();
    if (m_listsDeferred) {
        m_host->StartTimer();
        m_timerRunning = true;
    }
}

void ViewerImpl::HoldDrawing(bool held)
{
    m_drawingHeld = held;
    if (m_workers)
        m_workers->SetHeld(held);
}

int ViewerImpl::OutstandingJobs() const
{
    return m_workers ? m_workers->Outstanding() : 0;
}

IPD_DIBitmap* ViewerImpl::GetRenderedBitmap(int update)
{
    if (!update || !m_host || m_hidden)
        return m_backBuffer;
    TakeInForPaint(update);
    if (PaintsIntoWindow()) {
        // Asked for all the same (a host that paints into its window, asked for a picture of the
        // view): composed anew each time, the window's paints keep no buffer up to date.
        if (EnsureBackBuffer()) {
            ViewerBackBufferCanvas canvas(m_backBuffer, m_host);
            ComposeInto(&canvas);
        }
        m_composeNeeded = false;
    } else if (m_composeNeeded) {
        Compose();
    }
    return m_backBuffer;
}

int ViewerImpl::PaintView(IPD_ViewCanvas* canvas, int update)
{
    if (!canvas || !m_host || m_hidden || !PaintsIntoWindow() || m_clientWidth <= 0 || m_clientHeight <= 0)
        return PD_ERROR;
    // Without update the pieces on show are painted as they are; new ones wait for a step.
    if (update)
        TakeInForPaint(update);
    m_composeNeeded = false;
    ComposeInto(canvas);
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
        m_workers->WaitUntilIdle(kFirstFrameWaitMs);
    }
    // Pieces that arrived since the last step go on show with this paint, not a step and a paint
    // later: at start-up the first page's pieces are ready before the window has painted the rest.
    // A paint of part of the window leaves the rest to a repaint that the next step asks for.
    if (TakeFinishedTiles()) {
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
    return !m_firstPaintWaited && !m_thumbnails && m_workers && m_workers->Outstanding() > 0;
}

void ViewerImpl::SetHidden(int hidden)
{
    if ((hidden != 0) == m_hidden)
        return;
    m_hidden = hidden != 0;
    if (m_hidden) {
        // A tab behind another may stay there for the whole session: of the memory a view holds,
        // only the layout stays (tens of such tabs are common).
        m_recorder.reset();
        m_recordAsks.clear();
        m_waitingForRecorder = false;
        m_workers.reset();  // stops what is being drawn; the display lists it held go with it
        ++m_generation;
        m_tiles.Clear();
        m_drawnSizes.clear();
        m_contents.Clear();
        ReleaseBackBuffer();
        m_framePainted = false;
        m_viewComplete = false;
        m_listsDeferred = false;
        m_prefetch = false;
        if (m_host && m_timerRunning)
            m_host->StopTimer();
        m_timerRunning = false;
        return;
    }
    if (m_host && !m_recorder) {
        m_recorder = ViewerPageRecorder::Start(DocumentImpl::From(m_host->GetDocument()));
        WakeHostOnFinishedPieces();
    }
    m_unreadOffThread.clear();
    // The first paint after showing waits for its pieces as the very first did: the tab comes
    // back with its page, not white paper first.
    m_firstPaintWaited = false;
    m_composeNeeded = true;
    m_scheduleNeeded = true;
    StartTimers();
}

int ViewerImpl::IsPageOverBound(int pageIndex)
{
    return m_overBoundPages.count(pageIndex) || m_contents.IsOverBound(pageIndex) ||
            m_contents.AnnotationsOverBound(pageIndex)
        ? 1
        : 0;
}

void ViewerImpl::WakeHostOnFinishedPieces()
{
    IPD_ViewerHost* host = m_host;
    const auto tell = [host] {
        return host ? std::function<void()>([host] { host->OnPiecesReady(); }) : std::function<void()>();
    };
    if (m_workers)
        m_workers->SetOnFinished(tell());
    if (m_recorder)
        m_recorder->SetOnRecorded(tell());
}

bool ViewerImpl::TakeFinishedTiles()
{
    if (!m_workers)
        return false;
    bool any = false;
    for (auto& tile : m_workers->TakeFinished()) {
        if (m_tileObserver)
            m_tileObserver(tile->key);
        if (tile->generation != m_generation || tile->key.version != m_versions[tile->key.page])
            continue;  // made for content that has changed since
        if (IsStale(tile->key, tile->annotRevision))
            continue;  // made before a change of annotations it shows
        if (tile->overBound)
            m_overBoundPages.insert(tile->key.page);
        NoteDrawnSize(tile->key);
        // A piece drawn ahead changes nothing on show: the view is not composed again for it.
        any = any || tile->overBound || ShowsInView(tile->key);
        m_tiles.Insert(std::move(tile));
    }
    return any;
}

bool ViewerImpl::ShowsInView(const TileKey& key) const
{
    if (!std::binary_search(m_visible.begin(), m_visible.end(), key.page))
        return false;
    const DocRect rect = m_layout.PageRect(key.page);
    if (key.pageWidth != ToInt(rect.right - rect.left) || key.pageHeight != ToInt(rect.bottom - rect.top) ||
        key.rotation != m_rotation)
        return false;
    const DocArea view = ViewArea();
    const int64_t left = rect.left + int64_t(key.column) * Tile::kSize;
    const int64_t top = rect.top + int64_t(key.row) * Tile::kSize;
    return left < view.right && left + Tile::kSize > view.left && top < view.bottom && top + Tile::kSize > view.top;
}

std::vector<TileKey> ViewerImpl::TilesOf(int page, const DocArea& area, int* pageLeft, int* pageTop) const
{
    std::vector<TileKey> keys;
    const DocRect rect = m_layout.PageRect(page);
    const int64_t left = std::max(rect.left, area.left), right = std::min(rect.right, area.right);
    const int64_t top = std::max(rect.top, area.top), bottom = std::min(rect.bottom, area.bottom);
    if (left >= right || top >= bottom)
        return keys;
    *pageLeft = ToInt(rect.left);
    *pageTop = ToInt(rect.top);
    TileKey key;
    key.page = page;
    key.pageWidth = ToInt(rect.right - rect.left);
    key.pageHeight = ToInt(rect.bottom - rect.top);
    key.rotation = m_rotation;
    key.version = m_versions[page];
    for (int64_t row = (top - rect.top) / Tile::kSize; row * Tile::kSize < bottom - rect.top; ++row) {
        for (int64_t column = (left - rect.left) / Tile::kSize; column * Tile::kSize < right - rect.left; ++column) {
            key.row = ToInt(row);
            key.column = ToInt(column);
            keys.push_back(key);
        }
    }
    return keys;
}

const PageContent* ViewerImpl::ContentFor(int page)
{
    IPD_Page* enginePage = m_host->GetPage(page);
    if (m_contents.Has(page) && !m_contents.IsCurrent(page, enginePage)) {
        m_contents.Drop(page);
        ++m_versions[page];  // pieces of the old content must not be shown again
        m_annotChanges.ForgetPage(page);
    }
    if (const PageContent* kept = m_contents.Kept(page, enginePage, m_rotation))
        return kept;
    if (TakePageAhead(page, enginePage))
        return m_contents.Kept(page, enginePage, m_rotation);
    if (RecordsOffThread(page, enginePage)) {
        m_contents.Drop(page);  // made for another view rotation
        if (!m_contents.IsOverBoundFor(page, enginePage))
            m_recordAsks.push_back(page);  // taken over in a later step
        return nullptr;
    }
    return m_contents.Get(page, enginePage, m_rotation, m_annotChanges.Revision());
}

bool ViewerImpl::RecordsOffThread(int page, IPD_Page* enginePage) const
{
    // A page the program has parsed shares its parsed content here at once.
    const PageImpl* impl = PageImpl::From(enginePage);
    return m_recorder && impl && !impl->ContentList() && !m_unreadOffThread.count(page);
}

int ViewerImpl::PagesRecordedWaiting() const
{
    return m_recorder ? static_cast<int>(m_recorder->RecordedWaiting()) : 0;
}

void ViewerImpl::TakeRecordedPages()
{
    if (!m_recorder)
        return;
    // Once the document changed in memory (an edit, a new page, an annotation) or reads another
    // file (a save), the recorder's handle no longer shows it: what it recorded is dropped unseen
    // and the pages are recorded here from the document itself.
    if (!m_recorder->StillShows(DocumentImpl::From(m_host->GetDocument()))) {
        m_recorder.reset();
        return;
    }
    fz_context* ctx = ThreadContext();
    for (ViewerPageRecorder::Recorded& recorded : m_recorder->TakeRecorded()) {
        const int page = recorded.page;
        IPD_Page* enginePage = page >= 0 && page < static_cast<int>(Pages().size()) ? m_host->GetPage(page) : nullptr;
        if (!enginePage || !RecordsOffThread(page, enginePage) || m_contents.Has(page)) {
            DropRecording(ctx, recorded.recording);  // the page is shown from its own content now
            continue;
        }
        if (!recorded.recording.list && !recorded.recording.overBound) {
            m_unreadOffThread.insert(page);
            continue;
        }
        m_contents.Adopt(page, enginePage, m_rotation, m_annotChanges.Revision(), recorded.recording);
        ++m_recordedOffThread;
        // A page in view over its bound is shown as complete; one recorded ahead changes nothing.
        if (std::binary_search(m_visible.begin(), m_visible.end(), page))
            m_composeNeeded = true;
    }
}

bool ViewerImpl::IsStale(const TileKey& key, uint64_t annotRevision) const
{
    if (key.page < 0 || key.page >= static_cast<int>(Pages().size()))
        return false;
    return m_annotChanges.IsStale(key, annotRevision, Pages()[static_cast<size_t>(key.page)]);
}

bool ViewerImpl::HasCurrentTile(const TileKey& key) const
{
    const Tile* tile = m_tiles.Peek(key);
    return tile && !IsStale(key, tile->annotRevision);
}

void ViewerImpl::InvalidatePageRect(int pageIndex, const FloatRect& rect)
{
    if (!m_host || pageIndex < 0 || pageIndex >= static_cast<int>(Pages().size()))
        return;
    const uint64_t revision = m_annotChanges.Add(pageIndex, rect);
    if (m_contents.Has(pageIndex))
        m_contents.RefreshAnnotations(pageIndex, m_host->GetPage(pageIndex), revision);
    m_composeNeeded = true;
    m_scheduleNeeded = true;
    StartTimers();
}

void ViewerImpl::AddJobsForPage(int page, const DocArea& area, std::vector<TileJob>& jobs, uint32_t start)
{
    int pageLeft = 0, pageTop = 0;
    std::vector<TileKey> keys = TilesOf(page, area, &pageLeft, &pageTop);
    // A page in view and in the read-ahead comes twice: its pieces in view are handed out once.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const TileKey& key) { return HasCurrentTile(key) || IsHandedOut(jobs, key); }),
               keys.end());
    if (keys.empty())
        return;
    // Recording content is the UI thread's only heavy work: once the step's budget is spent,
    // pages not recorded yet wait for the next step.
    const bool spent = m_host->GetTickCount() - start >= kStepBudgetMs;
    if (!m_contents.Has(page) && spent && !jobs.empty()) {
        m_listsDeferred = true;
        return;
    }
    const PageContent* content = ContentFor(page);
    if (!content)
        return;  // the page cannot be read: it stays white
    if (DecodesALargeImageFirst(*content, keys.front())) {
        if (std::any_of(jobs.begin(), jobs.end(), [&](const TileJob& job) { return job.key.page == page; }))
            return;  // its first piece is handed out already
        keys.resize(1);
    }
    fz_context* ctx = ThreadContext();
    for (TileKey key : keys) {
        key.version = m_versions[page];
        TileJob job;
        job.key = key;
        job.generation = m_generation;
        job.left = key.column * Tile::kSize;
        job.top = key.row * Tile::kSize;
        job.width = std::min(Tile::kSize, key.pageWidth - job.left);
        job.height = std::min(Tile::kSize, key.pageHeight - job.top);
        job.pageToPixels = fz_concat(content->toUnit, fz_scale(float(key.pageWidth), float(key.pageHeight)));
        job.list = fz_keep_display_list(ctx, content->list);
        job.annots = content->annots ? fz_keep_display_list(ctx, content->annots) : nullptr;
        job.annotRevision = content->annotRevision;
        jobs.push_back(job);
    }
}

bool ViewerImpl::IsHandedOut(const std::vector<TileJob>& jobs, const TileKey& key)
{
    return std::any_of(jobs.begin(), jobs.end(), [&](const TileJob& job) {
        return job.key.page == key.page && job.key.row == key.row && job.key.column == key.column;
    });
}

// A page showing a large image is drawn one piece first when no piece of it was drawn at this
// size yet: that piece decodes the image whole into MuPDF's store (ImageDecodePolicy), where the
// other pieces find it. Handed out together, every worker would decode the same image at once.
bool ViewerImpl::DecodesALargeImageFirst(const PageContent& content, const TileKey& key) const
{
    constexpr int64_t kLargeImagePixels = int64_t(1) << 20;
    if (content.largestImage < kLargeImagePixels)
        return false;
    // MuPDF's subsampling for the page's size, at the most: the image drawn over the whole page.
    const int64_t pagePixels = std::max<int64_t>(1, int64_t(key.pageWidth) * key.pageHeight);
    int factor = 0;
    while (factor < 6 && (content.largestImage >> (2 * (factor + 1))) >= pagePixels)
        ++factor;
    if ((content.largestImage >> (2 * factor)) * 4 > static_cast<int64_t>(kWholeImageBytes))
        return false;  // decoded by the piece: nothing to share
    const auto drawn = m_drawnSizes.find(key.page);
    return drawn == m_drawnSizes.end() || drawn->second != std::make_pair(key.pageWidth, key.pageHeight);
}

void ViewerImpl::NoteDrawnSize(const TileKey& key)
{
    // Pages seen lately are enough: a page forgotten is at worst drawn one piece first again.
    constexpr size_t kPagesNoted = 1024;
    if (m_drawnSizes.size() >= kPagesNoted && !m_drawnSizes.count(key.page))
        m_drawnSizes.clear();
    m_drawnSizes[key.page] = {key.pageWidth, key.pageHeight};
}

void ViewerImpl::ScheduleTiles()
{
    m_scheduleNeeded = false;
    m_listsDeferred = false;
    m_recordAsks.clear();
    if (!m_host || !ThreadContext())
        return;
    TakeRecordedPages();
    if (!m_workers) {
        // The page view of a document opened at launch finds its threads started.
        DocumentImpl* document = m_thumbnails ? nullptr : DocumentImpl::From(m_host->GetDocument());
        m_workers = document ? document->TakeWorkersAhead() : nullptr;
        if (!m_workers)
            m_workers = std::make_unique<ViewerRenderWorkers>(ViewerRenderWorkers::DefaultThreadCount());
        m_workers->SetHeld(m_drawingHeld);
        WakeHostOnFinishedPieces();
    }
    const uint32_t start = m_host->GetTickCount();
    const DocArea view = ViewArea();
    // Pages nearest the middle of the window first.
    std::vector<int> order = m_visible;
    const int64_t middle = (view.top + view.bottom) / 2;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const DocRect ra = m_layout.PageRect(a), rb = m_layout.PageRect(b);
        return std::llabs((ra.top + ra.bottom) / 2 - middle) < std::llabs((rb.top + rb.bottom) / 2 - middle);
    });
    // Recorded content is kept for twice the pages that the view and the read-ahead show, once in
    // a thumbnail strip (a thumbnail is drawn again from its page's content only after a zoom step
    // or a change); pieces for what the read-ahead draws.
    const DocArea around = ReadAheadArea();
    const size_t pagesAround = m_layout.PagesIn(around.left, around.top, around.right, around.bottom).size();
    m_contents.SetLimit((m_thumbnails ? 1 : 2) * pagesAround);
    if (!m_cacheLimitSet)
        m_tiles.SetLimit(PieceLimit());
    std::vector<TileJob> jobs;
    for (int page : order)
        AddJobsForPage(page, view, jobs, start);
    if (m_prefetch) {
        // One window height above and below: the rest of the pages in view, then those around.
        for (int page : order)
            AddJobsForPage(page, around, jobs, start);
        for (int page : m_layout.PagesIn(around.left, around.top, around.right, around.bottom)) {
            if (!std::binary_search(m_visible.begin(), m_visible.end(), page))
                AddJobsForPage(page, around, jobs, start);
        }
    }
    m_workers->Submit(std::move(jobs));
    DropPageAheadNotShown();
    AskRecorder(start);
}

void ViewerImpl::AskRecorder(uint32_t start)
{
    std::vector<int> asks;
    asks.swap(m_recordAsks);
    if (!m_recorder || asks.empty())
        return;
    m_listsDeferred = true;  // the timer goes on to take them over
    // A page recorded ahead (RecordAheadWhileHidden) may still be in the works: waited for too.
    m_recorder->Ask(asks);
    const bool inView = std::binary_search(m_visible.begin(), m_visible.end(), asks[0]);
    // For the first frame, a page coming into view is waited for (kFirstFrameWaitMs): an ordinary
    // page is back by then and its pieces are handed out in this step, not one round of the event
    // loop later. A page that takes longer is taken in a later step, and so is every page once a
    // frame is shown (the UI thread goes on meanwhile).
    const uint32_t spent = m_host->GetTickCount() - start;
    if (!inView || m_backBuffer || m_framePainted || m_waitingForRecorder || spent >= kFirstFrameWaitMs ||
        !m_recorder->WaitForRecorded(kFirstFrameWaitMs - spent))
        return;
    m_waitingForRecorder = true;
    ScheduleTiles();
    m_waitingForRecorder = false;
}

bool ViewerImpl::BackBufferFits() const
{
    return m_backBuffer && m_backBuffer->GetWidth() == m_clientWidth && m_backBuffer->GetHeight() == m_clientHeight;
}

bool ViewerImpl::EnsureBackBuffer()
{
    if (m_clientWidth <= 0 || m_clientHeight <= 0)
        return false;
    if (BackBufferFits())
        return true;
    // One made ahead (only ever while there is no back buffer) is taken over at its size: its pages
    // may still be being mapped in, which writing can overlap.
    if (m_backBufferAhead) {
        if (m_backBufferAhead->GetWidth() == m_clientWidth && m_backBufferAhead->GetHeight() == m_clientHeight) {
            m_backBuffer = std::exchange(m_backBufferAhead, nullptr);
            return true;
        }
        ReleaseBackBuffer();
    }
    m_backBufferMapIn.Join();  // Reshape may give back the memory of one taken over
    // Compose writes every pixel: the buffer is neither cleared when made nor when reshaped.
    if (m_backBuffer && DIBitmapImpl::From(m_backBuffer)->Reshape(m_clientWidth, m_clientHeight))
        return true;
    ReleaseBackBuffer();
    m_backBuffer = DIBitmapImpl::CreateForOverwrite(PD_BITMAP_RGB32, m_clientWidth, m_clientHeight);
    return m_backBuffer != nullptr;
}

void ViewerImpl::MakeBackBufferAhead()
{
    // Made now, the first paint would find it; its memory is mapped in meanwhile, off the UI thread.
    if (m_backBuffer || m_backBufferAhead || m_clientWidth <= 0 || m_clientHeight <= 0)
        return;
    m_backBufferAhead = DIBitmapImpl::CreateForOverwrite(PD_BITMAP_RGB32, m_clientWidth, m_clientHeight);
    if (m_backBufferAhead)
        m_backBufferMapIn.Start(m_backBufferAhead->GetBuffer(),
                                size_t(m_backBufferAhead->GetStride()) * m_backBufferAhead->GetHeight());
}

void ViewerImpl::ReleaseBackBuffer()
{
    m_backBufferMapIn.Join();
    for (IPD_DIBitmap** buffer : {&m_backBuffer, &m_backBufferAhead}) {
        if (*buffer)
            (*buffer)->Release();
        *buffer = nullptr;
    }
}

void ViewerImpl::FillPaper(IPD_ViewCanvas* canvas, int64_t left, int64_t top, int64_t right, int64_t bottom) const
{
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, m_clientWidth);
    bottom = std::min<int64_t>(bottom, m_clientHeight);
    if (canvas && left < right && top < bottom)
        canvas->FillPaper(int(left), int(top), int(right), int(bottom));
}

void ViewerImpl::DrawTile(IPD_ViewCanvas* canvas, const Tile& tile, int64_t pageLeft, int64_t pageTop) const
{
    const int64_t destLeft = pageLeft + tile.left, destTop = pageTop + tile.top;
    const int64_t left = std::max<int64_t>(destLeft, 0),
                  right = std::min<int64_t>(destLeft + tile.width, m_clientWidth);
    const int64_t top = std::max<int64_t>(destTop, 0),
                  bottom = std::min<int64_t>(destTop + tile.height, m_clientHeight);
    if (!canvas || left >= right || top >= bottom)
        return;
    const uint8_t* first = tile.pixels.get() + ((top - destTop) * tile.width + (left - destLeft)) * 4;
    canvas->DrawPixels(first, int(right - left), int(bottom - top), tile.width * 4, int(left), int(top));
}

void ViewerImpl::Compose()
{
    m_composeNeeded = false;
    if (PaintsIntoWindow()) {
        // The window's paint draws the pieces: here they are only taken in and the view's
        // completeness worked out, for the host to be told to repaint.
        TakeFinishedTiles();
        ComposeInto(nullptr);
        return;
    }
    // A new back buffer is fresh memory, slow to set up: let the workers start on the view
    // before it is made rather than after.
    if (m_scheduleNeeded && !BackBufferFits())
        ScheduleTiles();
    if (!EnsureBackBuffer())
        return;
    TakeFinishedTiles();
    ViewerBackBufferCanvas canvas(m_backBuffer, m_host);
    ComposeInto(&canvas);
}

void ViewerImpl::ComposeInto(IPD_ViewCanvas* canvas)
{
    m_tiles.BeginView();
    if (canvas)
        canvas->FillGround();
    const DocArea view = ViewArea();
    bool complete = true;
    for (int page : m_visible) {
        const DocRect rect = m_layout.PageRect(page);
        const int64_t left = rect.left - view.left, top = rect.top - view.top;
        int pageLeft = 0, pageTop = 0;
        for (const TileKey& key : TilesOf(page, view, &pageLeft, &pageTop)) {
            const Tile* tile = m_tiles.Find(key);
            if (tile) {
                DrawTile(canvas, *tile, left, top);  // a stale piece stays on show until its successor comes
            } else {
                // The paper shows where the piece will come.
                const int64_t pieceLeft = left + int64_t(key.column) * Tile::kSize;
                const int64_t pieceTop = top + int64_t(key.row) * Tile::kSize;
                FillPaper(canvas, pieceLeft, pieceTop, std::min(pieceLeft + Tile::kSize, rect.right - view.left),
                          std::min(pieceTop + Tile::kSize, rect.bottom - view.top));
            }
            // Nothing more is coming for a page whose recording went over its bound.
            if ((!tile && !m_contents.IsOverBound(page)) || (tile && IsStale(key, tile->annotRevision)))
                complete = false;
        }
        if (canvas)
            canvas->DrawPageDecoration(page);
    }
    m_viewComplete = complete;
    m_tiles.Trim();
}

}  // namespace orvend::engine

IPD_Viewer* PDSDK_NewViewer()
{
    return new (std::nothrow) orvend::engine::ViewerImpl();
}
