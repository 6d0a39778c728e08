#pragma once
// CPageViewReadAhead: when the page view's viewer draws. Its render steps run on a timer while
// the viewer asks for them; its deferred render (the read-ahead around the view) is asked for
// once the view has been still for a while, or sooner once the view is complete. The viewer
// learns the window's size only once the window is on screen at its mapped size, so that
// nothing is laid out, composed or drawn for a size the window never shows.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <functional>

class COrvEdt_PDFView;
class IPD_Viewer;

class CPageViewReadAhead : public QObject {
    Q_OBJECT
public:
    explicit CPageViewReadAhead(COrvEdt_PDFView& view);
    ~CPageViewReadAhead() override;

    // ---- the viewer host's calls (CPageViewerHost)
    void StartRenderTimers();
    void StopRenderTimer();
    void OnViewerInvalidate(bool now);
    // From a render worker's thread: a piece is ready, the waiting render step comes at once.
    void WakeRenderStep();
    // The view moved or changed its zoom or layout: a read-ahead is due once it is still.
    void MarkPending() { m_renderPending = true; }
    // The viewer goes: no step or read-ahead is left waiting for it.
    void StopAll();

    bool IsRenderTimerRunning() const { return m_renderTimerRunning; }
    // The render timer's interval now: 0 while steps show something, kWaitingStepMs while
    // they only wait.
    int RenderStepInterval() const { return m_renderTimer.interval(); }
    // Milliseconds until the read-ahead starts, -1 when none is due (for tests).
    int ReadAheadDueIn() const;
    // Whether the idle release (IPD_Viewer::ReleaseIdleMemory) is still to come (for tests).
    bool IsIdleReleaseDue() const { return m_idleTimer.isActive(); }
    // Whether the view's own drawing has the machine: its render timer runs, or it is shown and
    // waits for its window to be mapped before it lays out and draws the first page. Other
    // viewers (the thumbnail strip) hold back meanwhile.
    bool IsRenderBusy() const;
    // For tests: called with the back buffer's size each time the viewer composes it.
    void SetComposeObserver(std::function<void(QSize)> observer) { m_composeObserver = std::move(observer); }
    void NotifyCompose(QSize size);

    // ---- the client size
    // Whether the viewer has been given the client size: once the window is on screen.
    bool IsClientSizeBound() const { return m_clientBound; }
    // A new viewer learns the client size at once when the window is on screen already.
    void OfferClientSize(IPD_Viewer* viewer);
    // Binds the client size when the window is on screen, or waits for its first expose.
    void BindWhenOnScreen();
    void BindClientSize();
    void StopWatchingForExpose();
    // The view was shown or hidden (a spontaneous change comes from the window system).
    void OnShown(bool spontaneous);
    void OnHidden(bool spontaneous);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOnScreen() const;
    void WatchForExpose();
    // The page bar made before the first paint of the window being shown, but after its map.
    void MakePageBarBeforeFirstPaint();
    void Step();
    void FinishDeferred();
    void ReleaseIdleMemory();
    // Pages before and after those in view whose engine pages the idle release keeps.
    static constexpr int kEnginePagesKeptAround = 2;

    COrvEdt_PDFView& m_view;
    QTimer m_renderTimer;
    QTimer m_deferredTimer;
    QTimer m_idleTimer;
    QPointer<QWindow> m_watchedWindow;
    std::function<void(QSize)> m_composeObserver;
    std::atomic<bool> m_wakePosted{false};  // a step posted by WakeRenderStep, not run yet
    bool m_renderTimerRunning = false;
    bool m_stepShowedSomething = false;  // the viewer asked for a repaint during this step
    bool m_renderPending = false;
    bool m_clientBound = false;
    bool m_timersWanted = false;  // the viewer asked for its timers before the client size was bound
};
