/*
 * Carries out the page view's commands, whether they come from outside, from the keyboard's menu
 * or from the menu over the pages. ExecuteCommand tries the tool switches, then the swallowed
 * commands, then a switch that mostly calls back into the view, and returns false for what it does
 * not know so that the caller can route it on. Copy, cut, paste and undo go to a shown edit note
 * before the page or document gets them. The menus store a command id in each action and run the
 * chosen one after the menu closes. The find bar is created on first use and kept until Close.
 */
#include "document/view/PageViewCommands.h"

#include "contracts/IHost.h"
#include "contracts/CommandIds.h"
#include "contracts/IAnnotOperation.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/INavigationPanel.h"
#include "contracts/IPopupNote.h"
#include "contracts/IUndoManager.h"
#include "document/items/ContentDocItem.h"
#include "document/model/IDocumentFrameHost.h"
#include "document/undo/ContentObjectUndo.h"
#include "document/view/FindBar.h"
#include "document/view/IPageViewContainer.h"
#include "document/view/ImagePlacement.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewInput.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewNotes.h"
#include "document/view/PageViewPages.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_Viewer.h"
#include "services/LangService.h"
#include "uikit/FlatEdit.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <cstring>

namespace {

// Permission bit of the engine document that allows copying text.
constexpr int kPermissionCopy = 0x10;
// The find bar keeps this distance from the view's right edge.
constexpr int kFindBarRightGap = 20;

// One row ties a command to the tool's name and to the flag that SetCurrentTool gets with it.
struct ToolSwitch {
    unsigned command;
    const char* tool;
    int flag;
};

// Each command makes its tool current, or "Hand" when that tool is current already; the drawing
// tools (flag 0) learn on activation that they create shapes.
constexpr ToolSwitch kToolSwitches[] = {
    {cmd::kToolEditPara, "EditPara", 1},   {cmd::kPageBarSelectText, "SelectText", 1},
    {cmd::kToolCaret, "Caret", 1},         {cmd::kToolHighlight, "Highlight", 1},
    {cmd::kToolUnderline, "Underline", 1}, {cmd::kToolStrikeOut, "StrikeOut", 1},
    {cmd::kToolSquiggly, "Squiggly", 1},   {cmd::kToolEraser, "Eraser", 1},
    {cmd::kToolNote, "Note", 0},           {cmd::kToolInk, "Ink", 0},
    {cmd::kToolLine, "Line", 0},           {cmd::kToolRectangle, "Rectangle", 0},
    {cmd::kToolEllipse, "Ellipse", 0},     {cmd::kToolPolyline, "Polyline", 0},
    {cmd::kToolPolygon, "Polygon", 0},     {cmd::kToolLink, "RectLink", 0},
};

// Commands the view takes without any action, so that they go no further along the route.
constexpr unsigned kSwallowedCommands[] = {
    cmd::kSwallowed12870,     cmd::kSwallowed12873,        cmd::kSwallowed12880,      cmd::kSelectionHighlight,
    cmd::kSelectionUnderline, cmd::kSelectionStrikeOut,    cmd::kSelectionSquiggly,   cmd::kSelectionReserved,
    cmd::kSelectionComment,   cmd::kToggleNavigationPanel, cmd::kToolTranslateSelect, cmd::kFileClose,
    cmd::kEditReplace};

// The annotation tools by their tool-pane commands, as the comment tools of the tool pane offer
// them; the page view's menu offers them too.
constexpr unsigned kAnnotationTools[] = {
    cmd::kToolHighlight, cmd::kToolUnderline, cmd::kToolSquiggly, cmd::kToolStrikeOut, cmd::kToolCaret,
    cmd::kToolNote,      cmd::kToolRectangle, cmd::kToolEllipse,  cmd::kToolLine,      cmd::kToolPolygon,
    cmd::kToolPolyline,  cmd::kToolInk,       cmd::kToolEraser,   cmd::kToolLink,
};

// Tools are told apart by the text of their names, not by pointer; a null tool matches no name.
bool IsTool(ITool* tool, const char* name)
{
    return tool && std::strcmp(tool->GetName(), name) == 0;
}

// Menu items whose command ids are their text ids as well.
QString MenuText(unsigned id)
{
    return LoadLangString("OrvendPDF", id);
}

}  // namespace

