#include "document/view/PageViewLayout.h"

#include "contracts/IHost.h"
#include "contracts/IDocument.h"
#include "document/view/CurrentPageRule.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewPages.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/ReadingPosition.h"
#include "document/view/ViewPage.h"
#include "document/view/ViewPreferences.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Viewer.h"
#include "services/ViewHistoryList.h"

#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {

QRect ToQRect(const PixelRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

CPageViewLayout::CPageViewLayout(COrvEdt_PDFView& view) : m_view(view)
{
    ConnectScrollBars();
}

void CPageViewLayout::ConnectScrollBars()
{
    QObject::connect(m_view.verticalScrollBar(), &QScrollBar::valueChanged, &m_view,
                     [this](int value) { OnScrollBarMoved(Qt::Vertical, value); });
    QObject::connect(m_view.horizontalScrollBar(), &QScrollBar::valueChanged, &m_view,
                     [this](int value) { OnScrollBarMoved(Qt::Horizontal, value); });
}

IPD_Viewer* CPageViewLayout::Viewer() const
{
    return m_view.GetViewer();
}

// ---------------------------------------------------------------- zoom and layout

FitZooms CPageViewLayout::CurrentFitZooms()
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return FitZooms{};
    return FitZooms{viewer->GetFitZoom(kZoomFitPage), viewer->GetFitZoom(kZoomFitWidth),
                    viewer->GetFitZoom(kZoomFitFourth), viewer->GetFitZoom(kZoomFitWindow)};
}

float CPageViewLayout::GetZoom()
{
    IPD_Viewer* viewer = Viewer();
    return viewer ? viewer->GetZoom() : 1.0f;
}

void CPageViewLayout::OnZoomActualSize()
{
    SetZoomMode(kZoomActualSize, 1.0);
}

void CPageViewLayout::OnZoomFitPage()
{
    if (IPD_Viewer* viewer = Viewer())
        SetZoomMode(kZoomFitPage, viewer->GetFitZoom(kZoomFitPage));
}

void CPageViewLayout::OnZoomFitWidth()
{
    if (IPD_Viewer* viewer = Viewer())
        SetZoomMode(kZoomFitWidth, viewer->GetFitZoom(kZoomFitWidth));
}

void CPageViewLayout::OnZoomFitWindow()
{
    if (IPD_Viewer* viewer = Viewer())
        SetZoomMode(kZoomFitWindow, viewer->GetFitZoom(kZoomFitWindow));
}

void CPageViewLayout::StepZoom(bool up, int custom)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    const double zoom = viewer->GetZoom();
    const FitZooms fits = CurrentFitZooms();
    const std::vector<double> ladder = CZoomLadder::Build(fits);
    if (!CZoomLadder::CanStep(ladder, zoom, up))
        return;
    const ZoomStep step = CZoomLadder::PickStep(ladder, fits, zoom, up);
    SetZoomMode(custom ? kZoomCustom : step.mode, step.zoom);
}

void CPageViewLayout::SetZoomMode(int mode, double zoom)
{
    if (mode == kZoomNone)
        return;
    ApplyZoom(mode, zoom);
    ShowPageAndZoom(true);
}

void CPageViewLayout::ApplyZoom(int mode, double zoom)
{
    m_view.ReadAhead().MarkPending();
    // Until the first go-to the view has no place to zoom around: the request is dropped.
    IPD_Viewer* viewer = Viewer();
    if (!m_positioned || !viewer)
        return;
    viewer->SetZoom(mode, static_cast<float>(zoom), -1, -1, 1);
    UpdateScrollBars();
    UpdateCurrentPage();
    AnnounceCurrentPage();
    m_view.viewport()->update();
}

