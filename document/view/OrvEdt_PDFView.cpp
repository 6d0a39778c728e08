#include "document/view/OrvEdt_PDFView.h"

#include "app/Host.h"
#include "services/LangService.h"
#include "services/ViewHistoryList.h"
#include "contracts/CommandIds.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IAnnotOperation.h"
#include "contracts/IDocument.h"
#include "contracts/INavigationPanel.h"
#include "contracts/IPopupNote.h"
#include "contracts/IUndoManager.h"
#include "document/view/FindBar.h"
#include "document/view/CurrentPageRule.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OverBoundMark.h"
#include "document/view/PageViewCanvas.h"
#include "document/view/PageViewerHost.h"
#include "document/view/ReadingPosition.h"
#include "document/view/SelectionHighlight.h"
#include "document/view/TextCaret.h"
#include "document/view/ViewDocItem.h"
#include "document/view/ViewInputFlags.h"
#include "document/view/ViewPage.h"
#include "document/view/ViewPreferences.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Viewer.h"
#include "uikit/FirstPaintDeferral.h"
#include "uikit/UiCommandEvent.h"
#include "uikit/UiWindowMessageEvent.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHideEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QRect ToQRect(const PixelRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Object-dispatch kinds, one per pointer message.
enum DispatchKind {
    kDispatchLDown,
    kDispatchLUp,
    kDispatchLDbl,
    kDispatchMove,
    kDispatchRDown,
    kDispatchRUp,
    kDispatchWheel
};

}  // namespace

COrvEdt_PDFView::COrvEdt_PDFView(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_clock.start();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // The vertical bar stays shown, disabled, while the document fits; the horizontal one goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setEnabled(false);
    // The bars are drawn by the style, whose first drawing costs more than the page's: when the
    // window first paints they show as their ground beside the page and are drawn right after.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        CFirstPaintDeferral::PaintAfterFirstPage(bar, bar->palette().color(bar->backgroundRole()));
    viewport()->setMouseTracking(true);
    // The paint covers every pixel of its clip: no erasing beforehand.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);

    m_renderTimer.setInterval(0);
    // The viewer asks for a repaint itself whenever a step composed something new. A step that
    // showed nothing new waits for pieces still being drawn: the next one comes a frame later,
    // so that a page drawing for seconds does not keep the UI thread spinning.
    connect(&m_renderTimer, &QTimer::timeout, this, [this] {
        if (!m_viewer)
            return;
        m_stepShowedSomething = false;
        m_viewer->OnTimerStep();
        if (m_renderTimerRunning)
            m_renderTimer.setInterval(m_stepShowedSomething ? 0 : kWaitingStepMs);
    });
    m_deferredTimer.setSingleShot(true);
    m_deferredTimer.setInterval(kDeferredRenderMs);
    connect(&m_deferredTimer, &QTimer::timeout, this, [this] {
        if (m_renderPending) {
            if (m_viewer)
                m_viewer->FinishDeferredRender();
            m_renderPending = false;
        }
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { OnScrollBarMoved(Qt::Vertical, value); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { OnScrollBarMoved(Qt::Horizontal, value); });
    // The page bar (a dozen pictures rendered from their PDF files) floats over the page, so it is
    // on screen with the page's first paint; it is made once the page's pieces are under way
    // (BindClientSize), while the workers draw them and the window manager maps the window, or on
    // demand.
}

void COrvEdt_PDFView::MakePageBarBeforeFirstPaint()
{
    // Bound while its window is being shown: the window is asked to map only after the show
    // events of its children, and the window manager then takes milliseconds to map it. The bar
    // is made in that wait, from the event loop, and at the latest at the window's first expose,
    // before anything is painted.
    if (IsOnScreen()) {
        GetPageBar();
        return;
    }
    WatchForExpose();
    QTimer::singleShot(0, this, [this] { GetPageBar(); });
}

CMainToolPaneWnd* COrvEdt_PDFView::GetPageBar()
{
    if (m_pageBar || m_destroyed)
        return m_pageBar;
    StopWatchingForExpose();
    m_pageBar = new CMainToolPaneWnd(this, viewport());
    int w = 0, h = 0;
    m_pageBar->CalcSize(&w, &h);
    m_pageBar->setGeometry(0, 0, w, h);
    if (!viewport()->size().isEmpty())
        RepositionPageBar();
    if (m_viewer)
        m_pageBar->SetTwoPagesChecked(GetPageLayoutMode(nullptr) == PD_LAYOUT_CONTINUOUS_FACING);
    ShowPageAndZoom(m_clientBound);
    m_pageBar->show();
    return m_pageBar;
}

COrvEdt_PDFView::~COrvEdt_PDFView()
{
    OnDestroy();
}

ITool* COrvEdt_PDFView::CurrentTool()
{
    CHost* host = Host();
    return host ? host->GetCurrentTool() : nullptr;
}

bool COrvEdt_PDFView::ToolIsCapturing()
{
    ITool* tool = CurrentTool();
    return tool && tool->IsCapturing();
}

// ---------------------------------------------------------------- binding and lifetime

void COrvEdt_PDFView::OnInitialUpdate()
{
    if (CHost* host = Host())
        host->AddDocObserver(this);
    if (!m_document || !m_document->GetEngineDocument())
        return;
    CountDocumentPages();
    CreateViewer(1.0f);
    m_currentPage = 0;
    RestoreReadingPosition();
    if (!m_clientBound)
        WatchForExpose();
}

void COrvEdt_PDFView::CountDocumentPages()
{
    IPD_Document* engine = m_document ? m_document->GetEngineDocument() : nullptr;
    m_pageCount = engine ? std::max(engine->CountPages(), 0) : 0;
}

void COrvEdt_PDFView::ScheduleFollowDocumentEnd()
{
    if (m_followEndScheduled || m_destroyed)
        return;
    IPD_Document* engine = m_document ? m_document->GetEngineDocument() : nullptr;
    if (!engine || engine->CountPages() >= m_pageCount)
        return;
    m_followEndScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_followEndScheduled = false;
        FollowDocumentEnd();
    });
}

void COrvEdt_PDFView::FollowDocumentEnd()
{
    IPD_Document* engine = m_document ? m_document->GetEngineDocument() : nullptr;
    const int count = engine ? std::max(engine->CountPages(), 0) : 0;
    if (m_destroyed || count >= m_pageCount)
        return;
    DeletePages(count, m_pageCount - count);
    if (m_caret)
        m_caret->Hide();
    if (m_viewer)
        m_viewer->UpdateLayout();
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, count - 1));
    UpdateScrollBars();
    UpdateCurrentPage();
    ShowPageAndZoom(false);
    Invalidate();
}

