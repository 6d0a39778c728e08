/*
 * Shows a document's pages in a scroll area and joins the collaborators that do the detailed work.
 * Qt events enter through event(), viewportEvent(), paintEvent() and keyPressEvent() and are
 * routed from there to input, commands, layout, read-ahead and painter; the other operations
 * mainly hand their arguments on. The engine viewer is the central shared state: OnInitialUpdate()
 * creates it, RecreateViewer() replaces it and OnDestroy() releases it, so it is null before,
 * after, and for a view without an engine document. The document and the host must be set before
 * OnInitialUpdate(), because the observer registration and the page count read them there.
 */
#include "document/view/OrvEdt_PDFView.h"

#include "contracts/IHost.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/INavigationPanel.h"
#include "document/view/PageViewCommands.h"
#include "document/view/PageViewDocFollower.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewInput.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewNotes.h"
#include "document/view/PageViewPages.h"
#include "document/view/PageViewPainter.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/PageViewerHost.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Viewer.h"
#include "uikit/FirstPaintDeferral.h"
#include "uikit/UiCommandEvent.h"
#include "uikit/UiWindowMessageEvent.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>

// Each collaborator receives a reference to a view that is still being built. They are created in
// the order the header declares the members, so a collaborator's constructor must not reach
// through the view for one declared after it: that pointer is still null.
COrvEdt_PDFView::COrvEdt_PDFView(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_pageView(std::make_unique<CPageViewFacade>(*this)),
      m_pages(std::make_unique<CPageViewPages>(*this)),
      m_layout(std::make_unique<CPageViewLayout>(*this)),
      m_readAhead(std::make_unique<CPageViewReadAhead>(*this)),
      m_painter(std::make_unique<CPageViewPainter>(*this)),
      m_notes(std::make_unique<CPageViewNotes>(*this)),
      m_input(std::make_unique<CPageViewInput>(*this)),
      m_commands(std::make_unique<CPageViewCommands>(*this)),
      m_docFollower(std::make_unique<CPageViewDocFollower>(*this))
{
    setFrameShape(QFrame::NoFrame);
    // Focus by click as well as by Tab; without focus the view gets no key presses and no
    // input-method text.
    setFocusPolicy(Qt::StrongFocus);
    // Qt delivers QInputMethodEvent only to widgets with this attribute; event() passes those on
    // to the input collaborator.
    setAttribute(Qt::WA_InputMethodEnabled);
    // The vertical bar stays shown, disabled, while the document fits; the horizontal one goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setEnabled(false);
    // The bars are drawn by the style, whose first drawing costs more than the page's: when the
    // window first paints they show as their ground beside the page and are drawn right after.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        CFirstPaintDeferral::PaintAfterFirstPage(bar, bar->palette().color(bar->backgroundRole()));
    // Without tracking, Qt reports moves only while a button is held, and the input collaborator
    // would miss a hovering pointer.
    viewport()->setMouseTracking(true);
    // The paint covers every pixel of its clip: no erasing beforehand.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // The page bar (a dozen pictures rendered from their PDF files) floats over the page, so it is
    // on screen with the page's first paint; it is made once the page's pieces are under way
    // (when the viewer learns the client size), while the workers draw them and the window
    // manager maps the window, or on demand.
}

// Closing has to happen in the destructor's body, while the collaborators, which are members,
// still exist. If OnDestroy() already ran, this call returns at once.
COrvEdt_PDFView::~COrvEdt_PDFView()
{
    OnDestroy();
}

// ---------------------------------------------------------------- binding and lifetime

void COrvEdt_PDFView::OnInitialUpdate()
{
    // Registered before the document is checked, so a view that stays empty is an observer too;
    // OnDestroy() removes it in either case.
    if (IHost* host = Host())
        host->AddDocObserver(m_docFollower.get());
    if (!m_document || !m_document->GetEngineDocument())
        return;
    // The pages are counted and the viewer exists before a page is chosen. Page index 0 is the
    // starting point, set first so that a restored reading position can replace it; the other way
    // round, the restored page would be overwritten.
    m_pages->CountDocumentPages();
    CreateViewer(1.0f);
    m_layout->SetCurrentPage(0);
    m_layout->RestoreReadingPosition();
    m_readAhead->BindWhenOnScreen();
}

// Makes the host object and then the viewer that points to it. An earlier viewer must have gone
// through ReleaseViewer() first: assigning the new host destroys the old one, which the old viewer
// would still be using.
void COrvEdt_PDFView::CreateViewer(float initialZoom)
{
    m_viewerHost = std::make_unique<CPageViewerHost>(this);
    m_viewer.reset(PDSDK_NewViewer());
    // When the engine gives no viewer, m_viewer stays null and callers have to test it; the host
    // object just waits for the next ReleaseViewer().
    if (!m_viewer)
        return;
    m_viewer->SetHost(m_viewerHost.get(), 0);
    PD_ViewerOptions options;
    options.zoom = initialZoom;
    // The viewer gets the viewport's logical resolution, horizontal and vertical, together with
    // the starting zoom, before the read-ahead collaborator offers it a client size.
    m_viewer->SetDeviceOptions(viewport()->logicalDpiX(), viewport()->logicalDpiY(), &options);
    m_readAhead->OfferClientSize(m_viewer.get());
}

// The order matters: read-ahead stops first so that none of its steps meets a missing viewer, and
// the viewer goes before the host object because it holds a plain pointer to it. Calling this
// without a viewer is harmless to the two pointers, which are simply reset again.
void COrvEdt_PDFView::ReleaseViewer()
{
    m_readAhead->StopAll();
    m_viewer.reset();
    m_viewerHost.reset();
}

// Carries the view's state across by hand: zoom, zoom mode and both scroll offsets are read from
// the old viewer, while the current page index lives in the layout and survives the exchange. Does
// nothing if there was no viewer to replace.
void COrvEdt_PDFView::RecreateViewer()
{
    if (!m_viewer)
        return;
    // These four values must be read before ReleaseViewer(), since they exist only in the old
    // viewer.
    const float zoom = m_viewer->GetZoom();
    const int mode = m_viewer->GetZoomMode();
    const int scrollY = m_viewer->GetScrollY();
    const int scrollX = m_viewer->GetScrollX();
    RebuildPages();
    ReleaseViewer();
    CreateViewer(zoom);
    // The jump to the page comes before the saved scroll offsets are set; done afterwards, it
    // could move the view away from them.
    GoToPage(GetCurrentPageIndex(), 0);
    if (!m_viewer)
        return;
    m_viewer->SetScrollX(scrollX);
    m_viewer->SetScrollY(scrollY);
    // A fit mode recomputes its zoom; a custom zoom keeps the one carried by the options.
    m_viewer->SetZoom(mode, mode == kZoomCustom ? zoom : 1.0f, -1, -1, 1);
    // Updated last, so that the bars reflect the offsets and zoom just given to the new viewer.
    UpdateScrollBars();
    viewport()->update();
}

// Takes the view apart from the outside in: what depends on pages and viewer is finished first,
// and the viewer itself is released near the end.
void COrvEdt_PDFView::OnDestroy()
{
    if (m_destroyed)
        return;
    // Set before any work, so that a call arriving while the view is closing returns as well as a
    // later one from the destructor.
    m_destroyed = true;
    // The notes go first: each writes its text while its page and annotation are still here.
    m_notes->CloseAll();
    // Saved while the pages, the layout and the viewer are all still in place; they are closed
    // further down.
    m_layout->SaveReadingPosition();
    // The host holds a plain pointer to the follower, which dies with the view, so it has to be
    // unregistered here.
    if (IHost* host = Host())
        host->RemoveDocObserver(m_docFollower.get());
    m_painter->DeleteCaret();
    m_pages->Close();
    m_layout->Close();
    ReleaseViewer();
    m_commands->Close();
}

// ---------------------------------------------------------------- page wrappers

IPage* COrvEdt_PDFView::GetPage(int index)
{
    return m_pages->GetPage(index);
}

int COrvEdt_PDFView::GetPageCount()
{
    return m_pages->GetPageCount();
}

int COrvEdt_PDFView::IndexOfPage(const CViewPage* page) const
{
    return m_pages->IndexOfPage(page);
}

CViewPage* COrvEdt_PDFView::FindPageById(int handle)
{
    return m_pages->FindPageById(handle);
}

void COrvEdt_PDFView::RebuildPages()
{
    m_pages->RebuildPages();
}

void COrvEdt_PDFView::DeletePages(int first, int count)
{
    m_pages->DeletePages(first, count);
}

void COrvEdt_PDFView::ResetPage(int index, IPD_Page* page)
{
    m_pages->ResetPage(index, page);
}

void COrvEdt_PDFView::ResetAllPages()
{
    m_pages->ResetAllPages();
}

void COrvEdt_PDFView::AddVisiblePage(unsigned index)
{
    m_pages->AddVisiblePage(index);
}

void COrvEdt_PDFView::RemoveVisiblePage(unsigned index)
{
    m_pages->RemoveVisiblePage(index);
}

int COrvEdt_PDFView::GetVisiblePageCount() const
{
    return m_pages->GetVisiblePageCount();
}

unsigned COrvEdt_PDFView::GetVisiblePage(int i) const
{
    return m_pages->GetVisiblePage(i);
}

void COrvEdt_PDFView::ShowCaret(IPage* page, const PointF* from, const PointF* to)
{
    m_painter->ShowCaret(page, from, to);
}

void COrvEdt_PDFView::DeleteCaret()
{
    m_painter->DeleteCaret();
}

int COrvEdt_PDFView::AddBookmark(int pageIndex, const QString& title, float x, float y, float zoom)
{
    // The bookmark goes to the container's navigation panel; a view outside a container has none.
    INavigationPanel* panel = m_pageView->NavigationPanel();
    // Without a panel the answer is 0, meaning nothing was added; otherwise the panel's own result
    // is passed back.
    return panel ? panel->AddBookmark(pageIndex, title, x, y, zoom) : 0;
}

// ---------------------------------------------------------------- geometry

void COrvEdt_PDFView::GetPageViewRect(CViewPage* page, QRect* out, int flag)
{
    m_layout->GetPageViewRect(page, out, flag);
}

void COrvEdt_PDFView::GetPageDisplayMatrix(int index, IPD_Matrix* out, int rotation)
{
    m_layout->GetPageDisplayMatrix(index, out, rotation);
}

void COrvEdt_PDFView::GetPageVisibleRect(QRect* out, int index)
{
    m_layout->GetPageVisibleRect(out, index);
}

void COrvEdt_PDFView::GetPageVisiblePageRect(FloatRect* out, int index)
{
    m_layout->GetPageVisiblePageRect(out, index);
}

CViewPage* COrvEdt_PDFView::HitTestPage(const QPoint& point)
{
    return m_layout->HitTestPage(point);
}

// ---------------------------------------------------------------- zoom and layout

void COrvEdt_PDFView::OnZoomActualSize()
{
    m_layout->OnZoomActualSize();
}

void COrvEdt_PDFView::OnZoomFitPage()
{
    m_layout->OnZoomFitPage();
}

void COrvEdt_PDFView::OnZoomFitWidth()
{
    m_layout->OnZoomFitWidth();
}

void COrvEdt_PDFView::OnZoomFitWindow()
{
    m_layout->OnZoomFitWindow();
}

void COrvEdt_PDFView::OnZoomIn()
{
    m_layout->StepZoom(true, 0);
}

void COrvEdt_PDFView::OnZoomOut()
{
    m_layout->StepZoom(false, 0);
}

// ZoomIn(0) is the same call as OnZoomIn(), and ZoomOut(0) the same as OnZoomOut().
void COrvEdt_PDFView::ZoomIn(int custom)
{
    m_layout->StepZoom(true, custom);
}

void COrvEdt_PDFView::ZoomOut(int custom)
{
    m_layout->StepZoom(false, custom);
}

void COrvEdt_PDFView::SetZoomMode(int mode, double zoom)
{
    m_layout->SetZoomMode(mode, zoom);
}

void COrvEdt_PDFView::ApplyZoom(int mode, double zoom)
{
    m_layout->ApplyZoom(mode, zoom);
}

void COrvEdt_PDFView::SetPageLayout(int mode, int flag)
{
    m_layout->SetPageLayout(mode, flag);
}

void COrvEdt_PDFView::NormalizeLayout()
{
    m_layout->NormalizeLayout();
}

int COrvEdt_PDFView::GetPageLayoutMode(int* flag)
{
    return m_layout->GetPageLayoutMode(flag);
}

// ---------------------------------------------------------------- scrolling and navigation

void COrvEdt_PDFView::UpdateScrollBars()
{
    m_layout->UpdateScrollBars();
}

void COrvEdt_PDFView::UpdateCurrentPage()
{
    m_layout->UpdateCurrentPage();
}

int COrvEdt_PDFView::GetCurrentPageIndex() const
{
    return m_layout->GetCurrentPageIndex();
}

void COrvEdt_PDFView::GoToPage(int page, int flag)
{
    m_layout->GoToPage(page, flag);
}

void COrvEdt_PDFView::GoToPagePosition(int page, float x, float y)
{
    m_layout->GoToPagePosition(page, x, y);
}

void COrvEdt_PDFView::GoToPosition(int page, int kind, float a, float b, float c, float d)
{
    m_layout->GoToPosition(page, kind, a, b, c, d);
}

void COrvEdt_PDFView::ScrollToPageRect(int page, const FloatRect* rect)
{
    m_layout->ScrollToPageRect(page, rect);
}

void COrvEdt_PDFView::ClearSearchHighlights()
{
    m_layout->ClearSearchHighlights();
}

void COrvEdt_PDFView::OnNextPage()
{
    m_layout->OnNextPage();
}

void COrvEdt_PDFView::OnPrevPage()
{
    m_layout->OnPrevPage();
}

void COrvEdt_PDFView::OnGoToPageMessage(int pageNumber)
{
    m_layout->OnGoToPageMessage(pageNumber);
}

void COrvEdt_PDFView::RepositionPageBar()
{
    m_layout->RepositionPageBar();
}

CMainToolPaneWnd* COrvEdt_PDFView::GetPageBar()
{
    return m_layout->GetPageBar();
}

void COrvEdt_PDFView::GetPagePosition(int page, float* zoom, float* x, float* y)
{
    m_layout->GetPagePosition(page, zoom, x, y);
}

void COrvEdt_PDFView::GetCurrentPosition(int* page, float* zoom, float* x, float* y)
{
    m_layout->GetCurrentPosition(page, zoom, x, y);
}

// ---------------------------------------------------------------- commands

bool COrvEdt_PDFView::ExecuteCommand(unsigned commandId)
{
    return m_commands->ExecuteCommand(commandId);
}

void COrvEdt_PDFView::OnEditCopy()
{
    m_commands->OnEditCopy();
}

void COrvEdt_PDFView::OnEditCut()
{
    m_commands->OnEditCut();
}

void COrvEdt_PDFView::OnEditPaste()
{
    m_commands->OnEditPaste();
}

// Undo and redo share one function in the commands collaborator; its argument is false for undo
// and true for redo.
void COrvEdt_PDFView::OnEditUndo()
{
    m_commands->UndoOrRedo(false);
}

void COrvEdt_PDFView::OnEditRedo()
{
    m_commands->UndoOrRedo(true);
}

void COrvEdt_PDFView::OnEditSelectAll()
{
    m_commands->OnEditSelectAll();
}

void COrvEdt_PDFView::OnFind()
{
    m_commands->OnFind();
}

void COrvEdt_PDFView::OnHandTool()
{
    m_commands->OnHandTool();
}

bool COrvEdt_PDFView::InsertImages(const QStringList& paths)
{
    return m_commands->InsertImages(paths);
}

void COrvEdt_PDFView::ShowContextMenu(const QPoint& point)
{
    m_commands->ShowContextMenu(point);
}

int COrvEdt_PDFView::ShowSelectionPopup(IPage* page)
{
    return m_pageView->ShowSelectionPopup(page);
}

void COrvEdt_PDFView::CommitPopupNotes()
{
    m_notes->CommitPopupNotes();
}

// ---------------------------------------------------------------- pointer and keys

void COrvEdt_PDFView::OnLButtonDown(unsigned flags, QPoint point)
{
    m_input->OnLButtonDown(flags, point);
}

void COrvEdt_PDFView::OnLButtonUp(unsigned flags, QPoint point)
{
    m_input->OnLButtonUp(flags, point);
}

void COrvEdt_PDFView::OnLButtonDblClk(unsigned flags, QPoint point)
{
    m_input->OnLButtonDblClk(flags, point);
}

void COrvEdt_PDFView::OnMouseMove(unsigned flags, QPoint point)
{
    m_input->OnMouseMove(flags, point);
}

void COrvEdt_PDFView::OnRButtonDown(unsigned flags, QPoint point)
{
    m_input->OnRButtonDown(flags, point);
}

bool COrvEdt_PDFView::OnRButtonUp(unsigned flags, QPoint point)
{
    return m_input->OnRButtonUp(flags, point);
}

bool COrvEdt_PDFView::OnMouseWheel(unsigned flags, int delta, QPoint point, bool ctrl)
{
    return m_input->OnMouseWheel(flags, delta, point, ctrl);
}

void COrvEdt_PDFView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    m_input->OnKeyDown(key, modifiers, autoRepeat);
}