CPageViewCommands::~CPageViewCommands() = default;

// The name points into the constant table and stays valid for the program's life; a command that
// switches no tool gives null.
const char* CPageViewCommands::ToolOfCommand(unsigned commandId)
{
    for (const ToolSwitch& entry : kToolSwitches)
        if (entry.command == commandId)
            return entry.tool;
    return nullptr;
}

bool CPageViewCommands::IsAnnotationToolCommand(unsigned commandId)
{
    return std::find(std::begin(kAnnotationTools), std::end(kAnnotationTools), commandId) != std::end(kAnnotationTools);
}

// True means the command is used up, even when it had nothing to act on; false lets the caller
// offer it to other handlers, as RunContextChoice does.
bool CPageViewCommands::ExecuteCommand(unsigned commandId)
{
    for (const ToolSwitch& entry : kToolSwitches)
        if (entry.command == commandId) {
            ToggleTool(entry.tool, entry.flag);
            return true;
        }
    if (std::find(std::begin(kSwallowedCommands), std::end(kSwallowedCommands), commandId) !=
        std::end(kSwallowedCommands))
        return true;
    // This may be null. The save commands still return true then, so they do not travel further
    // along the route.
    IDocument* document = m_view.GetDocument();
    switch (commandId) {
    case cmd::kEditCopy: m_view.OnEditCopy(); return true;
    case cmd::kEditCut: m_view.OnEditCut(); return true;
    case cmd::kEditPaste: m_view.OnEditPaste(); return true;
    case cmd::kEditUndo: m_view.OnEditUndo(); return true;
    case cmd::kEditRedo: m_view.OnEditRedo(); return true;
    case cmd::kEditSelectAll: m_view.OnEditSelectAll(); return true;
    case cmd::kEditFind: m_view.OnFind(); return true;
    case cmd::kFindBox: OnSearchFromFindBox(); return true;
    case cmd::kFileSave:
        if (document)
            document->Save();
        return true;
    case cmd::kFileSaveAs:
        if (document)
            document->SaveAs();
        return true;
    case cmd::kZoomIn:
    case cmd::kMenuZoomIn: m_view.OnZoomIn(); return true;
    case cmd::kZoomOut:
    case cmd::kMenuZoomOut: m_view.OnZoomOut(); return true;
    case cmd::kMenuRotateClockwise: m_view.Layout().RotateClockwise(); return true;
    case cmd::kZoomFitPage: m_view.OnZoomFitPage(); return true;
    case cmd::kZoomActualSize: m_view.OnZoomActualSize(); return true;
    case cmd::kZoomFitWidth: m_view.OnZoomFitWidth(); return true;
    case cmd::kZoomFitWindow: m_view.OnZoomFitWindow(); return true;
    case cmd::kPreviousPage: m_view.OnPrevPage(); return true;
    case cmd::kNextPage: m_view.OnNextPage(); return true;
    case cmd::kPageBarHand: m_view.OnHandTool(); return true;
    default: return false;
    }
}

// The same command switches a tool on and off: with "Highlight" current, the highlight command
// brings back "Hand"; with any other tool current, it selects "Highlight".
void CPageViewCommands::ToggleTool(const char* toolName, int flag)
{
    IHost* host = m_view.Host();
    if (!host)
        return;
    if (IsTool(host->GetCurrentTool(), toolName))
        host->SetCurrentTool("Hand", 1);
    else
        host->SetCurrentTool(toolName, flag);
}

void CPageViewCommands::OnHandTool()
{
    if (IHost* host = m_view.Host())
        host->SetCurrentTool("Hand", 1);
}

// ---------------------------------------------------------------- edit commands

void CPageViewCommands::OnEditCopy()
{
    // An edit note on show takes the command for its own text, so the page's selection stays out
    // of it.
    if (IPopupNote* note = m_view.Notes().ShownEditNote()) {
        note->Copy();
        return;
    }
    const int current = m_view.Layout().GetCurrentPageIndex();
    if (current < 0 || !m_view.GetDocument())
        return;
    ITool* tool = m_view.Input().CurrentTool();
    if (!tool)
        return;
    // The page can be null here. The cast keeps it null, and the test before tool->Copy then leads
    // on to the selected items.
    auto* page = static_cast<CViewPage*>(m_view.Pages().GetPage(current));
    // Text selection is settled here and never falls through to the selected items, even when
    // copying is forbidden or no text is selected.
    if (IsTool(tool, "SelectText")) {
        CopySelectedText();
        return;
    }
    // The current tool has the first say; the document's selection is copied only when the tool
    // declines.
    if (page && tool->Copy(page))
        return;
    CopySelectedItems(false);
}