void COrvEdt_PDFView::CreateViewer(float initialZoom)
{
    m_viewerHost = std::make_unique<CPageViewerHost>(this);
    m_viewer.reset(PDSDK_NewViewer());
    if (!m_viewer)
        return;
    m_viewer->SetHost(m_viewerHost.get(), 0);
    PD_ViewerOptions options;
    options.zoom = initialZoom;
    m_viewer->SetDeviceOptions(viewport()->logicalDpiX(), viewport()->logicalDpiY(), &options);
    // Until the window is on screen the viewer has no client size: a view made before its window
    // is shown (the start-up's document) is laid out once, at the size it is shown at.
    if (m_clientBound || IsOnScreen()) {
        m_clientBound = true;
        m_viewer->SetClientSize(viewport()->width(), viewport()->height());
    }
}

bool COrvEdt_PDFView::IsOnScreen() const
{
    const QWindow* handle = window()->windowHandle();
    return isVisible() && handle && handle->isExposed() && !viewport()->size().isEmpty();
}

void COrvEdt_PDFView::WatchForExpose()
{
    QWindow* handle = window()->windowHandle();
    if (!handle || handle == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = handle;
    handle->installEventFilter(this);
}

void COrvEdt_PDFView::StopWatchingForExpose()
{
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
    }
}

void COrvEdt_PDFView::BindClientSize()
{
    if (m_clientBound || !m_viewer || viewport()->size().isEmpty())
        return;
    m_clientBound = true;
    StopWatchingForExpose();
    m_viewer->SetClientSize(viewport()->width(), viewport()->height());
    UpdateScrollBars();
    // The scroll bars now have the document's ranges: the scroll area shows or hides them at once
    // (the view was laid out with both, for ranges not set yet), so that the pages are laid out
    // and their pieces started at the size the view is painted at, not again after that paint.
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &layoutRequest);
    ShowPageAndZoom(true);
    RepositionPageBar();
    if (m_timersWanted) {
        m_timersWanted = false;
        StartRenderTimers();
    }
    // The first step now, before the window paints its other parts: the workers start on the
    // pages in view while the rest of the window is painted.
    if (m_renderTimerRunning)
        m_viewer->OnTimerStep();
    MakePageBarBeforeFirstPaint();
}

void COrvEdt_PDFView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Back from behind another tab: the viewer draws what is in view again.
    if (m_viewer && !event->spontaneous())
        m_viewer->SetHidden(0);
    if (!m_viewer || m_clientBound)
        return;
    // Once its window is being shown the view has the size it is shown at: the page's pieces are
    // started now, while the window manager maps the window, so that the window's first paint
    // finds them drawn. (A window given another size at the map is laid out again, as at any
    // resize.)
    if (IsOnScreen() || window()->isVisible())
        BindClientSize();
    if (!m_clientBound)
        WatchForExpose();
}

void COrvEdt_PDFView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    // A tab behind another may stay there all session, and users keep tens of them open: its
    // pixels and drawing threads are let go. A minimised window (a spontaneous hide) keeps them,
    // as it comes back at once.
    if (m_viewer && !event->spontaneous())
        m_viewer->SetHidden(1);
}

