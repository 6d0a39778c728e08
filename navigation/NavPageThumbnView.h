#pragma once
// COrvEdt_NavPageThumbnView: every page of a document as a thumbnail in a scrolling grid, drawn by
// a second engine viewer in thumbnail mode (its own bounded cache of pieces; the pages are recorded
// and drawn by the document's recorder and drawing threads, which it shares with the page view).
// Pages are chosen with click, Ctrl+click, Shift+click and a rubber band, moved by dragging, the
// thumbnails zoomed in nine steps, and the page commands run on the chosen pages (insert, extract,
// replace, delete, rotate, split, undo, redo). The same class is the first pane of the navigation
// panel (a click shows the page in the page view) and, full window, the page organiser of page
// mode (organiser true), which answers the page commands of the tab's tool pane.
#include <QList>
#include <QRect>
#include <QTimer>

#include <memory>
#include <set>

#include "contracts/ICommandHandler.h"
#include "contracts/PluginInterfaces.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Viewer.h"
#include "navigation/NavPane.h"
#include "navigation/PageCommandPrompts.h"
#include "navigation/PageRuns.h"

class CThumbnailViewerHost;
class IDocument;
class QFontMetrics;
class QMenu;
class IDocumentFrameHost;
class QScrollBar;

class COrvEdt_NavPageThumbnView : public CNavPane,
                                  public IDocObserver,
                                  public IPageViewListener,
                                  public ICommandHandler {
    Q_OBJECT
public:
    COrvEdt_NavPageThumbnView(const CNavContext& context, bool organizer, QWidget* parent);
    ~COrvEdt_NavPageThumbnView() override;

    // Makes the strip's viewer once the strip is on show (until then there is nothing to draw).
    void OnInitialUpdate() override;
    void OnShown() override { OnInitialUpdate(); }
    CNavPaneTitleBar* CreateHeader(QWidget* parent) override;

    IDocument* Document() const;
    IPD_Viewer* Viewer() const { return m_viewer.get(); }
    bool IsOrganizer() const { return m_organizer; }
    int ZoomStep() const { return m_zoomStep; }
    int FocusedPage() const { return m_focused; }
    QList<int> Selection() const { return m_selection; }
    void SetSelection(const QList<int>& pages);
    // The chosen pages as text ("1-3,5,"): the selection, or the focused page without one.
    QString BuildSelectedPagesText() const;
    void SetPrompts(const CPageCommandPrompts& prompts) { m_prompts = prompts; }
    // The client area of the grid (left of the scroll bar).
    QRect ClientRect() const;
    // The page whose thumbnail (page rectangle) holds the client point; -1 on none.
    int HitTestPage(const QPoint& point) const;
    QRect PageRectOf(int page) const;
    QRect CellRectOf(int page) const;
    // Where a page number's ink goes: centred under the page rectangle in the rest of the cell,
    // by the digits' own extent rather than the font's line (a Thai face's line is much taller
    // than its digits and would not fit).
    static QRect PageNumberInk(const QRect& cell, const QRect& page, const QFontMetrics& metrics, const QString& number);

    // The page commands. Each asks what it needs through the prompts and changes the document
    // through its page operations (recorded for undo).
    void OnDeletePages();
    void OnExtractPages();
    void OnReplacePages();
    void OnInsertBlankPages();
    void OnInsertPagesFromFile();
    void OnRotatePagesLeft() { RotatePages(false, true); }
    void OnRotatePagesRight() { RotatePages(true, true); }
    void OnSplitDocument();
    void OnUndo();
    void OnRedo();
    void ZoomIn();
    void ZoomOut();

    // ICommandHandler: the page commands of page mode and of the pane's own menus and header.
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

    // The viewer host's calls.
    void OnPageVisibilityChanged(int page, bool visible);
    void StartRenderTimers();
    void StopRenderTimer();
    // Whether the page view beside the strip is drawing what it shows (the strip then waits).
    bool PageViewBusy() const;
    // Whether the strip is still drawing what is in view (its render timer runs until then).
    bool IsRenderBusy() const { return m_renderTimerRunning; }

    // IDocObserver
    void OnBeforeInsertPages(IDocument*, int, int) override {}
    void OnAfterInsertPages(IDocument* document, int position, int count) override;
    void OnBeforeDeletePages(IDocument*, int, int) override {}
    void OnAfterDeletePages(IDocument* document, int first, int count) override;
    void OnBeforeReplacePages(IDocument*, int, IPD_Document*, const QList<int>*) override {}
    void OnAfterReplacePages(IDocument* document, int position, IPD_Document*, const QList<int>*) override;
    void OnBeforePageOp16(IDocument*, int, int) override {}
    void OnAfterPageOp16(IDocument* document, int, int) override { PagesChanged(document, -1); }
    void OnBeforeRotatePage(IDocument*, int, int) override {}
    void OnAfterRotatePage(IDocument* document, int page, int) override { PagesChanged(document, page); }
    void OnBeforeSetPageBoxes(IDocument*, int, const FloatRect&, const FloatRect&) override {}
    void OnAfterSetPageBoxes(IDocument* document, int page, const FloatRect&, const FloatRect&) override
    {
        PagesChanged(document, page);
    }
    void OnBeforeExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnAfterExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnBeforeMovePages(IDocument*, int, const QList<int>*) override {}
    void OnAfterMovePages(IDocument* document, int position, const QList<int>* pages) override;

    // IPageViewListener
    void OnCurrentPageChanged(int pageIndex) override;
    void OnPagesChanged(IDocument* document, const QList<int>* pageIndices) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsMine(IDocument* document) const;
    void FollowPageView();
    void PagesChanged(IDocument* document, int focus);
    void AfterViewerChange();
    // The pages whose cells are in view, read from the viewer's layout.
    void RebuildVisiblePages();
    void SyncScrollBar();
    void ShowPageInView(int page);
    void SetFocusedPage(int page);
    int ComputeDropIndex(const QPoint& point);
    void SelectInRubberBand();
    void RotatePages(bool right, bool checkPermission);
    void ApplyZoomStep();
    // Chosen pages normalised: ascending, each once, inside the document.
    QList<int> ChosenPages() const;
    // The main window holding the document, null when the view stands alone.
    void AddDesignMenus(QMenu& menu);
    void ExecuteContributedCommand(IDocument* document, unsigned commandId);
    IDocumentFrameHost* FrameHost() const;
    // Shows the selected-pages text in the main window's page-range box (when it is not empty).
    void SendChosenPagesText();
    bool Allowed(bool modify, bool assemble, bool extract);
    QPoint ScrollOffset() const;
    void PaintSelection(class QPainter* painter, int page, const QColor& fill, const QColor& frame);

    bool m_organizer;
    std::unique_ptr<CThumbnailViewerHost> m_host;
    EngineRef<IPD_Viewer> m_viewer;
    QScrollBar* m_scrollBar;
    QTimer m_renderTimer;
    QTimer m_deferredTimer;
    QTimer m_idleTimer;  // the idle release, kIdleReleaseMs after the strip was last busy
    bool m_renderTimerRunning = false;
    bool m_syncing = false;
    std::set<int> m_visible;
    QList<int> m_selection;
    int m_focused = -1;
    int m_zoomStep;
    CPageCommandPrompts m_prompts;

    // Pointer state: the press point in document pixels (client point + scroll), the drag state
    // (-1 idle or pressed on a page, 0 rubber band, 1 moving pages), the band in document pixels
    // and the drop indicator in client pixels.
    bool m_pressed = false;
    QPoint m_pressPoint;
    int m_pressPage = -1;
    int m_dragState = -1;
    QRect m_band;
    QRect m_dropIndicator;
};
