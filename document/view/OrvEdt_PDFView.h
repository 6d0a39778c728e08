#pragma once
// COrvEdt_PDFView: the window that shows the pages of one open document and lets tools work on
// them. The engine viewer (IPD_Viewer) lays the pages out, keeps the zoom, the scroll position
// and the page layout, and renders into a back buffer; the view supplies the window, the scroll
// bars, the input routing (tool, object handlers, document), the overlays painted over the back
// buffer, page wrappers (CViewPage, made for a page when something first asks for it), the
// floating page bar and the reading position.
//
// The client area is the scroll area's viewport: every view coordinate is a viewport pixel.
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "contracts/IPageView.h"
#include "contracts/PluginInterfaces.h"
#include "document/view/ContentIdPool.h"
#include "document/view/ZoomLadder.h"
#include "engine/EngineRef.h"
#include "engine/EngineTypes.h"
#include "engine/IPD_Viewer.h"

class CFindBar;
class CHost;
class IDocumentFrameHost;
class CMainToolPaneWnd;
class CPageViewerHost;
class CTextCaret;
class CViewHistoryList;
class CViewPreferences;
class CViewPage;
class IDocument;
class INavigationPanel;
class IPD_Annot;
class IPD_Matrix;
class IPD_Page;
class IPD_Viewer;

class COrvEdt_PDFView : public QAbstractScrollArea, public IPageView, public IDocObserver {
    Q_OBJECT
public:
    // The viewer's deferred render (its read-ahead around the view) comes once the view has been
    // still this long, or sooner: kReadAheadMs after the view is complete (the viewer stopped its
    // steps). A reader paging on finds the next screen drawn; wheel notches and scroll-bar drags
    // closer together than that never start a read-ahead they would throw away.
    static constexpr int kDeferredRenderMs = 500;
    static constexpr int kReadAheadMs = 40;
    // The render timer's interval while the view only waits for pieces being drawn.
    static constexpr int kWaitingStepMs = 16;
    // Two presses closer than this are a double click, whatever the desktop's setting.
    static constexpr int kDoubleClickMs = 500;
    // Pixels one wheel notch scrolls.
    static constexpr int kWheelNotch = 120;
    // The page bar floats this far above the bottom edge; the pointer shows it within this margin.
    static constexpr int kPageBarMargin = 12;
    // Pixels repainted around a changed annotation, for its selection frame and handles.
    static constexpr int kAnnotRepaintMargin = 12;

    explicit COrvEdt_PDFView(QWidget* parent = nullptr);
    ~COrvEdt_PDFView() override;

    // Set before the initial update: the document shown (not owned), the host, the reading history
    // and the shared view preferences (each may be null: no tools, no stored position, defaults).
    void SetDocument(IDocument* document) { m_document = document; }
    IDocument* GetDocument() const { return m_document; }
    void SetHost(CHost* host) { m_host = host; }
    CHost* Host() const { return m_host; }
    void SetViewHistory(CViewHistoryList* history) { m_history = history; }
    void SetViewPreferences(CViewPreferences* preferences) { m_preferences = preferences; }
    CViewPreferences* GetViewPreferences() const { return m_preferences; }

    // Binds the view to its document: page wrappers, the viewer, and the reading position or
    // the default view. Without an engine document the view stays empty.
    void OnInitialUpdate();
    // Replaces the viewer after the document took up a new engine document (after saving),
    // keeping the current page, the scroll position and the zoom mode.
    void RecreateViewer();
    // Writes the reading position and lets go of everything; called once when the view closes
    // (the destructor calls it when nobody did).
    void OnDestroy();
    IPD_Viewer* GetViewer() const { return m_viewer.get(); }

