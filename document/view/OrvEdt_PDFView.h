#pragma once
// COrvEdt_PDFView: the window that shows the pages of one open document and lets tools work on
// them. The engine viewer (IPD_Viewer) lays the pages out, keeps the zoom, the scroll position
// and the page layout, and paints its pieces into the window; the view supplies the window and
// its scroll bars and binds the viewer to the document.
//
// The work is shared among collaborators, each reached through the view and each with one job:
// - Pages(): the page wrappers (CViewPage, made for a page when something first asks for it) and
//   the list of pages in view;
// - Layout(): zoom, page layout, scrolling, the current page, the floating page bar and the
//   reading position;
// - ReadAhead(): the viewer's render steps and the read-ahead it is asked for once the view is
//   still, and when the viewer learns the window's size;
// - Painter(): what the view paints over the pages (selections, tool overlays, the caret, the
//   rubber band);
// - Notes(): the popup notes shown over the pages;
// - Input(): pointer, wheel and key routing to the current tool and the object handlers;
// - Commands(): the numeric commands of the menus and the page bar, the context menus, the find
//   bar and dropped pictures;
// - PageView(): the view as tools and handlers see it (IPageView).
// The operations below keep their place on the view and hand the work to the collaborator.
//
// The client area is the scroll area's viewport: every view coordinate is a viewport pixel.
#include <QAbstractScrollArea>
#include <QList>

#include <memory>

#include "engine/EngineRef.h"
#include "engine/EngineTypes.h"
#include "engine/IPD_Viewer.h"

class IHost;
class CMainToolPaneWnd;
class CPageViewCommands;
class CPageViewDocFollower;
class CPageViewFacade;
class CPageViewInput;
class CPageViewLayout;
class CPageViewNotes;
class CPageViewPages;
class CPageViewPainter;
class CPageViewReadAhead;
class CPageViewerHost;
class CViewPage;
class IDocument;
class IPage;
class IPD_Matrix;
class IPD_Page;
class QPainter;

class COrvEdt_PDFView : public QAbstractScrollArea {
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
    // Once the view and its read-ahead are drawn and it has been still this long, the viewer lets
    // go of what only drawing more needs (IPD_Viewer::ReleaseIdleMemory): a reader who stops paging
    // gets that memory back, one paging on at a steady pace keeps it.
    static constexpr int kIdleReleaseMs = 1000;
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

    // The collaborators (see above); they live as long as the view.
    CPageViewFacade& PageView() const { return *m_pageView; }
    CPageViewPages& Pages() const { return *m_pages; }
    CPageViewLayout& Layout() const { return *m_layout; }
    CPageViewReadAhead& ReadAhead() const { return *m_readAhead; }
    CPageViewPainter& Painter() const { return *m_painter; }
    CPageViewNotes& Notes() const { return *m_notes; }
    CPageViewInput& Input() const { return *m_input; }
    CPageViewCommands& Commands() const { return *m_commands; }

    // Set before the initial update: the document shown (not owned) and the host (null: no tools).
    // The reading history and the view preferences are the layout's.
    void SetDocument(IDocument* document) { m_document = document; }
    IDocument* GetDocument() const { return m_document; }
    void SetHost(IHost* host) { m_host = host; }
    IHost* Host() const { return m_host; }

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

    // ---- page wrappers (Pages())
    IPage* GetPage(int index);
    int GetPageCount();
    int IndexOfPage(const CViewPage* page) const;
    CViewPage* FindPageById(int handle);
    void RebuildPages();
    void DeletePages(int first, int count);
    void ResetPage(int index, IPD_Page* page);
    void ResetAllPages();
    void AddVisiblePage(unsigned index);
    void RemoveVisiblePage(unsigned index);
    int GetVisiblePageCount() const;
    unsigned GetVisiblePage(int i) const;
    // The caret of the text being typed (Painter()).
    void ShowCaret(IPage* page, const PointF* from, const PointF* to);
    void DeleteCaret();

    // ---- geometry for the page wrappers (Layout())
    void GetPageViewRect(CViewPage* page, QRect* out, int flag);
    void GetPageDisplayMatrix(int index, IPD_Matrix* out, int rotation);
    void GetPageVisibleRect(QRect* out, int index);
    void GetPageVisiblePageRect(FloatRect* out, int index);
    // The page under the view point among the pages the viewer shows; null on no page.
    CViewPage* HitTestPage(const QPoint& point);