// Presses are not caught in event(), unlike releases, so QWidget::event() sees them first and can
// move the focus on Tab. The scroll area's own handler is not called here, so its built-in
// scrolling by arrow and page keys does not take place.
void COrvEdt_PDFView::keyPressEvent(QKeyEvent* event)
{
    m_input->KeyPress(event);
}

// ---------------------------------------------------------------- painting and events

void COrvEdt_PDFView::DrawSelectRect(QPainter* painter)
{
    m_painter->DrawSelectRect(painter);
}

void COrvEdt_PDFView::paintEvent(QPaintEvent* event)
{
    // Catches a first paint that comes before the client size was bound, and does so before a
    // painter is open on the viewport.
    if (!m_readAhead->IsClientSizeBound())
        m_readAhead->BindClientSize();
    // QAbstractScrollArea sends the viewport's paint events here, so the painter must be opened on
    // the viewport and not on the view itself.
    QPainter painter(viewport());
    m_painter->PaintView(&painter, event->rect());
    // Asked for at every paint, because a scroll or zoom that moves the pages beneath the notes
    // also leads to a repaint.
    m_notes->ScheduleReposition();
}

// Receives the events of the viewport, not those of the view, which go to event(). Returning true
// ends the handling; otherwise the scroll area's own handling follows.
bool COrvEdt_PDFView::viewportEvent(QEvent* event)
{
    // There is no return here: after the layout has followed the new size, the resize still goes
    // on to the input collaborator and the base class.
    if (event->type() == QEvent::Resize)
        m_layout->FollowViewportSize();
    // Taken before the input collaborator is asked, so it never sees a context-menu event while
    // the view is enabled.
    if (event->type() == QEvent::ContextMenu && isEnabled()) {
        m_commands->OnContextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return true;
    }
    // A disabled view takes no input, as the scroll area's own handling has it.
    if (isEnabled() && m_input->OnViewportEvent(event))
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

// Handles what reaches the view itself. A case that breaks, like the default, goes on to the two
// custom event types and then to the base class, which is how a disabled view leaves its keys and
// menus unhandled here.
bool COrvEdt_PDFView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide: {
        // The base class goes first, so that the read-ahead collaborator is told only after Qt has
        // processed the change; its result is kept and returned unchanged.
        const bool result = QAbstractScrollArea::event(event);
        const bool shown = event->type() == QEvent::Show;
        // spontaneous() is true when the window system caused the change, such as minimising or
        // restoring the window, and false when the program showed or hid the widget.
        shown ? m_readAhead->OnShown(event->spontaneous()) : m_readAhead->OnHidden(event->spontaneous());
        return result;
    }
    case QEvent::KeyRelease:
        if (!isEnabled())
            break;
        m_input->KeyRelease(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::InputMethod:
        if (!isEnabled())
            break;
        m_input->InputMethod(static_cast<QInputMethodEvent*>(event));
        return true;
    case QEvent::ContextMenu:
        // The keyboard's menu key reaches the view itself; a right click reaches the viewport.
        if (!isEnabled() || static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
            break;
        m_commands->OnContextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return true;
    default: break;
    }
    if (event->type() == CUiCommandEvent::EventType()) {
        // The result is dropped: the event counts as handled even when ExecuteCommand() returns
        // false for an unknown command.
        ExecuteCommand(static_cast<unsigned>(static_cast<CUiCommandEvent*>(event)->CommandId()));
        return true;
    }
    if (event->type() == CUiWindowMessageEvent::EventType()) {
        auto* message = static_cast<CUiWindowMessageEvent*>(event);
        // Only the go-to-page message gets an answer. For example, an LParam of 3 asks for the
        // third page and sets the result to 1; an LParam of 0 is ignored as a page number, yet the
        // result is still 1. Other messages are consumed with their result untouched.
        if (message->Message() == msg::kGoToPage) {
            OnGoToPageMessage(static_cast<int>(message->LParam()));
            message->SetResult(1);
        }
        return true;
    }
    return QAbstractScrollArea::event(event);
}