    // ---- page wrappers
    // The wrapper of the page (made on first request, its engine page loaded); null outside the
    // document's pages. Nothing is made per page up front: a file may hold millions of them.
    IPage* GetPage(int index);
    int GetPageCount() override { return m_pageCount; }
    // How many page wrappers exist now (those of the pages something asked for).
    int CountPageObjects() const { return static_cast<int>(m_pages.size()); }
    int IndexOfPage(const CViewPage* page) const;
    // The wrappers of the pages in view (made when they came into view) and of every page made
    // so far, in index order.
    QList<IPage*> GetVisiblePages() const;
    QList<IPage*> GetMadePages() const;
    CViewPage* FindPageById(int handle);
    void RebuildPages();
    void DeletePages(int first, int count);
    void ResetPage(int index, IPD_Page* page);
    void ResetAllPages();
    int GetCurrentPageIndex() const { return m_currentPage; }
    void ShowCaret(IPage* page, const PointF* from, const PointF* to);
    void DeleteCaret();

    // ---- geometry for the page wrappers
    void GetPageViewRect(CViewPage* page, QRect* out, int flag);
    void GetPageDisplayMatrix(int index, IPD_Matrix* out, int rotation);
    void GetPageVisibleRect(QRect* out, int index);
    void GetPageVisiblePageRect(FloatRect* out, int index);
    int GetRotation() const { return m_rotation; }
    // The page under the view point among the pages the viewer shows; null on no page.
    CViewPage* HitTestPage(const QPoint& point);

    // ---- pages in view, ascending, as the viewer reports them
    void AddVisiblePage(unsigned index);
    void RemoveVisiblePage(unsigned index);
    int GetVisiblePageCount() const { return static_cast<int>(m_visiblePages.size()); }
    unsigned GetVisiblePage(int i) const { return m_visiblePages.at(static_cast<size_t>(i)); }

    // Asks the container's navigation panel to add a bookmark; 1 when added.
    int AddBookmark(int pageIndex, const QString& title, float x, float y, float zoom);
    // The numbers that content inserted into this view's document is tagged with.
    CContentIdPool& ContentIds() { return m_contentIds; }
    // The navigation panel beside the view, set by the reading container (null: none). The view
    // hands it the bookmark requests and annotation notices when it implements INavigationPanel.
    void SetNavigationPanel(QWidget* panel) { m_navPanel = panel; }

    // ---- zoom and layout
    void OnZoomActualSize();
    void OnZoomFitPage();
    void OnZoomFitWidth();
    void OnZoomFitWindow();
    void OnZoomIn();
    void OnZoomOut();
    // One step up or down; custom non-zero forces the custom mode instead of the step's mode.
    void ZoomIn(int custom);
    void ZoomOut(int custom);
    void SetZoomMode(int mode, double zoom);
    void SetPageLayout(int mode, int flag);
    void NormalizeLayout();
    // The viewer's layout mode (flag through the pointer); 0 without a viewer.
    int GetPageLayoutMode(int* flag);
    void RotateClockwise();
    FitZooms CurrentFitZooms();

    // ---- scrolling, navigation, painting
    void UpdateScrollBars();
    void UpdateCurrentPage();
    void GoToPage(int page, int flag);
    void GoToPagePosition(int page, float x, float y);
    void ScrollToPageRect(int page, const FloatRect* rect);
    void ClearSearchHighlights();
    void OnNextPage();
    void OnPrevPage();
    // Page number counted from 1; other values are ignored.
    void OnGoToPageMessage(int pageNumber);
    void RepositionPageBar();
    // The floating page bar, made when the view binds its size or on first use before.
    CMainToolPaneWnd* GetPageBar();
    bool IsPositioned() const { return m_positioned; }

    // ---- reading position
    void GetPagePosition(int page, float* zoom, float* x, float* y);
    void GetCurrentPosition(int* page, float* zoom, float* x, float* y);

    // ---- commands (the numeric ids of the menus and the page bar)
    // Carries the command out; false when the view has no handler for it.
    bool ExecuteCommand(unsigned commandId);
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditSelectAll();
    void OnFind();
    // The tool pane's search: the find bar opens with the main frame's search text and goes to
    // its first match.
    void OnSearchFromFindBox();
    void OnHandTool();
    // Makes the tool current, or "Hand" when the tool is current already.
    void ToggleTool(const char* toolName, int flag);
    // The name of the tool a tool command switches to; null for other commands.
    static const char* ToolOfCommand(unsigned commandId);
    // The annotation tools' commands, offered by the view's context menu.
    static bool IsAnnotationToolCommand(unsigned commandId);
    CFindBar* GetFindBar() const { return m_findBar; }
    // Pictures dropped on the main window: put on the current page, stacked downwards from the
    // middle of what is shown of it, each one undoable and selected, and the content-editing tool
    // takes over. Files that are no picture are skipped; false when none could be placed.
    bool InsertImages(const QStringList& paths);

