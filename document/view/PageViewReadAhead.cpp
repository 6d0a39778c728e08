#include "document/view/PageViewReadAhead.h"

#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewPages.h"
#include "engine/IPD_Viewer.h"

#include <QCoreApplication>
#include <QEvent>

CPageViewReadAhead::CPageViewReadAhead(COrvEdt_PDFView& view) : m_view(view)
{
    m_renderTimer.setInterval(0);
    // The viewer asks for a repaint itself whenever a step composed something new. A step that
    // showed nothing new waits for pieces still being drawn: the next one comes a frame later,
    // so that a page drawing for seconds does not keep the UI thread spinning.
    connect(&m_renderTimer, &QTimer::timeout, &m_view, [this] { Step(); });
    m_deferredTimer.setSingleShot(true);
    m_deferredTimer.setInterval(COrvEdt_PDFView::kDeferredRenderMs);
    connect(&m_deferredTimer, &QTimer::timeout, &m_view, [this] { FinishDeferred(); });
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(COrvEdt_PDFView::kIdleReleaseMs);
    connect(&m_idleTimer, &QTimer::timeout, &m_view, [this] { ReleaseIdleMemory(); });
}

CPageViewReadAhead::~CPageViewReadAhead() = default;

void CPageViewReadAhead::Step()
{
    IPD_Viewer* viewer = m_view.GetViewer();
    if (!viewer)
        return;
    m_stepShowedSomething = false;
    viewer->OnTimerStep();
    // Every layout the viewer makes by itself starts these steps, and a step may make one (page
    // sizes read late); a paint in between may leave no invalidation to follow it by.
    m_view.Layout().FollowViewerZoom();
    if (m_renderTimerRunning)
        m_renderTimer.setInterval(m_stepShowedSomething ? 0 : COrvEdt_PDFView::kWaitingStepMs);
}

void CPageViewReadAhead::FinishDeferred()
{
    if (!m_renderPending)
        return;
    if (IPD_Viewer* viewer = m_view.GetViewer())
        viewer->FinishDeferredRender();
    m_renderPending = false;
    m_idleTimer.start();
}

void CPageViewReadAhead::ReleaseIdleMemory()
{
    IPD_Viewer* viewer = m_view.GetViewer();
    if (!viewer || !m_view.isVisible())
        return;
    // Still drawing, or a read-ahead to come: asked again once the view has been still a while.
    if (m_renderTimerRunning || m_renderPending) {
        m_idleTimer.start();
        return;
    }
    if (!viewer->ReleaseIdleMemory()) {
        m_idleTimer.start();
        return;
    }
    // The viewer holds no recorded content of any page now, so none of it names an engine page
    // let go here; what those pages held is given back by a second call.
    if (m_view.Pages().ReleaseFarEnginePages(kEnginePagesKeptAround) > 0)
        viewer->ReleaseIdleMemory();
}

void CPageViewReadAhead::StartRenderTimers()
{
    if (!m_clientBound) {
        m_timersWanted = true;
        return;
    }
    m_renderTimer.start(0);  // a change of the view is followed at once
    m_deferredTimer.start(COrvEdt_PDFView::kDeferredRenderMs);
    m_idleTimer.start();
    m_renderTimerRunning = true;
}

void CPageViewReadAhead::WakeRenderStep()
{
    // One posted step at a time: pieces finishing together are taken up by the same step.
    if (m_wakePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &m_view,
        [this] {
            m_wakePosted = false;
            if (m_renderTimerRunning) {
                if (m_renderTimer.interval() != 0)
                    m_renderTimer.start(0);
            } else {
                // Pieces drawn ahead while the view stands still are taken at once: they push out
                // the pieces left behind, which would otherwise be kept beside them until the
                // reader's next step.
                Step();
            }
        },
        Qt::QueuedConnection);
}

void CPageViewReadAhead::StopRenderTimer()
{
    m_timersWanted = false;
    m_renderTimer.stop();
    m_renderTimerRunning = false;
    // Everything in view is shown: the read-ahead waits only a short stillness from here.
    if (m_renderPending && m_deferredTimer.isActive() &&
        m_deferredTimer.remainingTime() > COrvEdt_PDFView::kReadAheadMs)
        m_deferredTimer.start(COrvEdt_PDFView::kReadAheadMs);
}

void CPageViewReadAhead::StopAll()
{
    m_timersWanted = false;
    m_renderTimer.stop();
    m_deferredTimer.stop();
    m_idleTimer.stop();
    m_renderTimerRunning = false;
}

void CPageViewReadAhead::OnViewerInvalidate(bool now)
{
    m_stepShowedSomething = true;
    m_view.Pages().ScheduleFollowDocumentEnd();
    m_view.Layout().UpdateScrollBars();
    if (now)
        m_view.viewport()->repaint();
    else
        m_view.viewport()->update();
}