void CPageViewLayout::NormalizeLayout()
{
    if (m_view.GetDocument())
        m_view.ReadAhead().MarkPending();
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    int mode = 0, flag = 0;
    viewer->GetPageLayout(&mode, &flag);
    if (m_view.Pages().GetPageCount() <= 1)
        mode = PD_LAYOUT_SINGLE_PAGE;
    else if (mode == PD_LAYOUT_SINGLE_PAGE)
        mode = PD_LAYOUT_CONTINUOUS;
    viewer->SetPageLayout(mode, flag);
    if (m_pageBar)
        m_pageBar->SetTwoPagesChecked(mode == PD_LAYOUT_CONTINUOUS_FACING);
}

void CPageViewLayout::SetPageLayout(int mode, int flag)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    const int current = m_currentPage;
    viewer->SetPageLayout(mode, flag);
    GoToPagePosition(current, 0.0f, 0.0f);
}

int CPageViewLayout::GetPageLayoutMode(int* flag)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return 0;
    int mode = 0, layoutFlag = 0;
    viewer->GetPageLayout(&mode, &layoutFlag);
    if (flag)
        *flag = layoutFlag;
    return mode;
}

void CPageViewLayout::RotateClockwise()
{
    m_rotation = (m_rotation + 1) % 4;
    if (IPD_Viewer* viewer = Viewer())
        viewer->SetRotation(m_rotation);
    GoToPage(m_currentPage, 1);
}

// ---------------------------------------------------------------- scrolling

void CPageViewLayout::UpdateScrollBars()
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    const QRect client = m_view.viewport()->rect();
    int width = 0, height = 0;
    viewer->GetDocumentSize(&width, &height);
    const float zoom = viewer->GetZoom();

    QScrollBar* h = m_view.horizontalScrollBar();
    const bool hBlocked = h->blockSignals(true);
    h->setRange(0, std::max(0, width - client.width()));
    h->setPageStep(client.width());
    h->setValue(viewer->GetScrollX());
    h->setEnabled(client.width() < width);
    h->blockSignals(hBlocked);

    QScrollBar* v = m_view.verticalScrollBar();
    const bool vBlocked = v->blockSignals(true);
    const bool vScrolls = client.height() < height;
    v->setRange(0, vScrolls ? height - client.height() : 0);
    v->setPageStep(client.height());
    v->setValue(viewer->GetScrollY());
    v->setEnabled(vScrolls);
    v->blockSignals(vBlocked);

    m_hLineStep = static_cast<int>((client.width() / 20) * zoom);
    m_vLineStep = static_cast<int>((client.height() / 20) * zoom);
    h->setSingleStep(std::max(1, m_hLineStep));
    v->setSingleStep(std::max(1, m_vLineStep));
    viewer->UpdateLayout();
}

void CPageViewLayout::ShowBarValue(QScrollBar* bar, int value)
{
    const bool blocked = bar->blockSignals(true);
    bar->setValue(value);
    bar->blockSignals(blocked);
}

void CPageViewLayout::OnScrollBarMoved(Qt::Orientation orientation, int value)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    const bool vertical = orientation == Qt::Vertical;
    const int before = vertical ? viewer->GetScrollY() : viewer->GetScrollX();
    if (vertical)
        viewer->SetScrollY(value);
    else
        viewer->SetScrollX(value);
    const int after = vertical ? viewer->GetScrollY() : viewer->GetScrollX();
    if (after == before)
        return;
    m_view.ReadAhead().MarkPending();
    ShowBarValue(vertical ? m_view.verticalScrollBar() : m_view.horizontalScrollBar(), after);
    AfterScroll(true, vertical);
}

void CPageViewLayout::AfterScroll(bool announce, bool showPage)
{
    m_view.viewport()->repaint();
    UpdateCurrentPage();
    if (announce)
        AnnounceCurrentPage();
    if (showPage)
        ShowPageAndZoom(false);
}