// Uses the document without a test, so the caller must have made sure there is one, as OnEditCopy
// does.
void CPageViewCommands::CopySelectedText()
{
    // A document that forbids copying copies nothing, without a word.
    IPD_Document* engine = m_view.GetDocument()->GetEngineDocument();
    // A missing engine document counts as one that forbids copying.
    if (!engine || !(engine->GetPermissions() & kPermissionCopy))
        return;
    const QString text = m_view.Pages().SelectedTextOfPages();
    // With no text selected the clipboard keeps what it had.
    if (!text.isEmpty())
        m_view.PageView().CopyTextToClipboard(text);
}

// Each selected item names its handler, and the host finds the operation that copies or cuts it;
// items without one, or whose operation refuses, are passed over. The document must not be null,
// which both callers check first.
void CPageViewCommands::CopySelectedItems(bool cut)
{
    IDocument* document = m_view.GetDocument();
    IHost* host = m_view.Host();
    // The count is read again on each pass, and without a host the loop does not start.
    for (int i = 0; host && i < document->GetSelectionCount(); ++i) {
        IDocItem* item = document->GetSelection(i);
        IAnnotOperation* operation = item ? host->FindAnnotOperation(item->GetHandlerName()) : nullptr;
        if (!operation)
            continue;
        if (!cut && operation->CanCopy(document, item)) {
            operation->Copy(document, item);
        } else if (cut && operation->CanCut(document, item)) {
            operation->Cut(document, item);
            // Cutting empties the selection the loop walks.
            break;
        }
    }
}

void CPageViewCommands::OnEditCut()
{
    if (IPopupNote* note = m_view.Notes().ShownEditNote()) {
        note->Cut();
        return;
    }
    ITool* tool = m_view.Input().CurrentTool();
    const int current = m_view.Layout().GetCurrentPageIndex();
    // With the text selection tool current, a cut does nothing at all; it does not reach the
    // selected items either.
    if (!tool || IsTool(tool, "SelectText") || current < 0 || !m_view.GetDocument())
        return;
    IPage* page = m_view.Pages().GetPage(current);
    // As with copying, the tool comes first and the document's selection second.
    if (page && tool->Cut(page))
        return;
    CopySelectedItems(true);
}

void CPageViewCommands::OnEditPaste()
{
    if (IPopupNote* note = m_view.Notes().ShownEditNote()) {
        note->Paste();
        return;
    }
    ITool* tool = m_view.Input().CurrentTool();
    const int current = m_view.Layout().GetCurrentPageIndex();
    // The same conditions as for a cut: a tool other than text selection, a current page and a
    // document.
    if (!tool || IsTool(tool, "SelectText") || current < 0 || !m_view.GetDocument())
        return;
    IPage* page = m_view.Pages().GetPage(current);
    if (page && tool->Paste(page))
        return;
    PasteItems();
}

// The first annotation operation that says it can paste does the whole paste, so the order in
// which the host lists the operations decides between several that could. The document must not be
// null; OnEditPaste checks it.
void CPageViewCommands::PasteItems()
{
    IDocument* document = m_view.GetDocument();
    IHost* host = m_view.Host();
    for (int i = 0; host && i < host->GetAnnotOperationCount(); ++i) {
        IAnnotOperation* operation = host->GetAnnotOperation(i);
        if (operation && operation->GetName().contains(QLatin1String("Annot_")) && operation->CanPaste(document)) {
            operation->Paste(document);
            return;
        }
    }
}

// An edit note on show undoes its own typing; otherwise the document's undo manager steps, if
// there is one.
void CPageViewCommands::UndoOrRedo(bool redo)
{
    if (IPopupNote* note = m_view.Notes().ShownEditNote()) {
        redo ? note->Redo() : note->Undo();
        return;
    }
    if (IDocument* document = m_view.GetDocument())
        if (IUndoManager* undo = document->GetUndoManager())
            redo ? undo->Redo() : undo->Undo();
}