    // Asks the container's navigation panel to add a bookmark; 1 when added.
    int AddBookmark(int pageIndex, const QString& title, float x, float y, float zoom);

    // ---- zoom and layout (Layout())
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
    void ApplyZoom(int mode, double zoom);
    void SetPageLayout(int mode, int flag);
    void NormalizeLayout();
    // The viewer's layout mode (flag through the pointer); 0 without a viewer.
    int GetPageLayoutMode(int* flag);

    // ---- scrolling, navigation (Layout())
    void UpdateScrollBars();
    void UpdateCurrentPage();
    int GetCurrentPageIndex() const;
    void GoToPage(int page, int flag);
    void GoToPagePosition(int page, float x, float y);
    void GoToPosition(int page, int kind, float a, float b, float c, float d);
    void ScrollToPageRect(int page, const FloatRect* rect);
    void ClearSearchHighlights();
    void OnNextPage();
    void OnPrevPage();
    // Page number counted from 1; other values are ignored.
    void OnGoToPageMessage(int pageNumber);
    void RepositionPageBar();
    // The floating page bar, made when the view binds its size or on first use before.
    CMainToolPaneWnd* GetPageBar();

    // ---- reading position (Layout())
    void GetPagePosition(int page, float* zoom, float* x, float* y);
    void GetCurrentPosition(int* page, float* zoom, float* x, float* y);

    // ---- commands (Commands())
    // Carries the command out; false when the view has no handler for it.
    bool ExecuteCommand(unsigned commandId);
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditSelectAll();
    void OnFind();
    void OnHandTool();
    // Pictures dropped on the main window: put on the current page, stacked downwards from the
    // middle of what is shown of it, each one undoable and selected, and the content-editing tool
    // takes over. Files that are no picture are skipped; false when none could be placed.
    bool InsertImages(const QStringList& paths);
    void ShowContextMenu(const QPoint& point);
    // Shows the popup for the page's selected text (PageView()).
    int ShowSelectionPopup(IPage* page);

    // ---- popup notes (Notes())
    // Every note writes its text into its annotation (before the document is asked about
    // saving, and before it is saved).
    void CommitPopupNotes();

    // ---- pointer and keys (Input()), in the order the dispatch rules give them; the keys also
    // come from the navigation panes (Qt key code, Qt modifiers).
    void OnLButtonDown(unsigned flags, QPoint point);
    void OnLButtonUp(unsigned flags, QPoint point);
    void OnLButtonDblClk(unsigned flags, QPoint point);
    void OnMouseMove(unsigned flags, QPoint point);
    void OnRButtonDown(unsigned flags, QPoint point);
    bool OnRButtonUp(unsigned flags, QPoint point);
    bool OnMouseWheel(unsigned flags, int delta, QPoint point, bool ctrl);
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

    // ---- painting (Painter())
    void DrawSelectRect(QPainter* painter);

Q_SIGNALS:
    // A page came into view: its content is read from the document's file to be drawn; or reading
    // the pages found the file ending before them.
    void PageComingIntoView();
    // What the view was told of changed pages, for the other pictures of them (the thumbnail
    // strip has a viewer of its own): the annotations of a page changed within area (page space;
    // not finite: the whole page), or the content of pages changed (text, pictures, paths).
    void PageAnnotsChanged(int pageIndex, const FloatRect& area);
    void PageContentChanged();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The typed character follows its key press; Tab keeps moving the focus.
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int, int) override {}

private:
    void CreateViewer(float initialZoom);
    void ReleaseViewer();

    EngineRef<IPD_Viewer> m_viewer;
    IDocument* m_document = nullptr;
    IHost* m_host = nullptr;
    bool m_destroyed = false;
    std::unique_ptr<CPageViewerHost> m_viewerHost;
    std::unique_ptr<CPageViewFacade> m_pageView;
    std::unique_ptr<CPageViewPages> m_pages;
    std::unique_ptr<CPageViewLayout> m_layout;
    std::unique_ptr<CPageViewReadAhead> m_readAhead;
    std::unique_ptr<CPageViewPainter> m_painter;
    std::unique_ptr<CPageViewNotes> m_notes;
    std::unique_ptr<CPageViewInput> m_input;
    std::unique_ptr<CPageViewCommands> m_commands;
    std::unique_ptr<CPageViewDocFollower> m_docFollower;
};