    // The window that receives the page bar's commands: the tab's container view, or the page
    // view itself when it stands alone.
    QWidget* CommandWindow();
    // The main window that holds the tab, null when the view stands alone.
    IDocumentFrameHost* FrameHost();

Q_SIGNALS:
    // A page came into view: its content is read from the document's file to be drawn; or reading
    // the pages found the file ending before them.
    void PageComingIntoView();

public:
    // ---- popup notes
    // Every note writes its text into its annotation (before the document is asked about
    // saving, and before it is saved).
    void CommitPopupNotes();
    int GetPopupNoteCount() const { return static_cast<int>(m_popupNotes.size()); }

    // ---- keys from the navigation panes (Qt key code, Qt modifiers)
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

    // ---- the viewer host's calls (CPageViewerHost)
    void StartRenderTimers();
    void StopRenderTimer();
    void OnViewerInvalidate(bool now);
    // From a render worker's thread: a piece is ready, the waiting render step comes at once.
    void WakeRenderStep();
    void OnPageVisibilityChanged(int index, int visible);
    bool IsRenderTimerRunning() const { return m_renderTimerRunning; }
    // The render timer's interval now: 0 while steps show something, kWaitingStepMs while
    // they only wait.
    int RenderStepInterval() const { return m_renderTimer.interval(); }
    // Milliseconds until the read-ahead starts, -1 when none is due (for tests).
    int ReadAheadDueIn() const { return m_renderPending && m_deferredTimer.isActive() ? m_deferredTimer.remainingTime() : -1; }
    // Whether the view's own drawing has the machine: its render timer runs, or it is shown and
    // waits for its window to be mapped before it lays out and draws the first page. Other
    // viewers (the thumbnail strip) hold back meanwhile.
    bool IsRenderBusy() const { return m_renderTimerRunning || (m_viewer && !m_clientBound && isVisible()); }
    // Whether the viewer has been given the client size: once the window is on screen.
    bool IsClientSizeBound() const { return m_clientBound; }
    // For tests: called with the back buffer's size each time the viewer composes it.
    void SetComposeObserver(std::function<void(QSize)> observer) { m_composeObserver = std::move(observer); }
    void NotifyCompose(QSize size)
    {
        if (m_composeObserver)
            m_composeObserver(size);
    }

    // ---- IPageView
    void Invalidate() override;
    void InvalidateRect(int left, int top, int right, int bottom) override;
    void InvalidateRgn(const QRegion& region) override;
    void ScrollBy(QPoint* out, int dx, int dy, int flag) override;
    void DragScroll(int x, int y, int prevX, int prevY) override;
    int GetPageIndex(IPage* page) override;
    int TrackMenu(QMenu* menu, QPoint* clientPoint) override;
    void ClientToScreen(QPoint* point) override;
    void ClientToScreenRect(QRect* rect) override;
    void ScreenToClient(QPoint* point) override;
    void ScreenToClientRect(QRect* rect) override;
    void CopyTextToClipboard(const QString& text) override;
    // The text selected on every page, in page order, a line break between two pages' parts: a
    // selection dragged over pages is a run of pages each holding its own part.
    QString SelectedTextOfPages() const;
    void RefreshView() override;
    void UpdateViewLayout() override { RefreshView(); }
    void GoToPosition(int page, int kind, float a, float b, float c, float d) override;
    float GetZoom() override;
    QWidget* GetWindow() override { return viewport(); }
    void SetSelectRect(const QRect* oldRect, const QRect* newRect, int width, unsigned colour) override;
    void ExpandNavPanel(int expanded) override;
    int IsRightPanelTab(int panelType) override;
    void SetFocus() override { setFocus(Qt::OtherFocusReason); }
    IPopupNote* GetActiveEditWindow() override { return m_activePopup; }
    void SetActiveEditWindow(IPopupNote* popup) override { m_activePopup = popup; }
    void AddPopupNote(IPopupNote* note) override;
    void RemovePopupNote(IPopupNote* note) override;
    int ShowSelectionPopup(IPage* page) override;
    // Who shows the popup for selected text (the online translation, wired by the program); without
    // one the selection offers no translation.
    using SelectionPopupHandler = std::function<int(COrvEdt_PDFView& view, IPage* page)>;
    static void SetSelectionPopupHandler(SelectionPopupHandler handler);
    static bool HasSelectionPopup();
    void NotifyAnnotAdded(IPage* page, IPD_Annot* annot) override;
    void NotifyAnnotRemoved(IPage* page, IPD_Annot* annot) override;
    void NotifyAnnotsChanged(IPage* page, int value) override;
    void InvalidateAnnot(IPage* page, const FloatRect& rect) override;