void CPageViewCommands::OnEditSelectAll()
{
    ITool* tool = m_view.Input().CurrentTool();
    const int current = m_view.Layout().GetCurrentPageIndex();
    // The index is tested against both ends before the page is fetched, so an empty document gives
    // no page and nothing happens.
    IPage* page = (current >= 0 && current < m_view.Pages().GetPageCount()) ? m_view.Pages().GetPage(current) : nullptr;
    if (tool && page)
        tool->SelectAll(page);
}

// ---------------------------------------------------------------- find

void CPageViewCommands::OnFind()
{
    // The bar is made and placed on the first find only; later calls reuse it where it stands.
    if (!m_findBar) {
        m_findBar = new CFindBar(&m_view, m_view.viewport());
        // The size must be settled before the move, since the bar's width goes into its position:
        // in a window 800 wide, a bar of 300 is put at x = 800 - 20 - 300 = 480.
        m_findBar->adjustSize();
        const QRect client = m_view.viewport()->rect();
        m_findBar->move(client.left() + client.width() - kFindBarRightGap - m_findBar->width(), client.top());
    }
    // The current page may have changed since the last find, so the bar is told at each call.
    m_findBar->SetPage(m_view.Layout().GetCurrentPageIndex());
    m_findBar->show();
    m_findBar->raise();
    // Find, then type: the words go into the bar's text box, ready to be replaced.
    m_findBar->Edit()->setFocus(Qt::ShortcutFocusReason);
    m_findBar->Edit()->selectAll();
}

void CPageViewCommands::OnSearchFromFindBox()
{
    IDocumentFrameHost* host = FrameHost();
    const QString text = host ? host->GetFindText() : QString();
    if (text.isEmpty())
        return;
    // This must come before m_findBar is used, because the pointer is null until the first find.
    m_view.OnFind();
    m_findBar->Edit()->setText(text);
    m_findBar->OnNext();
}

void CPageViewCommands::Close()
{
    // Deleting a child widget also takes it off its parent, so the viewport will not delete it
    // again. The null pointer makes the next OnFind build a new bar.
    delete m_findBar;
    m_findBar = nullptr;
}

// ---------------------------------------------------------------- context menus

void CPageViewCommands::OnContextMenuEvent(QContextMenuEvent* event)
{
    // A right click has its own menu (over pages, when nothing took the release); this is the
    // keyboard's context-menu key: cut, copy and paste.
    if (event->reason() == QContextMenuEvent::Mouse) {
        // Accepting the event keeps Qt from passing it on to the parent widget, which might open a
        // menu of its own.
        event->accept();
        return;
    }
    QMenu menu(&m_view);
    for (unsigned id : {cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste})
        menu.addAction(MenuText(id))->setData(id);
    // exec blocks until the menu closes and returns null when it is dismissed without a choice.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen)
        m_view.ExecuteCommand(chosen->data().toUInt());
    event->accept();
}

// Each item carries its command id as data, which ShowContextMenu hands to RunContextChoice, so an
// item added without one would come through as command 0.
void CPageViewCommands::AddViewItems(QMenu* menu)
{
    menu->addAction(MenuText(cmd::kMenuZoomIn))->setData(cmd::kMenuZoomIn);
    menu->addAction(MenuText(cmd::kMenuZoomOut))->setData(cmd::kMenuZoomOut);
    menu->addSeparator();
    menu->addAction(MenuText(cmd::kMenuRotateClockwise))->setData(cmd::kMenuRotateClockwise);
    menu->addSeparator();
    QAction* next = menu->addAction(MenuText(cmd::kMenuNextView));
    next->setData(cmd::kMenuNextView);
    QAction* previous = menu->addAction(MenuText(cmd::kMenuPreviousView));
    previous->setData(cmd::kMenuPreviousView);
    if (IPD_Viewer* viewer = m_view.GetViewer()) {
        // The items for stepping through earlier views are greyed when the viewer has nowhere to
        // go in that direction.
        next->setEnabled(viewer->CanGoNext() != 0);
        previous->setEnabled(viewer->CanGoPrevious() != 0);
    }
    // The content-editing tools, reachable here as well as from the tool pane's Edit tab.
    menu->addSeparator();
    for (unsigned id : {cmd::kToolEditPara, cmd::kAddText, cmd::kToolAddImage})
        menu->addAction(MenuText(id))->setData(id);
    if (INavigationPanel* panel = m_view.PageView().NavigationPanel()) {
        menu->addSeparator();
        // The text after the tab is shown in the menu's shortcut column; it is a label and binds
        // no key.
        QAction* toggle = menu->addAction(MenuText(cmd::kToggleNavigationPanel) + QStringLiteral("\tF4"));
        toggle->setData(cmd::kToggleNavigationPanel);
        toggle->setCheckable(true);
        toggle->setChecked(panel->IsExpanded() != 0);
    }
}