void CPageViewLayout::ScrollBy(QPoint* out, int dx, int dy, int flag)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer) {
        if (out)
            *out = QPoint();
        return;
    }
    const int x = viewer->GetScrollX();
    const int y = viewer->GetScrollY();
    viewer->ScrollBy(dx, dy, flag);
    const int newX = viewer->GetScrollX();
    const int newY = viewer->GetScrollY();
    if (newX != x || newY != y) {
        m_view.ReadAhead().MarkPending();
        ShowBarValue(m_view.horizontalScrollBar(), newX);
        ShowBarValue(m_view.verticalScrollBar(), newY);
        m_view.viewport()->repaint();
    }
    UpdateCurrentPage();
    if (out)
        *out = QPoint(newX - x, newY - y);
}

void CPageViewLayout::DragScroll(int x, int y, int prevX, int prevY)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    int width = 0, height = 0;
    viewer->GetDocumentSize(&width, &height);
    const QRect client = m_view.viewport()->rect();
    if (client.height() >= height && client.width() >= width)
        return;
    ScrollBy(nullptr, prevX - x, prevY - y, 1);
}

void CPageViewLayout::ScrollByWheel(int delta)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    const int before = viewer->GetScrollY();
    viewer->ScrollBy(0, -delta, 0);
    if (viewer->GetScrollY() != before)
        m_view.ReadAhead().MarkPending();
    ShowBarValue(m_view.verticalScrollBar(), viewer->GetScrollY());
    AfterScroll(true, true);
}

void CPageViewLayout::GoBack(bool forward)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    forward ? viewer->GoNext() : viewer->GoPrevious();
    UpdateScrollBars();
    m_view.viewport()->update();
}

void CPageViewLayout::FollowViewportSize()
{
    const QSize size = m_view.viewport()->size();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    IPD_Viewer* viewer = Viewer();
    if (viewer && m_view.ReadAhead().IsClientSizeBound()) {
        viewer->SetClientSize(size.width(), size.height());
        UpdateScrollBars();
        // A fit zoom follows the window's size: the zoom box shows the new value.
        ShowPageAndZoom(true);
    }
    RepositionPageBar();
}

// ---------------------------------------------------------------- current page and going to places

void CPageViewLayout::UpdateCurrentPage()
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    m_currentPage = CCurrentPageRule::Pick(
        m_view.viewport()->rect(), m_view.Pages().VisibleIndexes(),
        [viewer](int i) {
            PixelRect r;
            if (viewer->GetPageRect(&r, i, 0) != PD_OK)
                return QRect();
            return ToQRect(r);
        },
        m_currentPage);
}

void CPageViewLayout::AnnounceCurrentPage()
{
    if (IHost* host = m_view.Host())
        host->FireCurrentPageChanged(m_currentPage);
}

void CPageViewLayout::ShowPageAndZoom(bool withZoom)
{
    if (!m_pageBar)
        return;
    m_pageBar->SetPageText(m_currentPage + 1, m_view.Pages().GetPageCount());
    if (withZoom && Viewer()) {
        m_shownZoom = Viewer()->GetZoom();
        m_pageBar->SetZoomText(m_shownZoom);
    }
    // The buttons follow the page and the zoom at once, not at the bar's next idle update.
    m_pageBar->OnIdleUpdateCmdUI();
}

void CPageViewLayout::FollowViewerZoom()
{
    // Only once the box has shown a zoom: before that the view is not bound to its size yet.
    if (m_pageBar && m_shownZoom >= 0 && Viewer() && Viewer()->GetZoom() != m_shownZoom) {
        m_shownZoom = Viewer()->GetZoom();
        m_pageBar->SetZoomText(m_shownZoom);
    }
}

void CPageViewLayout::BeginGoTo(int page)
{
    m_currentPage = page;
    m_positioned = true;
    NormalizeLayout();
}

void CPageViewLayout::EndGoTo(bool invalidateFirst)
{
    UpdateScrollBars();
    if (invalidateFirst)
        m_view.viewport()->update();
    AnnounceCurrentPage();
    ShowPageAndZoom(true);
    if (!invalidateFirst)
        m_view.viewport()->update();
}