int CPageViewReadAhead::ReadAheadDueIn() const
{
    return m_renderPending && m_deferredTimer.isActive() ? m_deferredTimer.remainingTime() : -1;
}

bool CPageViewReadAhead::IsRenderBusy() const
{
    return m_renderTimerRunning || (m_view.GetViewer() && !m_clientBound && m_view.isVisible());
}

void CPageViewReadAhead::NotifyCompose(QSize size)
{
    if (m_composeObserver)
        m_composeObserver(size);
}

// ---------------------------------------------------------------- the client size

bool CPageViewReadAhead::IsOnScreen() const
{
    const QWindow* handle = m_view.window()->windowHandle();
    return m_view.isVisible() && handle && handle->isExposed() && !m_view.viewport()->size().isEmpty();
}

void CPageViewReadAhead::OfferClientSize(IPD_Viewer* viewer)
{
    // Until the window is on screen the viewer has no client size: a view made before its window
    // is shown (the start-up's document) is laid out once, at the size it is shown at.
    if (m_clientBound || IsOnScreen()) {
        m_clientBound = true;
        viewer->SetClientSize(m_view.viewport()->width(), m_view.viewport()->height());
    }
}

void CPageViewReadAhead::BindWhenOnScreen()
{
    if (!m_clientBound)
        WatchForExpose();
}

void CPageViewReadAhead::WatchForExpose()
{
    QWindow* handle = m_view.window()->windowHandle();
    if (!handle || handle == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = handle;
    handle->installEventFilter(this);
}

void CPageViewReadAhead::StopWatchingForExpose()
{
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
    }
}

void CPageViewReadAhead::BindClientSize()
{
    IPD_Viewer* viewer = m_view.GetViewer();
    if (m_clientBound || !viewer || m_view.viewport()->size().isEmpty())
        return;
    m_clientBound = true;
    StopWatchingForExpose();
    viewer->SetClientSize(m_view.viewport()->width(), m_view.viewport()->height());
    CPageViewLayout& layout = m_view.Layout();
    layout.UpdateScrollBars();
    // The scroll bars now have the document's ranges: the scroll area shows or hides them at once
    // (the view was laid out with both, for ranges not set yet), so that the pages are laid out
    // and their pieces started at the size the view is painted at, not again after that paint.
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&m_view, &layoutRequest);
    layout.ShowPageAndZoom(true);
    layout.RepositionPageBar();
    if (m_timersWanted) {
        m_timersWanted = false;
        StartRenderTimers();
    }
    // The first step now, before the window paints its other parts: the workers start on the
    // pages in view while the rest of the window is painted.
    if (m_renderTimerRunning)
        viewer->OnTimerStep();
    MakePageBarBeforeFirstPaint();
}

void CPageViewReadAhead::MakePageBarBeforeFirstPaint()
{
    // Bound while its window is being shown: the window is asked to map only after the show
    // events of its children, and the window manager then takes milliseconds to map it. The bar
    // is made in that wait, from the event loop, and at the latest at the window's first expose,
    // before anything is painted.
    if (IsOnScreen()) {
        m_view.Layout().GetPageBar();
        return;
    }
    WatchForExpose();
    QTimer::singleShot(0, &m_view, [this] { m_view.Layout().GetPageBar(); });
}

void CPageViewReadAhead::OnShown(bool spontaneous)
{
    IPD_Viewer* viewer = m_view.GetViewer();
    // Back from behind another tab: the viewer draws what is in view again.
    if (viewer && !spontaneous)
        viewer->SetHidden(0);
    if (!viewer || m_clientBound)
        return;
    // Once its window is being shown the view has the size it is shown at: the page's pieces are
    // started now, while the window manager maps the window, so that the window's first paint
    // finds them drawn. (A window given another size at the map is laid out again, as at any
    // resize.)
    if (IsOnScreen() || m_view.window()->isVisible())
        BindClientSize();
    if (!m_clientBound)
        WatchForExpose();
}

void CPageViewReadAhead::OnHidden(bool spontaneous)
{
    // A tab behind another may stay there all session, and users keep tens of them open: its
    // pixels and drawing threads are let go. A minimised window (a spontaneous hide) keeps them,
    // as it comes back at once.
    if (IPD_Viewer* viewer = m_view.GetViewer(); viewer && !spontaneous)
        viewer->SetHidden(1);
}

bool CPageViewReadAhead::eventFilter(QObject* watched, QEvent* event)
{
    // The window's first expose, before its widgets are painted: the size it is mapped at, and
    // the page bar if it is not made yet.
    if (watched == m_watchedWindow && event->type() == QEvent::Expose) {
        if (!m_clientBound && IsOnScreen())
            BindClientSize();
        else if (m_clientBound)
            m_view.Layout().GetPageBar();
    }
    return QObject::eventFilter(watched, event);
}