void CPageViewCommands::AddAnnotationToolMenu(QMenu* menu)
{
    menu->addSeparator();
    QMenu* tools = menu->addMenu(MenuText(cmd::kTabComment));
    // Starts at 0, so without a document the submenu is disabled as well.
    int annotate = 0;
    if (IDocument* document = m_view.GetDocument()) {
        int modify = 0, assemble = 0, fill = 0, copy = 0, extract = 0, edit = 0;
        // The call fills in all seven permissions, but only annotate is used here.
        document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &edit);
    }
    // A document that forbids annotating offers none of the tools.
    tools->setEnabled(annotate != 0);
    ITool* current = m_view.Input().CurrentTool();
    for (unsigned command : kAnnotationTools) {
        QAction* action = tools->addAction(MenuText(command));
        action->setData(command);
        action->setCheckable(true);
        // The check mark shows the current tool, and choosing the checked item switches back to
        // "Hand" through ToggleTool. The null test on the tool name is needed because strcmp must
        // not get a null pointer.
        action->setChecked(current && ToolOfCommand(command) &&
                           std::strcmp(current->GetName(), ToolOfCommand(command)) == 0);
    }
}

// The print item is there when a subsystem answers the print command.
void CPageViewCommands::AddPrintMenuItem(QMenu* menu)
{
    IHost* host = m_view.Host();
    bool enabled = false;
    bool checked = false;
    // When nobody answers, neither the separator nor the item is added. An answer also says
    // whether the item is enabled; the checked state is fetched but not shown.
    if (!host || !host->RouteCommandState(m_view.GetDocument(), cmd::kFilePrint, &enabled, &checked))
        return;
    menu->addSeparator();
    constexpr unsigned kPrintText = 33028;  // "Print", the tool pane button's text
    QAction* print = menu->addAction(MenuText(kPrintText) + QStringLiteral("\tCtrl+P"));
    print->setData(cmd::kFilePrint);
    print->setEnabled(enabled);
}

// The point is in the viewport's coordinates and is mapped to the screen for the menu. The helpers
// run in the order in which their items appear.
void CPageViewCommands::ShowContextMenu(const QPoint& point)
{
    QMenu menu(&m_view);
    AddViewItems(&menu);
    AddAnnotationToolMenu(&menu);
    AddPrintMenuItem(&menu);
    // The document properties, answered by the handler the security subsystem registers.
    menu.addSeparator();
    menu.addAction(MenuText(32795))->setData(cmd::kPageViewProperties);
    QAction* chosen = menu.exec(m_view.viewport()->mapToGlobal(point));
    if (chosen)
        RunContextChoice(chosen->data().toUInt());
}

// Annotation tools go first, then the commands handled here, then ExecuteCommand; only what that
// declines is routed through the host.
void CPageViewCommands::RunContextChoice(unsigned id)
{
    if (IsAnnotationToolCommand(id)) {
        m_view.ExecuteCommand(id);
        return;
    }
    IHost* host = m_view.Host();
    INavigationPanel* panel = m_view.PageView().NavigationPanel();
    switch (id) {
    case cmd::kFilePrint:
        // Printing belongs to a later subsystem, which answers through the host.
        if (host)
            host->RouteCommand(m_view.GetDocument(), cmd::kFilePrint);
        break;
    case cmd::kMenuZoomIn: m_view.OnZoomIn(); break;
    case cmd::kMenuZoomOut: m_view.OnZoomOut(); break;
    case cmd::kMenuRotateClockwise: m_view.Layout().RotateClockwise(); break;
    case cmd::kToggleNavigationPanel:
        // This has to be done here: ExecuteCommand swallows the same command without acting on it.
        if (panel)
            panel->SetExpanded(panel->IsExpanded() ? 0 : 1);
        break;
    case cmd::kMenuNextView:
    // One call serves both directions: true asks for the next view, false for the previous one.
    case cmd::kMenuPreviousView: m_view.Layout().GoBack(id == cmd::kMenuNextView); break;
    default:
        // Commands of the subsystems above the page view go to the handlers they registered.
        if (!m_view.ExecuteCommand(id) && host)
            host->RouteCommand(m_view.GetDocument(), id);
        break;
    }
}