void CPageViewLayout::GoToPage(int page, int flag)
{
    if (page < 0 || page >= m_view.Pages().GetPageCount())
        page = 0;
    BeginGoTo(page);
    if (IPD_Viewer* viewer = Viewer())
        viewer->GoToPage(page, flag);
    EndGoTo(true);
}

void CPageViewLayout::GoToPagePosition(int page, float x, float y)
{
    if (page < 0 || page >= m_view.Pages().GetPageCount())
        page = 0;
    BeginGoTo(page);
    if (IPD_Viewer* viewer = Viewer())
        viewer->GoToPagePosition(page, x, y);
    EndGoTo(false);
}

void CPageViewLayout::GoToPosition(int page, int kind, float a, float b, float c, float d)
{
    if (page < 0 || page >= m_view.Pages().GetPageCount())
        return;
    // The destination's page becomes the current page, for the page box, the thumbnails and
    // what is recorded from here (a bookmark, a destination) alike.
    BeginGoTo(page);
    if (IPD_Viewer* viewer = Viewer()) {
        PD_Destination destination;
        destination.pageIndex = page;
        destination.kind = kind;
        destination.values[0] = a;
        destination.values[1] = b;
        destination.values[2] = c;
        destination.values[3] = d;
        viewer->GoToDestination(&destination);
    }
    EndGoTo(true);
}

void CPageViewLayout::ScrollToPageRect(int page, const FloatRect* rect)
{
    if (!rect || page < 0 || page >= m_view.Pages().GetPageCount())
        return;
    auto* wrapper = static_cast<CViewPage*>(m_view.Pages().GetPage(page));
    if (!wrapper)
        return;
    FloatRect old;
    wrapper->GetHighlightRect(&old);
    wrapper->SetHighlightRect(rect);
    QRect next, previous;
    wrapper->PageToDeviceRect(*rect, &next);
    wrapper->PageToDeviceRect(old, &previous);
    const QRect client = m_view.viewport()->rect();
    if (!next.intersected(client).isEmpty() && next.intersected(client) == next) {
        m_view.viewport()->update(previous.united(next));
        return;
    }
    int dx = 0, dy = 0;
    const int clientRight = client.left() + client.width();
    const int clientBottom = client.top() + client.height();
    const int nextRight = next.left() + next.width();
    const int nextBottom = next.top() + next.height();
    if (next.left() < client.left())
        dx = next.left() - client.left();
    else if (nextRight > clientRight)
        dx = nextRight - clientRight;
    if (next.top() < client.top())
        dy = next.top() - client.top();
    else if (nextBottom > clientBottom)
        dy = nextBottom - clientBottom / 2;  // the match ends at the middle of the view
    if (IPD_Viewer* viewer = Viewer())
        viewer->ScrollBy(dx, dy, 0);
    UpdateScrollBars();
    m_view.viewport()->update();
    m_view.viewport()->repaint();
    UpdateCurrentPage();
    AnnounceCurrentPage();
    ShowPageAndZoom(true);
}

void CPageViewLayout::ClearSearchHighlights()
{
    const FloatRect none;
    for (const auto& [index, page] : m_view.Pages().Made())
        page->SetHighlightRect(&none);
    m_view.viewport()->update();
}

void CPageViewLayout::OnNextPage()
{
    GoToPage(std::min(m_currentPage + 1, m_view.Pages().GetPageCount() - 1), 1);
}

void CPageViewLayout::OnPrevPage()
{
    GoToPage(std::max(m_currentPage - 1, 0), 1);
}

void CPageViewLayout::OnGoToPageMessage(int pageNumber)
{
    if (pageNumber >= 1 && pageNumber <= m_view.Pages().GetPageCount())
        GoToPage(pageNumber - 1, 1);
}

// ---------------------------------------------------------------- the floating page bar