    // ---- IDocObserver
    void OnBeforeInsertPages(IDocument*, int, int) override {}
    void OnAfterInsertPages(IDocument* document, int position, int count) override;
    void OnBeforeDeletePages(IDocument* document, int first, int count) override;
    void OnAfterDeletePages(IDocument* document, int first, int count) override;
    void OnBeforeReplacePages(IDocument* document, int position, IPD_Document* source,
                              const QList<int>* sourcePages) override;
    void OnAfterReplacePages(IDocument* document, int position, IPD_Document* source,
                             const QList<int>* sourcePages) override;
    void OnBeforePageOp16(IDocument*, int, int) override {}
    void OnAfterPageOp16(IDocument* document, int first, int second) override;
    void OnBeforeRotatePage(IDocument*, int, int) override {}
    void OnAfterRotatePage(IDocument* document, int page, int rotation) override;
    void OnBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second) override;
    void OnAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second) override;
    void OnBeforeExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnAfterExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnBeforeMovePages(IDocument*, int, const QList<int>*) override {}
    void OnAfterMovePages(IDocument* document, int position, const QList<int>* pages) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Text composed by an input method (Chinese, Japanese, Korean) reaches the tool as characters.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int, int) override {}

private:
    struct ScrollState;

    CContentIdPool m_contentIds;

    ITool* CurrentTool();
    bool ToolIsCapturing();
    void CreateViewer(float initialZoom);
    void ReleaseViewer();
    void CountDocumentPages();
    // The engine found that the document ends before the count it had (a page the file does not
    // hold): the wrappers, the current page, the page bar and the viewer follow. Runs outside
    // any viewer call; the check is cheap.
    void FollowDocumentEnd();
    void ScheduleFollowDocumentEnd();
    // The wrapper of the page, made when missing, without loading its engine page.
    CViewPage* PageObject(int index);
    // The wrapper of the page when one exists.
    CViewPage* ExistingPage(int index) const;
    void ApplyZoom(int mode, double zoom);
    void StepZoom(bool up, int custom);
    void ShowPageAndZoom(bool withZoom);
    void AnnounceCurrentPage();
    void AfterScroll(bool announce, bool showPage);
    void OnScrollBarMoved(Qt::Orientation orientation, int value);
    void RestoreReadingPosition();
    void SaveReadingPosition();
    void SetDefaultView();
    // The viewer learns the client size only once the window is on screen at its mapped size,
    // so that nothing is laid out, composed or drawn for a size the window never shows.
    bool IsOnScreen() const;
    void WatchForExpose();
    void StopWatchingForExpose();
    void BindClientSize();
    // The page bar made before the first paint of the window being shown, but after its map.
    void MakePageBarBeforeFirstPaint();
    void UpdatePageBarVisibility(const QPoint& point);
    void PaintView(QPainter* painter, const QRect& clip);
    void PaintOverlays(QPainter* painter);
    // The notes follow their pages once the paint that may have moved the pages is over.
    void SchedulePopupNoteReposition();
    void RepositionPopupNotes();
    // The shown note whose text box takes the edit commands, or null.
    IPopupNote* ShownEditNote();
    void DrawSelectRect(QPainter* painter);
    void ShowContextMenu(const QPoint& point);
    // The keys the scroll bars answer (page, end and line steps); false for any other key.
    bool ScrollByKey(int key);
    // Space and Shift+Space page down and up while a reading tool is current.
    bool PageBySpace(int key, Qt::KeyboardModifiers modifiers);
    // A text selection also becomes the window system's primary selection.
    void OfferPrimarySelection();
    void AddAnnotationToolMenu(QMenu* menu);
    void AddPrintMenuItem(QMenu* menu);
    bool IsMine(IDocument* document) const { return document && document == m_document; }
    INavigationPanel* NavigationPanel() const;
    void AfterPageStructureChange(int goToPage);

    // Pointer handlers, in the order the dispatch rules give them.
    void OnLButtonDown(unsigned flags, QPoint point);
    void OnLButtonUp(unsigned flags, QPoint point);
    void OnLButtonDblClk(unsigned flags, QPoint point);
    void OnMouseMove(unsigned flags, QPoint point);
    void OnRButtonDown(unsigned flags, QPoint point);
    bool OnRButtonUp(unsigned flags, QPoint point);
    bool OnMouseWheel(unsigned flags, int delta, QPoint point, bool ctrl);
    int DispatchToObject(int kind, CViewPage* page, unsigned flags, QPoint* point, int delta = 0);
    void DropSelectionItems(bool keepAnnotItems);

    bool m_renderTimerRunning = false;
    std::atomic<bool> m_wakePosted{false};  // a step posted by WakeRenderStep, not run yet
    bool m_stepShowedSomething = false;  // the viewer asked for a repaint during this step
    bool m_clientBound = false;
    bool m_followEndScheduled = false;
    bool m_timersWanted = false;  // the viewer asked for its timers before the client size was bound
    QPointer<QWindow> m_watchedWindow;
    std::function<void(QSize)> m_composeObserver;
    EngineRef<IPD_Viewer> m_viewer;
    IDocument* m_document = nullptr;
    CHost* m_host = nullptr;
    CViewHistoryList* m_history = nullptr;
    CViewPreferences* m_preferences = nullptr;
    // Page wrappers by page index; only pages something asked for have one.
    std::map<int, std::unique_ptr<CViewPage>> m_pages;
    int m_pageCount = 0;
    int m_vLineStep = 10;
    int m_hLineStep = 10;
    int m_rotation = 0;
    std::unique_ptr<CPageViewerHost> m_viewerHost;
    bool m_renderPending = false;
    bool m_positioned = false;
    int m_currentPage = -1;
    std::unique_ptr<CTextCaret> m_caret;
    QPoint m_buttonDownPoint;
    QPoint m_lastDragPoint;
    bool m_firstDragMove = true;
    bool m_dragging = false;
    // The annotation under the pointer, by its page and handle (a pointer would outlive an
    // annotation that undo or delete takes away); 0 for none.
    int m_hoveredPageIndex = -1;
    int m_hoveredAnnotHandle = 0;
    IPopupNote* m_activePopup = nullptr;
    std::vector<IPopupNote*> m_popupNotes;
    bool m_notesRepositionPending = false;
    QRect m_selectRect;
    int m_selectPenWidth = 1;
    unsigned m_selectColour = 0;
    // Time of the last left press in ms, -1 for none; and of the event being handled.
    qint64 m_lastPressTick = -1;
    qint64 m_lastEventTime = 0;
    QElapsedTimer m_clock;
    std::vector<unsigned> m_visiblePages;
    CMainToolPaneWnd* m_pageBar = nullptr;
    QRect m_pageBarRect;
    CFindBar* m_findBar = nullptr;
    bool m_destroyed = false;
    QTimer m_renderTimer;
    QTimer m_deferredTimer;
    QPointer<QWidget> m_navPanel;
};