bool COrvEdt_PDFView::eventFilter(QObject* watched, QEvent* event)
{
    // The window's first expose, before its widgets are painted: the size it is mapped at, and
    // the page bar if it is not made yet.
    if (watched == m_watchedWindow && event->type() == QEvent::Expose) {
        if (!m_clientBound && IsOnScreen())
            BindClientSize();
        else if (m_clientBound)
            GetPageBar();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void COrvEdt_PDFView::ReleaseViewer()
{
    m_timersWanted = false;
    m_renderTimer.stop();
    m_deferredTimer.stop();
    m_renderTimerRunning = false;
    m_viewer.reset();
    m_viewerHost.reset();
}

void COrvEdt_PDFView::RecreateViewer()
{
    if (!m_viewer)
        return;
    const float zoom = m_viewer->GetZoom();
    const int mode = m_viewer->GetZoomMode();
    const int scrollY = m_viewer->GetScrollY();
    const int scrollX = m_viewer->GetScrollX();
    RebuildPages();
    ReleaseViewer();
    CreateViewer(zoom);
    GoToPage(m_currentPage, 0);
    if (!m_viewer)
        return;
    m_viewer->SetScrollX(scrollX);
    m_viewer->SetScrollY(scrollY);
    // A fit mode recomputes its zoom; a custom zoom keeps the one carried by the options.
    m_viewer->SetZoom(mode, mode == kZoomCustom ? zoom : 1.0f, -1, -1, 1);
    UpdateScrollBars();
    Invalidate();
}

void COrvEdt_PDFView::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The notes go first: each writes its text while its page and annotation are still here.
    while (!m_popupNotes.empty())
        m_popupNotes.back()->CloseForView();
    m_activePopup = nullptr;
    SaveReadingPosition();
    if (CHost* host = Host())
        host->RemoveDocObserver(this);
    if (m_caret)
        m_caret->Hide();
    m_caret.reset();
    m_pages.clear();
    delete m_pageBar;
    m_pageBar = nullptr;
    ReleaseViewer();
    delete m_findBar;
    m_findBar = nullptr;
}

// ---------------------------------------------------------------- page wrappers

CViewPage* COrvEdt_PDFView::ExistingPage(int index) const
{
    const auto at = m_pages.find(index);
    return at != m_pages.end() ? at->second.get() : nullptr;
}

CViewPage* COrvEdt_PDFView::PageObject(int index)
{
    auto& slot = m_pages[index];
    if (!slot) {
        slot = std::make_unique<CViewPage>(m_document);
        slot->SetView(this);
        slot->SetIndexInView(index);
    }
    return slot.get();
}

IPage* COrvEdt_PDFView::GetPage(int index)
{
    // The engine's count may already include pages inserted before the view was told.
    IPD_Document* engine = m_document ? m_document->GetEngineDocument() : nullptr;
    const int count = std::max(m_pageCount, engine ? engine->CountPages() : 0);
    if (index < 0 || index >= count)
        return nullptr;
    CViewPage* page = PageObject(index);
    // GetEnginePage loads the page from the engine document on first need. A page the file
    // turns out not to hold ends the document there.
    if (!page->GetEnginePage() && engine && index >= engine->CountPages()) {
        ScheduleFollowDocumentEnd();
        return nullptr;
    }
    return page;
}

int COrvEdt_PDFView::IndexOfPage(const CViewPage* page) const
{
    // Asked for every page a tool or paint touches: a walk of the wrappers made a long book's
    // start quadratic. The wrapper knows its slot; the slot confirms it.
    if (!page)
        return -1;
    const int index = page->IndexInView();
    return index >= 0 && ExistingPage(index) == page ? index : -1;
}

QList<IPage*> COrvEdt_PDFView::GetVisiblePages() const
{
    QList<IPage*> pages;
    for (unsigned index : m_visiblePages)
        if (CViewPage* page = ExistingPage(static_cast<int>(index)); page && page->IsVisible())
            pages.append(page);
    return pages;
}

QList<IPage*> COrvEdt_PDFView::GetMadePages() const
{
    QList<IPage*> pages;
    pages.reserve(static_cast<qsizetype>(m_pages.size()));
    for (const auto& [index, wrapper] : m_pages)
        pages.append(wrapper.get());
    return pages;
}

int COrvEdt_PDFView::GetPageIndex(IPage* page)
{
    // Any IPage may come here; only wrappers of this view have a slot in it.
    return IndexOfPage(dynamic_cast<CViewPage*>(page));
}

CViewPage* COrvEdt_PDFView::FindPageById(int handle)
{
    for (const auto& [index, wrapper] : m_pages) {
        IPD_Page* engine = wrapper->GetEnginePage();
        if (engine && engine->GetHandle() == handle)
            return wrapper.get();
    }
    // A page nothing asked for yet: its wrapper is made only when it is the one.
    IPD_Document* engine = m_document ? m_document->GetEngineDocument() : nullptr;
    for (int index = 0; engine && index < m_pageCount; ++index) {
        if (m_pages.count(index))
            continue;
        EngineRef<IPD_Page> page(engine->GetPage(index));
        if (page && page->GetHandle() == handle) {
            CViewPage* wrapper = PageObject(index);
            wrapper->SetEnginePage(page.release());
            return wrapper;
        }
    }
    return nullptr;
}

void COrvEdt_PDFView::RebuildPages()
{
    m_pages.clear();
    CountDocumentPages();
}

void COrvEdt_PDFView::DeletePages(int first, int count)
{
    const int size = m_pageCount;
    const int begin = std::clamp(first, 0, size);
    const int end = std::clamp(first + count, begin, size);
    // Wrappers of the pages after the range move up with their pages.
    std::map<int, std::unique_ptr<CViewPage>> moved;
    for (auto& [index, wrapper] : m_pages) {
        if (index < begin) {
            moved.emplace(index, std::move(wrapper));
        } else if (index >= end) {
            wrapper->SetIndexInView(index - (end - begin));
            moved.emplace(index - (end - begin), std::move(wrapper));
        }
    }
    m_pages.swap(moved);
    moved.clear();
    m_pageCount = size - (end - begin);
    // Pages after the range move up: their entries in the visible list follow them, so that the
    // list never names a page that no longer exists.
    std::vector<unsigned> kept;
    for (unsigned index : m_visiblePages) {
        if (static_cast<int>(index) < begin)
            kept.push_back(index);
        else if (static_cast<int>(index) >= end)
            kept.push_back(index - static_cast<unsigned>(end - begin));
    }
    m_visiblePages = kept;
}

void COrvEdt_PDFView::ResetPage(int index, IPD_Page* page)
{
    CViewPage* wrapper = ExistingPage(index);
    if (!wrapper || !wrapper->GetEnginePage()) {
        // Nothing holds the old page: the replacement is not needed either.
        EngineRef<IPD_Page> unused(page);
        return;
    }
    wrapper->ReleaseAnnotList();
    // The wrapper gives back its old page as it takes the new one.
    wrapper->SetEnginePage(page);
}

void COrvEdt_PDFView::ResetAllPages()
{
    for (const auto& [index, wrapper] : m_pages)
        ResetPage(index, nullptr);
}

void COrvEdt_PDFView::ShowCaret(IPage* page, const PointF* from, const PointF* to)
{
    if (!from || !to)
        return;
    if (!m_caret)
        m_caret = std::make_unique<CTextCaret>();
    m_caret->Show(page, *from, *to);
}

void COrvEdt_PDFView::DeleteCaret()
{
    if (!m_caret)
        return;
    m_caret->Hide();
    m_caret.reset();
}

// ---------------------------------------------------------------- geometry

void COrvEdt_PDFView::GetPageViewRect(CViewPage* page, QRect* out, int flag)
{
    *out = QRect();
    const int index = IndexOfPage(page);
    if (!m_viewer || index < 0)
        return;
    PixelRect r;
    if (flag)
        m_viewer->GetPageRect(&r, index, 0);
    else
        m_viewer->GetPageBounds(&r, index);
    *out = ToQRect(r);
}

void COrvEdt_PDFView::GetPageDisplayMatrix(int index, IPD_Matrix* out, int rotation)
{
    CViewPage* page = ExistingPage(index);
    if (!m_viewer || !out || !page)
        return;
    IPD_Page* engine = page->GetEnginePage();
    if (!engine)
        return;
    PixelRect r;
    m_viewer->GetPageRect(&r, index, 0);
    engine->GetDisplayMatrix(out, r.left, r.top, r.Width(), r.Height(), rotation);
}

void COrvEdt_PDFView::GetPageVisibleRect(QRect* out, int index)
{
    *out = QRect();
    if (!m_viewer)
        return;
    PixelRect r;
    m_viewer->GetPageBounds(&r, index);
    *out = ToQRect(r).intersected(viewport()->rect());
}

void COrvEdt_PDFView::GetPageVisiblePageRect(FloatRect* out, int index)
{
    *out = FloatRect();
    QRect visible;
    GetPageVisibleRect(&visible, index);
    IPage* page = GetPage(index);
    if (!page || visible.isEmpty())
        return;
    page->DeviceToPageRect(visible, out);
    if (out->left > out->right)
        std::swap(out->left, out->right);
    if (out->bottom > out->top)
        std::swap(out->bottom, out->top);
}

CViewPage* COrvEdt_PDFView::HitTestPage(const QPoint& point)
{
    if (!m_viewer)
        return nullptr;
    for (unsigned index : m_visiblePages) {
        CViewPage* page = ExistingPage(static_cast<int>(index));
        if (!page || !page->IsVisible())
            continue;
        PixelRect r;
        if (m_viewer->GetPageBounds(&r, static_cast<int>(index)) == PD_OK && ToQRect(r).contains(point))
            return page;
    }
    return nullptr;
}

// ---------------------------------------------------------------- visible pages

void COrvEdt_PDFView::AddVisiblePage(unsigned index)
{
    auto at = std::lower_bound(m_visiblePages.begin(), m_visiblePages.end(), index);
    if (at != m_visiblePages.end() && *at == index)
        return;
    m_visiblePages.insert(at, index);
}

void COrvEdt_PDFView::RemoveVisiblePage(unsigned index)
{
    auto at = std::find(m_visiblePages.begin(), m_visiblePages.end(), index);
    if (at != m_visiblePages.end())
        m_visiblePages.erase(at);
}

INavigationPanel* COrvEdt_PDFView::NavigationPanel() const
{
    return dynamic_cast<INavigationPanel*>(m_navPanel.data());
}

int COrvEdt_PDFView::AddBookmark(int pageIndex, const QString& title, float x, float y, float zoom)
{
    // The bookmark goes to the container's navigation panel; a view outside a container has none.
    INavigationPanel* panel = NavigationPanel();
    return panel ? panel->AddBookmark(pageIndex, title, x, y, zoom) : 0;
}

// ---------------------------------------------------------------- zoom and layout

FitZooms COrvEdt_PDFView::CurrentFitZooms()
{
    if (!m_viewer)
        return FitZooms{};
    return FitZooms{m_viewer->GetFitZoom(kZoomFitPage), m_viewer->GetFitZoom(kZoomFitWidth),
                    m_viewer->GetFitZoom(kZoomFitFourth), m_viewer->GetFitZoom(kZoomFitWindow)};
}

void COrvEdt_PDFView::OnZoomActualSize()
{
    SetZoomMode(kZoomActualSize, 1.0);
}

void COrvEdt_PDFView::OnZoomFitPage()
{
    if (m_viewer)
        SetZoomMode(kZoomFitPage, m_viewer->GetFitZoom(kZoomFitPage));
}

void COrvEdt_PDFView::OnZoomFitWidth()
{
    if (m_viewer)
        SetZoomMode(kZoomFitWidth, m_viewer->GetFitZoom(kZoomFitWidth));
}

void COrvEdt_PDFView::OnZoomFitWindow()
{
    if (m_viewer)
        SetZoomMode(kZoomFitWindow, m_viewer->GetFitZoom(kZoomFitWindow));
}

void COrvEdt_PDFView::StepZoom(bool up, int custom)
{
    if (!m_viewer)
        return;
    const double zoom = m_viewer->GetZoom();
    const FitZooms fits = CurrentFitZooms();
    const std::vector<double> ladder = CZoomLadder::Build(fits);
    if (!CZoomLadder::CanStep(ladder, zoom, up))
        return;
    const ZoomStep step = CZoomLadder::PickStep(ladder, fits, zoom, up);
    SetZoomMode(custom ? kZoomCustom : step.mode, step.zoom);
}

void COrvEdt_PDFView::OnZoomIn()
{
    StepZoom(true, 0);
}

void COrvEdt_PDFView::OnZoomOut()
{
    StepZoom(false, 0);
}

void COrvEdt_PDFView::ZoomIn(int custom)
{
    StepZoom(true, custom);
}

void COrvEdt_PDFView::ZoomOut(int custom)
{
    StepZoom(false, custom);
}

void COrvEdt_PDFView::SetZoomMode(int mode, double zoom)
{
    if (mode == kZoomNone)
        return;
    ApplyZoom(mode, zoom);
    ShowPageAndZoom(true);
}

void COrvEdt_PDFView::ApplyZoom(int mode, double zoom)
{
    m_renderPending = true;
    // Until the first go-to the view has no place to zoom around: the request is dropped.
    if (!m_positioned || !m_viewer)
        return;
    m_viewer->SetZoom(mode, static_cast<float>(zoom), -1, -1, 1);
    UpdateScrollBars();
    UpdateCurrentPage();
    AnnounceCurrentPage();
    Invalidate();
}

void COrvEdt_PDFView::NormalizeLayout()
{
    if (m_document)
        m_renderPending = true;
    if (!m_viewer)
        return;
    int mode = 0, flag = 0;
    m_viewer->GetPageLayout(&mode, &flag);
    if (GetPageCount() <= 1)
        mode = PD_LAYOUT_SINGLE_PAGE;
    else if (mode == PD_LAYOUT_SINGLE_PAGE)
        mode = PD_LAYOUT_CONTINUOUS;
    m_viewer->SetPageLayout(mode, flag);
    if (m_pageBar)
        m_pageBar->SetTwoPagesChecked(mode == PD_LAYOUT_CONTINUOUS_FACING);
}

void COrvEdt_PDFView::SetPageLayout(int mode, int flag)
{
    if (!m_viewer)
        return;
    const int current = m_currentPage;
    m_viewer->SetPageLayout(mode, flag);
    GoToPagePosition(current, 0.0f, 0.0f);
}

int COrvEdt_PDFView::GetPageLayoutMode(int* flag)
{
    if (!m_viewer)
        return 0;
    int mode = 0, layoutFlag = 0;
    m_viewer->GetPageLayout(&mode, &layoutFlag);
    if (flag)
        *flag = layoutFlag;
    return mode;
}

void COrvEdt_PDFView::RotateClockwise()
{
    m_rotation = (m_rotation + 1) % 4;
    if (m_viewer)
        m_viewer->SetRotation(m_rotation);
    GoToPage(m_currentPage, 1);
}

float COrvEdt_PDFView::GetZoom()
{
    return m_viewer ? m_viewer->GetZoom() : 1.0f;
}

// ---------------------------------------------------------------- scrolling and navigation

void COrvEdt_PDFView::UpdateScrollBars()
{
    if (!m_viewer)
        return;
    const QRect client = viewport()->rect();
    int width = 0, height = 0;
    m_viewer->GetDocumentSize(&width, &height);
    const float zoom = m_viewer->GetZoom();

    QScrollBar* h = horizontalScrollBar();
    const bool hBlocked = h->blockSignals(true);
    h->setRange(0, std::max(0, width - client.width()));
    h->setPageStep(client.width());
    h->setValue(m_viewer->GetScrollX());
    h->setEnabled(client.width() < width);
    h->blockSignals(hBlocked);

    QScrollBar* v = verticalScrollBar();
    const bool vBlocked = v->blockSignals(true);
    const bool vScrolls = client.height() < height;
    v->setRange(0, vScrolls ? height - client.height() : 0);
    v->setPageStep(client.height());
    v->setValue(m_viewer->GetScrollY());
    v->setEnabled(vScrolls);
    v->blockSignals(vBlocked);

    m_hLineStep = static_cast<int>((client.width() / 20) * zoom);
    m_vLineStep = static_cast<int>((client.height() / 20) * zoom);
    h->setSingleStep(std::max(1, m_hLineStep));
    v->setSingleStep(std::max(1, m_vLineStep));
    m_viewer->UpdateLayout();
}

void COrvEdt_PDFView::OnScrollBarMoved(Qt::Orientation orientation, int value)
{
    if (!m_viewer)
        return;
    const bool vertical = orientation == Qt::Vertical;
    const int before = vertical ? m_viewer->GetScrollY() : m_viewer->GetScrollX();
    if (vertical)
        m_viewer->SetScrollY(value);
    else
        m_viewer->SetScrollX(value);
    const int after = vertical ? m_viewer->GetScrollY() : m_viewer->GetScrollX();
    if (after == before)
        return;
    m_renderPending = true;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    const bool blocked = bar->blockSignals(true);
    bar->setValue(after);
    bar->blockSignals(blocked);
    AfterScroll(true, vertical);
}

void COrvEdt_PDFView::AfterScroll(bool announce, bool showPage)
{
    viewport()->repaint();
    UpdateCurrentPage();
    if (announce)
        AnnounceCurrentPage();
    if (showPage)
        ShowPageAndZoom(false);
}

void COrvEdt_PDFView::ScrollBy(QPoint* out, int dx, int dy, int flag)
{
    if (!m_viewer) {
        if (out)
            *out = QPoint();
        return;
    }
    const int x = m_viewer->GetScrollX();
    const int y = m_viewer->GetScrollY();
    m_viewer->ScrollBy(dx, dy, flag);
    const int newX = m_viewer->GetScrollX();
    const int newY = m_viewer->GetScrollY();
    if (newX != x || newY != y) {
        m_renderPending = true;
        QScrollBar* h = horizontalScrollBar();
        QScrollBar* v = verticalScrollBar();
        const bool hb = h->blockSignals(true), vb = v->blockSignals(true);
        h->setValue(newX);
        v->setValue(newY);
        h->blockSignals(hb);
        v->blockSignals(vb);
        viewport()->repaint();
    }
    UpdateCurrentPage();
    if (out)
        *out = QPoint(newX - x, newY - y);
}

void COrvEdt_PDFView::DragScroll(int x, int y, int prevX, int prevY)
{
    if (!m_viewer)
        return;
    int width = 0, height = 0;
    m_viewer->GetDocumentSize(&width, &height);
    const QRect client = viewport()->rect();
    if (client.height() >= height && client.width() >= width)
        return;
    ScrollBy(nullptr, prevX - x, prevY - y, 1);
}

void COrvEdt_PDFView::UpdateCurrentPage()
{
    if (!m_viewer)
        return;
    m_currentPage = CCurrentPageRule::Pick(
        viewport()->rect(), GetPageCount(),
        [this](int i) {
            PixelRect r;
            if (m_viewer->GetPageRect(&r, i, 0) != PD_OK)
                return QRect();
            return ToQRect(r);
        },
        m_currentPage);
}

void COrvEdt_PDFView::AnnounceCurrentPage()
{
    if (CHost* host = Host())
        host->FireCurrentPageChanged(m_currentPage);
}

void COrvEdt_PDFView::ShowPageAndZoom(bool withZoom)
{
    if (!m_pageBar)
        return;
    m_pageBar->SetPageText(m_currentPage + 1, GetPageCount());
    if (withZoom && m_viewer)
        m_pageBar->SetZoomText(m_viewer->GetZoom());
    // The buttons follow the page and the zoom at once, not at the bar's next idle update.
    m_pageBar->OnIdleUpdateCmdUI();
}

void COrvEdt_PDFView::GoToPage(int page, int flag)
{
    if (page < 0 || page >= GetPageCount())
        page = 0;
    m_currentPage = page;
    m_positioned = true;
    NormalizeLayout();
    if (m_viewer)
        m_viewer->GoToPage(page, flag);
    UpdateScrollBars();
    Invalidate();
    AnnounceCurrentPage();
    ShowPageAndZoom(true);
}

void COrvEdt_PDFView::GoToPagePosition(int page, float x, float y)
{
    if (page < 0 || page >= GetPageCount())
        page = 0;
    m_currentPage = page;
    m_positioned = true;
    NormalizeLayout();
    if (m_viewer)
        m_viewer->GoToPagePosition(page, x, y);
    UpdateScrollBars();
    AnnounceCurrentPage();
    ShowPageAndZoom(true);
    Invalidate();
}

void COrvEdt_PDFView::GoToPosition(int page, int kind, float a, float b, float c, float d)
{
    if (page < 0 || page >= GetPageCount())
        return;
    // The destination's page becomes the current page, for the page box, the thumbnails and
    // what is recorded from here (a bookmark, a destination) alike.
    m_currentPage = page;
    m_positioned = true;
    NormalizeLayout();
    if (m_viewer) {
        PD_Destination destination;
        destination.pageIndex = page;
        destination.kind = kind;
        destination.values[0] = a;
        destination.values[1] = b;
        destination.values[2] = c;
        destination.values[3] = d;
        m_viewer->GoToDestination(&destination);
    }
    UpdateScrollBars();
    Invalidate();
    AnnounceCurrentPage();
    ShowPageAndZoom(true);
}

void COrvEdt_PDFView::ScrollToPageRect(int page, const FloatRect* rect)
{
    if (!rect || page < 0 || page >= GetPageCount())
        return;
    auto* wrapper = static_cast<CViewPage*>(GetPage(page));
    if (!wrapper)
        return;
    FloatRect old;
    wrapper->GetHighlightRect(&old);
    wrapper->SetHighlightRect(rect);
    QRect next, previous;
    wrapper->PageToDeviceRect(*rect, &next);
    wrapper->PageToDeviceRect(old, &previous);
    const QRect client = viewport()->rect();
    if (!next.intersected(client).isEmpty() && next.intersected(client) == next) {
        viewport()->update(previous.united(next));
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
    if (m_viewer)
        m_viewer->ScrollBy(dx, dy, 0);
    UpdateScrollBars();
    Invalidate();
    viewport()->repaint();
    UpdateCurrentPage();
    AnnounceCurrentPage();
    ShowPageAndZoom(true);
}

void COrvEdt_PDFView::ClearSearchHighlights()
{
    const FloatRect none;
    for (const auto& [index, page] : m_pages)
        page->SetHighlightRect(&none);
    Invalidate();
}

void COrvEdt_PDFView::OnNextPage()
{
    GoToPage(std::min(m_currentPage + 1, GetPageCount() - 1), 1);
}

void COrvEdt_PDFView::OnPrevPage()
{
    GoToPage(std::max(m_currentPage - 1, 0), 1);
}

void COrvEdt_PDFView::OnGoToPageMessage(int pageNumber)
{
    if (pageNumber >= 1 && pageNumber <= GetPageCount())
        GoToPage(pageNumber - 1, 1);
}

void COrvEdt_PDFView::RepositionPageBar()
{
    if (!m_pageBar)
        return;
    int w = 0, h = 0;
    m_pageBar->CalcSize(&w, &h);
    const QRect client = viewport()->rect();
    const int bottom = client.top() + client.height() - kPageBarMargin;
    const int left = (client.width() - w) / 2;
    m_pageBarRect = QRect(left, bottom - h, w, h);
    m_pageBar->setGeometry(m_pageBarRect);
}

void COrvEdt_PDFView::UpdatePageBarVisibility(const QPoint& point)
{
    if (!m_pageBar)
        return;
    if (m_preferences && m_preferences->GetAlwaysShowFloatBar())
        return;
    const QRect near = m_pageBarRect.adjusted(-kPageBarMargin, -kPageBarMargin, kPageBarMargin, kPageBarMargin);
    m_pageBar->setVisible(near.contains(point));
}

// ---------------------------------------------------------------- reading position

void COrvEdt_PDFView::GetPagePosition(int page, float* zoom, float* x, float* y)
{
    *zoom = GetZoom();
    IPage* wrapper = GetPage(page);
    if (!wrapper)
        return;
    QRect rect;
    wrapper->GetDisplayRect(&rect, 0);
    // The top is the view's top edge, also where the page begins lower down (the end of the
    // page above still in view): going back to the place shows what was shown, not the page's
    // top edge. The left stays within the page.
    const QRect client = viewport()->rect();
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

void COrvEdt_PDFView::GetCurrentPosition(int* page, float* zoom, float* x, float* y)
{
    *page = m_currentPage;
    GetPagePosition(m_currentPage, zoom, x, y);
}

void COrvEdt_PDFView::SaveReadingPosition()
{
    if (!m_viewer || !m_document)
        return;
    CViewHistoryList* history = m_history;
    if (!history)
        return;
    ReadingPlace place;
    place.page = m_visiblePages.empty() ? 0 : static_cast<int>(m_visiblePages.front());
    GetPagePosition(place.page, &place.zoom, &place.x, &place.y);
    m_viewer->GetPageLayout(&place.layoutMode, &place.layoutFlag);
    CReadingPosition(*history).Store(m_document->GetPathName(), place);
}

void COrvEdt_PDFView::RestoreReadingPosition()
{
    CViewHistoryList* history = m_history;
    ReadingPlace place;
    if (!history || !m_viewer ||
        !CReadingPosition(*history).Lookup(m_document->GetPathName(), GetPageCount(), &place)) {
        SetDefaultView();
        return;
    }
    m_currentPage = place.page;
    m_viewer->SetPageLayout(place.layoutMode, place.layoutFlag);
    GoToPosition(place.page, PD_DEST_XYZ, place.x, place.y, place.zoom, 0.0f);
    AnnounceCurrentPage();
}

void COrvEdt_PDFView::SetDefaultView()
{
    m_currentPage = 0;
    GoToPage(0, 0);
    // The whole first page in view: a fit to the width cut a portrait page off at the bottom of
    // a wide window.
    if (m_viewer)
        m_viewer->SetZoom(kZoomFitPage, 1.0f, -1, -1, 1);
    UpdateScrollBars();
    ShowPageAndZoom(true);
}

// ---------------------------------------------------------------- the viewer host's calls

void COrvEdt_PDFView::StartRenderTimers()
{
    if (!m_clientBound) {
        m_timersWanted = true;
        return;
    }
    m_renderTimer.start(0);  // a change of the view is followed at once
    m_deferredTimer.start(kDeferredRenderMs);
    m_renderTimerRunning = true;
}

void COrvEdt_PDFView::WakeRenderStep()
{
    // One posted step at a time: pieces finishing together are taken up by the same step.
    if (m_wakePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakePosted = false;
            if (m_renderTimerRunning && m_renderTimer.interval() != 0)
                m_renderTimer.start(0);
        },
        Qt::QueuedConnection);
}

void COrvEdt_PDFView::StopRenderTimer()
{
    m_timersWanted = false;
    m_renderTimer.stop();
    m_renderTimerRunning = false;
    // Everything in view is shown: the read-ahead waits only a short stillness from here.
    if (m_renderPending && m_deferredTimer.isActive() && m_deferredTimer.remainingTime() > kReadAheadMs)
        m_deferredTimer.start(kReadAheadMs);
}

void COrvEdt_PDFView::OnViewerInvalidate(bool now)
{
    m_stepShowedSomething = true;
    ScheduleFollowDocumentEnd();
    UpdateScrollBars();
    if (now)
        viewport()->repaint();
    else
        viewport()->update();
}

void COrvEdt_PDFView::OnPageVisibilityChanged(int index, int visible)
{
    if (index < 0 || index >= m_pageCount)
        return;
    if (!visible) {
        if (CViewPage* page = ExistingPage(index))
            page->SetVisible(0);
        RemoveVisiblePage(static_cast<unsigned>(index));
        return;
    }
    CViewPage* page = PageObject(index);
    page->SetVisible(1);
    AddVisiblePage(static_cast<unsigned>(index));
    // The paragraph editor finds the paragraphs of every page that comes into view.
    ITool* tool = CurrentTool();
    if (tool && qstrcmp(tool->GetName(), "EditPara") == 0)
        page->GetStructAnalyser();
}

// ---------------------------------------------------------------- IPageView

void COrvEdt_PDFView::Invalidate()
{
    viewport()->update();
}

void COrvEdt_PDFView::InvalidateRect(int left, int top, int right, int bottom)
{
    viewport()->update(QRect(left, top, right - left, bottom - top));
}

void COrvEdt_PDFView::InvalidateRgn(const QRegion& region)
{
    viewport()->update(region);
}

int COrvEdt_PDFView::TrackMenu(QMenu* menu, QPoint* clientPoint)
{
    if (!menu || !clientPoint)
        return 0;
    ClientToScreen(clientPoint);
    QAction* chosen = menu->exec(*clientPoint);
    if (!chosen)
        return 0;
    bool ok = false;
    const unsigned id = chosen->data().toUInt(&ok);
    if (ok)
        ExecuteCommand(id);
    return 1;
}

void COrvEdt_PDFView::ClientToScreen(QPoint* point)
{
    *point = viewport()->mapToGlobal(*point);
}

void COrvEdt_PDFView::ClientToScreenRect(QRect* rect)
{
    rect->moveTopLeft(viewport()->mapToGlobal(rect->topLeft()));
}

void COrvEdt_PDFView::ScreenToClient(QPoint* point)
{
    *point = viewport()->mapFromGlobal(*point);
}

void COrvEdt_PDFView::ScreenToClientRect(QRect* rect)
{
    rect->moveTopLeft(viewport()->mapFromGlobal(rect->topLeft()));
}

void COrvEdt_PDFView::CopyTextToClipboard(const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
}

QString COrvEdt_PDFView::SelectedTextOfPages() const
{
    // Only a page with a wrapper can hold a selection.
    QStringList parts;
    for (const auto& [index, page] : m_pages) {
        int from = -1, to = -1;
        page->GetTextSelection(&from, &to);
        if (from < 0 || to < 0)
            continue;
        QString text;
        page->GetSelectedText(&text);
        // One line break between two pages' parts, whether or not a part ends with its line's.
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char('\n'));
}

void COrvEdt_PDFView::RefreshView()
{
    if (m_viewer)
        m_viewer->UpdateLayout();
}

void COrvEdt_PDFView::SetSelectRect(const QRect* oldRect, const QRect* newRect, int width, unsigned colour)
{
    m_selectPenWidth = width;
    m_selectColour = colour;
    m_selectRect = newRect ? *newRect : QRect();
    QRect dirty = (oldRect ? *oldRect : QRect()).united(m_selectRect);
    if (dirty.isEmpty())
        return;
    viewport()->update(dirty.adjusted(-2, -2, 2, 2));
}

void COrvEdt_PDFView::ExpandNavPanel(int expanded)
{
    // The navigation panel belongs to the container; a view outside a container has none.
    if (INavigationPanel* panel = NavigationPanel())
        panel->SetExpanded(expanded ? 1 : 0);
}

int COrvEdt_PDFView::IsRightPanelTab(int /*panelType*/)
{
    return 0;
}

namespace {

COrvEdt_PDFView::SelectionPopupHandler& SelectionPopup()
{
    static COrvEdt_PDFView::SelectionPopupHandler handler;
    return handler;
}

}  // namespace

void COrvEdt_PDFView::SetSelectionPopupHandler(SelectionPopupHandler handler)
{
    SelectionPopup() = std::move(handler);
}

bool COrvEdt_PDFView::HasSelectionPopup()
{
    return static_cast<bool>(SelectionPopup());
}

int COrvEdt_PDFView::ShowSelectionPopup(IPage* page)
{
    // The popup belongs to the online services above this layer; they hand in how to show it.
    return SelectionPopup() ? SelectionPopup()(*this, page) : 0;
}

void COrvEdt_PDFView::NotifyAnnotAdded(IPage* page, IPD_Annot* annot)
{
    if (INavigationPanel* panel = NavigationPanel())
        panel->OnAnnotAdded(GetPageIndex(page), annot);
}
void COrvEdt_PDFView::NotifyAnnotRemoved(IPage* page, IPD_Annot* annot)
{
    if (INavigationPanel* panel = NavigationPanel())
        panel->OnAnnotRemoved(GetPageIndex(page), annot);
}
void COrvEdt_PDFView::NotifyAnnotsChanged(IPage* page, int value)
{
    if (INavigationPanel* panel = NavigationPanel())
        panel->OnAnnotsChanged(GetPageIndex(page), value);
}

void COrvEdt_PDFView::InvalidateAnnot(IPage* page, const FloatRect& rect)
{
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    // The viewer records the page's annotations again and draws only the pieces the change
    // touches; until they arrive the old pixels stay, and the view repaints when they do.
    if (m_viewer)
        m_viewer->InvalidatePageRect(index, rect);
    // A rectangle that is not finite stands for the whole page.
    if (!std::isfinite(rect.left) || !std::isfinite(rect.bottom) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.top)) {
        viewport()->update();
        return;
    }
    QRect area;
    page->PageToDeviceRect(rect, &area);
    // Selection frames and handles are painted by the view around the annotation.
    viewport()->update(
        area.adjusted(-kAnnotRepaintMargin, -kAnnotRepaintMargin, kAnnotRepaintMargin, kAnnotRepaintMargin));
}

// ---------------------------------------------------------------- IDocObserver

void COrvEdt_PDFView::AfterPageStructureChange(int goToPage)
{
    RebuildPages();
    UpdateScrollBars();
    if (m_viewer)
        m_viewer->RefreshPages();
    GoToPage(goToPage, 1);
    Invalidate();
}

void COrvEdt_PDFView::OnAfterInsertPages(IDocument* document, int position, int /*count*/)
{
    if (IsMine(document))
        AfterPageStructureChange(position);
}

void COrvEdt_PDFView::OnBeforeDeletePages(IDocument* document, int first, int count)
{
    if (!IsMine(document))
        return;
    // Only a page something asked for can hold edits: the others are not made for the question.
    for (int i = first; i < first + count; ++i) {
        IPage* page = ExistingPage(i);
        if (!page || !(page->GetFlags() & kPageContentChanged))
            continue;
        if (IPD_Page* engine = page->GetEnginePage())
            engine->UpdateContent();
        if (IDocument* owner = page->GetDocument())
            owner->RebindUndoItems();
    }
}

void COrvEdt_PDFView::OnAfterDeletePages(IDocument* document, int first, int count)
{
    if (!IsMine(document))
        return;
    DeletePages(first, count);
    m_currentPage = CCurrentPageRule::AfterDeletion(m_currentPage, first, count, GetPageCount());
    UpdateScrollBars();
    if (m_viewer)
        m_viewer->RefreshPages();
    GoToPage(m_currentPage, 1);
}

void COrvEdt_PDFView::OnBeforeReplacePages(IDocument* document, int position, IPD_Document* /*source*/,
                                           const QList<int>* sourcePages)
{
    OnBeforeDeletePages(document, position, sourcePages ? static_cast<int>(sourcePages->size()) : 0);
}

void COrvEdt_PDFView::OnAfterReplacePages(IDocument* document, int position, IPD_Document* /*source*/,
                                          const QList<int>* /*sourcePages*/)
{
    if (IsMine(document))
        AfterPageStructureChange(position);
}

void COrvEdt_PDFView::OnAfterPageOp16(IDocument* document, int /*first*/, int /*second*/)
{
    if (!IsMine(document))
        return;
    ResetAllPages();
    RefreshView();
    Invalidate();
}

void COrvEdt_PDFView::OnAfterRotatePage(IDocument* document, int page, int /*rotation*/)
{
    if (!IsMine(document))
        return;
    m_currentPage = page;
    IPD_Document* engine = document->GetEngineDocument();
    ResetPage(page, engine ? engine->GetPage(page) : nullptr);
    if (m_viewer)
        m_viewer->RefreshPages();
    GoToPage(m_currentPage, 1);
    document->SetModified(1);
}

void COrvEdt_PDFView::OnBeforeSetPageBoxes(IDocument* document, int page, const FloatRect&, const FloatRect&)
{
    if (!IsMine(document))
        return;
    if (IPage* wrapper = GetPage(page))
        wrapper->SetTextSelection(-1, -1);
}

void COrvEdt_PDFView::OnAfterSetPageBoxes(IDocument* document, int, const FloatRect&, const FloatRect&)
{
    if (!IsMine(document))
        return;
    ResetAllPages();
    if (m_viewer)
        m_viewer->RefreshPages();
    GoToPage(m_currentPage, 1);
}

void COrvEdt_PDFView::OnAfterMovePages(IDocument* document, int position, const QList<int>* pages)
{
    if (!IsMine(document))
        return;
    int low = position, high = position;
    if (pages)
        for (int page : *pages) {
            low = std::min(low, page);
            high = std::max(high, page);
        }
    high = std::min(high, GetPageCount() - 1);
    for (int i = std::max(low, 0); i <= high; ++i)
        ResetPage(i, nullptr);
    if (m_viewer)
        m_viewer->RefreshPages();
    GoToPage(position, 1);
}

// ---------------------------------------------------------------- painting

void COrvEdt_PDFView::paintEvent(QPaintEvent* event)
{
    if (!m_clientBound)
        BindClientSize();
    QPainter painter(viewport());
    PaintView(&painter, event->rect());
    SchedulePopupNoteReposition();
}

// ---------------------------------------------------------------- popup notes

void COrvEdt_PDFView::AddPopupNote(IPopupNote* note)
{
    if (note && std::find(m_popupNotes.begin(), m_popupNotes.end(), note) == m_popupNotes.end())
        m_popupNotes.push_back(note);
}

void COrvEdt_PDFView::RemovePopupNote(IPopupNote* note)
{
    m_popupNotes.erase(std::remove(m_popupNotes.begin(), m_popupNotes.end(), note), m_popupNotes.end());
    if (m_activePopup == note)
        m_activePopup = nullptr;
}

void COrvEdt_PDFView::CommitPopupNotes()
{
    // A note may close while it commits (its annotation gone): walk a copy.
    const std::vector<IPopupNote*> notes = m_popupNotes;
    for (IPopupNote* note : notes)
        if (std::find(m_popupNotes.begin(), m_popupNotes.end(), note) != m_popupNotes.end())
            note->CommitText();
}

void COrvEdt_PDFView::SchedulePopupNoteReposition()
{
    if (m_popupNotes.empty() || m_notesRepositionPending)
        return;
    // Moving child windows inside the paint would paint again at once; the move waits for the
    // event loop.
    m_notesRepositionPending = true;
    QMetaObject::invokeMethod(
        this, [this] { RepositionPopupNotes(); }, Qt::QueuedConnection);
}

void COrvEdt_PDFView::RepositionPopupNotes()
{
    m_notesRepositionPending = false;
    const std::vector<IPopupNote*> notes = m_popupNotes;
    for (IPopupNote* note : notes)
        if (std::find(m_popupNotes.begin(), m_popupNotes.end(), note) != m_popupNotes.end())
            note->Reposition();
}

IPopupNote* COrvEdt_PDFView::ShownEditNote()
{
    return (m_activePopup && m_activePopup->IsShown()) ? m_activePopup : nullptr;
}

void COrvEdt_PDFView::PaintView(QPainter* painter, const QRect& clip)
{
    if (!m_document || viewport()->rect().isEmpty() || !m_positioned || !m_viewer)
        return;
    if (clip.isEmpty())
        return;
    // A paint of the whole window (a scroll's) shows every piece it takes in: no repaint follows.
    // The viewer paints its pieces straight into the window: no copy of the window is kept.
    painter->setClipRect(clip);
    CPageViewCanvas canvas(this, painter);
    if (m_viewer->PaintView(&canvas, clip.contains(viewport()->rect()) ? PD_RENDER_WHOLE_WINDOW : 1) != PD_OK)
        return;
    PaintOverlays(painter);
}

void COrvEdt_PDFView::PaintOverlays(QPainter* painter)
{
    // Pages the engine stopped at their work bound say so; the overlays below go over the mark.
    for (unsigned index : m_visiblePages) {
        PixelRect r;
        if (m_viewer && m_viewer->IsPageOverBound(static_cast<int>(index)) &&
            m_viewer->GetPageRect(&r, static_cast<int>(index), 0) == PD_OK)
            DrawOverBoundMark(painter, ToQRect(r), viewport()->rect());
    }
    for (const auto& [index, page] : m_pages) {
        QRegion previous, current;
        if (page->IsVisible() && page->GetSelectionRegions(&previous, &current))
            DrawSelectionHighlight(painter, current);
    }
    if (ITool* tool = CurrentTool())
        tool->DrawOverlay(GetPage(m_currentPage), painter);
    for (const auto& [index, page] : m_pages) {
        // The viewer draws the annotations themselves into the page; the view adds their
        // selection frames, handles and drag outlines.
        if (page->IsVisible())
            page->DrawAnnotations(painter);
    }
    for (const auto& [index, page] : m_pages) {
        if (!page->IsVisible())
            continue;
        FloatRect highlight;
        page->GetHighlightRect(&highlight);
        if (highlight.Width() != 0 && highlight.Height() != 0) {
            QRect area;
            page->PageToDeviceRect(highlight, &area);
            DrawSelectionHighlight(painter, QRegion(area));
        }
    }
    if (m_caret)
        m_caret->Draw(painter);
    if (!m_selectRect.isEmpty())
        DrawSelectRect(painter);
}

void COrvEdt_PDFView::DrawSelectRect(QPainter* painter)
{
    // The stored colour is 0x00BBGGRR.
    const QColor colour(m_selectColour & 0xFF, (m_selectColour >> 8) & 0xFF, (m_selectColour >> 16) & 0xFF);
    painter->save();
    painter->setPen(QPen(colour, m_selectPenWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_selectRect);
    // The band's translucent blue fill over the pages.
    painter->fillRect(m_selectRect, QColor(0, 0, 0xFF, 0x5A));
    painter->restore();
}

// ---------------------------------------------------------------- size

void COrvEdt_PDFView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
}

bool COrvEdt_PDFView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        const QSize size = viewport()->size();
        if (size.width() > 0 && size.height() > 0) {
            if (m_viewer && m_clientBound) {
                m_viewer->SetClientSize(size.width(), size.height());
                UpdateScrollBars();
                // A fit zoom follows the window's size: the zoom box shows the new value.
                ShowPageAndZoom(true);
            }
            RepositionPageBar();
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool COrvEdt_PDFView::event(QEvent* event)
{
    if (event->type() == CUiCommandEvent::EventType()) {
        ExecuteCommand(static_cast<unsigned>(static_cast<CUiCommandEvent*>(event)->CommandId()));
        return true;
    }
    if (event->type() == CUiWindowMessageEvent::EventType()) {
        auto* message = static_cast<CUiWindowMessageEvent*>(event);
        if (message->Message() == msg::kGoToPage) {
            OnGoToPageMessage(static_cast<int>(message->LParam()));
            message->SetResult(1);
        }
        return true;
    }
    return QAbstractScrollArea::event(event);
}