CMainToolPaneWnd* CPageViewLayout::GetPageBar()
{
    if (m_pageBar || m_closed)
        return m_pageBar;
    m_view.ReadAhead().StopWatchingForExpose();
    m_pageBar = new CMainToolPaneWnd(&m_view, m_view.viewport());
    int w = 0, h = 0;
    m_pageBar->CalcSize(&w, &h);
    m_pageBar->setGeometry(0, 0, w, h);
    if (!m_view.viewport()->size().isEmpty())
        RepositionPageBar();
    if (Viewer())
        m_pageBar->SetTwoPagesChecked(GetPageLayoutMode(nullptr) == PD_LAYOUT_CONTINUOUS_FACING);
    ShowPageAndZoom(m_view.ReadAhead().IsClientSizeBound());
    m_pageBar->show();
    return m_pageBar;
}

void CPageViewLayout::RepositionPageBar()
{
    if (!m_pageBar)
        return;
    int w = 0, h = 0;
    m_pageBar->CalcSize(&w, &h);
    const QRect client = m_view.viewport()->rect();
    const int bottom = client.top() + client.height() - COrvEdt_PDFView::kPageBarMargin;
    const int left = (client.width() - w) / 2;
    m_pageBarRect = QRect(left, bottom - h, w, h);
    m_pageBar->setGeometry(m_pageBarRect);
}

void CPageViewLayout::UpdatePageBarVisibility(const QPoint& point)
{
    if (!m_pageBar)
        return;
    if (m_preferences && m_preferences->GetAlwaysShowFloatBar())
        return;
    constexpr int margin = COrvEdt_PDFView::kPageBarMargin;
    const QRect near = m_pageBarRect.adjusted(-margin, -margin, margin, margin);
    m_pageBar->setVisible(near.contains(point));
}

void CPageViewLayout::Close()
{
    m_closed = true;
    delete m_pageBar;
    m_pageBar = nullptr;
}

// ---------------------------------------------------------------- geometry

QRect CPageViewLayout::PageRect(int index)
{
    PixelRect r;
    IPD_Viewer* viewer = Viewer();
    return viewer && viewer->GetPageRect(&r, index, 0) == PD_OK ? ToQRect(r) : QRect();
}

QRect CPageViewLayout::PageBounds(int index)
{
    PixelRect r;
    IPD_Viewer* viewer = Viewer();
    return viewer && viewer->GetPageBounds(&r, index) == PD_OK ? ToQRect(r) : QRect();
}

void CPageViewLayout::GetPageViewRect(CViewPage* page, QRect* out, int flag)
{
    *out = QRect();
    const int index = m_view.Pages().IndexOfPage(page);
    IPD_Viewer* viewer = Viewer();
    if (!viewer || index < 0)
        return;
    PixelRect r;
    if (flag)
        viewer->GetPageRect(&r, index, 0);
    else
        viewer->GetPageBounds(&r, index);
    *out = ToQRect(r);
}

void CPageViewLayout::GetPageDisplayMatrix(int index, IPD_Matrix* out, int rotation)
{
    CViewPage* page = m_view.Pages().ExistingPage(index);
    IPD_Viewer* viewer = Viewer();
    if (!viewer || !out || !page)
        return;
    IPD_Page* engine = page->GetEnginePage();
    if (!engine)
        return;
    PixelRect r;
    viewer->GetPageRect(&r, index, 0);
    engine->GetDisplayMatrix(out, r.left, r.top, r.Width(), r.Height(), rotation);
}

void CPageViewLayout::GetPageVisibleRect(QRect* out, int index)
{
    *out = QRect();
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return;
    PixelRect r;
    viewer->GetPageBounds(&r, index);
    *out = ToQRect(r).intersected(m_view.viewport()->rect());
}