// ---------------------------------------------------------------- dropped pictures

bool CPageViewCommands::InsertImages(const QStringList& paths)
{
    const int current = m_view.Layout().GetCurrentPageIndex();
    IPage* page = current >= 0 ? m_view.Pages().GetPage(current) : nullptr;
    IDocument* document = m_view.GetDocument();
    // Nothing has been changed yet at this point, so false leaves the document and its selection
    // as they were.
    if (paths.isEmpty() || !page || !document)
        return false;
    // The old selection is dropped so that only the new pictures end up selected.
    document->ClearSelection();
    // The first picture's upper-left corner: the middle of the page or of the window, whichever
    // lies further up and left, so that it is in sight.
    QRect pageRect;
    page->GetDisplayRect(&pageRect, 0);
    const QPoint client = m_view.viewport()->rect().center();
    // Each axis is decided on its own: a page centre of (500, 200) and a window centre of (400,
    // 300) give (400, 200).
    QPoint anchor(std::min(pageRect.center().x(), client.x()), std::min(pageRect.center().y(), client.y()));
    bool placed = false;
    for (const QString& path : paths) {
        PointF topLeft;
        // The anchor is kept in view pixels and converted anew for each picture, because it moves
        // down after every one that is placed.
        page->DeviceToPagePoint(anchor, &topLeft);
        IPD_PageObject* object = ImagePlacement::PlaceImageFile(page, path, topLeft);
        // A file that yields no object is skipped without moving the anchor, so the next picture
        // takes its place.
        if (!object)
            continue;
        placed = true;
        FloatRect bounds;
        object->GetBounds(&bounds);
        QRect shown;
        page->PageToDeviceRect(bounds, &shown);
        // QRect::bottom() is the last row inside the rectangle, so the next picture starts on the
        // row below: one shown from y = 300 and 120 high ends at 419, and the next begins at 420.
        // The x stays, which stacks the pictures in a column.
        anchor.setY(shown.bottom() + 1);
        // Every picture is recorded as an undo entry of its own, if the document has an undo
        // manager.
        if (IUndoManager* undo = document->GetUndoManager())
            undo->Add(new CObjectAddUndo(document, page, object));
        if (IHost* host = m_view.Host())
            host->SetCurrentTool("EditPara", 1);
        CContentDocItem item(object, page);
        document->AddSelection(&item);
    }
    // One placed picture is enough for success; the page is marked and the document set modified
    // only in that case.
    if (!placed)
        return false;
    // The flag is added to those the page already has, so none of them is lost.
    page->SetFlags(page->GetFlags() | kPageObjectsChanged);
    m_view.PageView().RefreshView();
    m_view.viewport()->update();
    document->SetModified(1);
    return true;
}

// Climbs from the view's parent to the nearest ancestor that is a page view container. A view that
// stands outside any container is its own command window, so the result is never null.
QWidget* CPageViewCommands::CommandWindow()
{
    for (QWidget* widget = m_view.parentWidget(); widget; widget = widget->parentWidget())
        if (dynamic_cast<IPageViewContainer*>(widget))
            return widget;
    return &m_view;
}

IDocumentFrameHost* CPageViewCommands::FrameHost()
{
    // CommandWindow returns a plain widget, so the container interface has to be asked for again.
    // The result can be null, which callers must check, as OnSearchFromFindBox does.
    auto* container = dynamic_cast<IPageViewContainer*>(CommandWindow());
    return container ? container->FrameHost() : nullptr;
}