void CPageViewLayout::GetPageVisiblePageRect(FloatRect* out, int index)
{
    *out = FloatRect();
    QRect visible;
    GetPageVisibleRect(&visible, index);
    IPage* page = m_view.Pages().GetPage(index);
    if (!page || visible.isEmpty())
        return;
    page->DeviceToPageRect(visible, out);
    if (out->left > out->right)
        std::swap(out->left, out->right);
    if (out->bottom > out->top)
        std::swap(out->bottom, out->top);
}

CViewPage* CPageViewLayout::HitTestPage(const QPoint& point)
{
    IPD_Viewer* viewer = Viewer();
    if (!viewer)
        return nullptr;
    CPageViewPages& pages = m_view.Pages();
    for (unsigned index : pages.VisibleIndexes()) {
        CViewPage* page = pages.ExistingPage(static_cast<int>(index));
        if (!page || !page->IsVisible())
            continue;
        PixelRect r;
        if (viewer->GetPageBounds(&r, static_cast<int>(index)) == PD_OK && ToQRect(r).contains(point))
            return page;
    }
    return nullptr;
}

// ---------------------------------------------------------------- reading position

void CPageViewLayout::GetPagePosition(int page, float* zoom, float* x, float* y)
{
    *zoom = GetZoom();
    IPage* wrapper = m_view.Pages().GetPage(page);
    if (!wrapper)
        return;
    QRect rect;
    wrapper->GetDisplayRect(&rect, 0);
    // The top is the view's top edge, also where the page begins lower down (the end of the
    // page above still in view): going back to the place shows what was shown, not the page's
    // top edge. The left stays within the page.
    const QRect client = m_view.viewport()->rect();
    rect.setLeft(std::max(rect.left(), client.left()));
    rect.setRight(std::min(rect.right(), client.right()));
    rect.setTop(client.top());
    if (rect.bottom() < rect.top())
        rect.setBottom(rect.top());
    FloatRect area;
    wrapper->DeviceToPageRect(rect, &area);
    *x = std::min(area.left, area.right);
    *y = std::max(area.bottom, area.top);
}

void CPageViewLayout::GetCurrentPosition(int* page, float* zoom, float* x, float* y)
{
    *page = m_currentPage;
    GetPagePosition(m_currentPage, zoom, x, y);
}

void CPageViewLayout::SaveReadingPosition()
{
    IDocument* document = m_view.GetDocument();
    IPD_Viewer* viewer = Viewer();
    if (!viewer || !document || !m_history)
        return;
    const std::vector<unsigned>& visible = m_view.Pages().VisibleIndexes();
    ReadingPlace place;
    place.page = visible.empty() ? 0 : static_cast<int>(visible.front());
    GetPagePosition(place.page, &place.zoom, &place.x, &place.y);
    viewer->GetPageLayout(&place.layoutMode, &place.layoutFlag);
    CReadingPosition(*m_history).Store(document->GetPathName(), place);
}

void CPageViewLayout::RestoreReadingPosition()
{
    IPD_Viewer* viewer = Viewer();
    ReadingPlace place;
    if (!m_history || !viewer ||
        !CReadingPosition(*m_history)
             .Lookup(m_view.GetDocument()->GetPathName(), m_view.Pages().GetPageCount(), &place)) {
        SetDefaultView();
        return;
    }
    m_currentPage = place.page;
    viewer->SetPageLayout(place.layoutMode, place.layoutFlag);
    GoToPosition(place.page, PD_DEST_XYZ, place.x, place.y, place.zoom, 0.0f);
    AnnounceCurrentPage();
}

void CPageViewLayout::SetDefaultView()
{
    m_currentPage = 0;
    GoToPage(0, 0);
    // The whole first page in view: a fit to the width cut a portrait page off at the bottom of
    // a wide window.
    if (IPD_Viewer* viewer = Viewer())
        viewer->SetZoom(kZoomFitPage, 1.0f, -1, -1, 1);
    UpdateScrollBars();
    ShowPageAndZoom(true);
}
