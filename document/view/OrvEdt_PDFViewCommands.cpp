// COrvEdt_PDFView: the commands that act on the document as shown (edit, find, save, zoom,
// pages, tool switches).
#include "contracts/CommandIds.h"
#include "document/view/OrvEdt_PDFView.h"

#include "app/Host.h"
#include "contracts/IAnnotOperation.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IPopupNote.h"
#include "contracts/IUndoManager.h"
#include "document/model/IDocumentFrameHost.h"
#include "document/view/IPageViewContainer.h"
#include "document/view/FindBar.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Document.h"
#include "uikit/FlatEdit.h"

#include <algorithm>
#include <cstring>

namespace {

// Permission bit of the engine document that allows copying text.
constexpr int kPermissionCopy = 0x10;
// The find bar keeps this distance from the view's right edge.
constexpr int kFindBarRightGap = 20;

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

bool IsTool(ITool* tool, const char* name)
{
    return tool && std::strcmp(tool->GetName(), name) == 0;
}

}  // namespace

const char* COrvEdt_PDFView::ToolOfCommand(unsigned commandId)
{
    for (const ToolSwitch& entry : kToolSwitches)
        if (entry.command == commandId)
            return entry.tool;
    return nullptr;
}

bool COrvEdt_PDFView::ExecuteCommand(unsigned commandId)
{
    for (const ToolSwitch& entry : kToolSwitches)
        if (entry.command == commandId) {
            ToggleTool(entry.tool, entry.flag);
            return true;
        }
    if (std::find(std::begin(kSwallowedCommands), std::end(kSwallowedCommands), commandId) !=
        std::end(kSwallowedCommands))
        return true;
    switch (commandId) {
    case cmd::kEditCopy: OnEditCopy(); return true;
    case cmd::kEditCut: OnEditCut(); return true;
    case cmd::kEditPaste: OnEditPaste(); return true;
    case cmd::kEditUndo: OnEditUndo(); return true;
    case cmd::kEditRedo: OnEditRedo(); return true;
    case cmd::kEditSelectAll: OnEditSelectAll(); return true;
    case cmd::kEditFind: OnFind(); return true;
    case cmd::kFindBox: OnSearchFromFindBox(); return true;
    case cmd::kFileSave:
        if (m_document)
            m_document->Save();
        return true;
    case cmd::kFileSaveAs:
        if (m_document)
            m_document->SaveAs();
        return true;
    case cmd::kZoomIn:
    case cmd::kMenuZoomIn: OnZoomIn(); return true;
    case cmd::kZoomOut:
    case cmd::kMenuZoomOut: OnZoomOut(); return true;
    case cmd::kMenuRotateClockwise: RotateClockwise(); return true;
    case cmd::kZoomFitPage: OnZoomFitPage(); return true;
    case cmd::kZoomActualSize: OnZoomActualSize(); return true;
    case cmd::kZoomFitWidth: OnZoomFitWidth(); return true;
    case cmd::kZoomFitWindow: OnZoomFitWindow(); return true;
    case cmd::kPreviousPage: OnPrevPage(); return true;
    case cmd::kNextPage: OnNextPage(); return true;
    case cmd::kPageBarHand: OnHandTool(); return true;
    default: return false;
    }
}

void COrvEdt_PDFView::ToggleTool(const char* toolName, int flag)
{
    CHost* host = Host();
    if (!host)
        return;
    if (IsTool(host->GetCurrentTool(), toolName))
        host->SetCurrentTool("Hand", 1);
    else
        host->SetCurrentTool(toolName, flag);
}

void COrvEdt_PDFView::OnHandTool()
{
    if (CHost* host = Host())
        host->SetCurrentTool("Hand", 1);
}

void COrvEdt_PDFView::OnEditCopy()
{
    // A note being typed into takes the edit commands for its text.
    if (IPopupNote* note = ShownEditNote()) {
        note->Copy();
        return;
    }
    if (m_currentPage < 0 || !m_document)
        return;
    ITool* tool = CurrentTool();
    if (!tool)
        return;
    auto* page = static_cast<CViewPage*>(GetPage(m_currentPage));
    if (IsTool(tool, "SelectText")) {
        // A document that forbids copying copies nothing, without a word.
        IPD_Document* engine = m_document->GetEngineDocument();
        if (!engine || !(engine->GetPermissions() & kPermissionCopy))
            return;
        const QString text = SelectedTextOfPages();
        if (!text.isEmpty())
            CopyTextToClipboard(text);
        return;
    }
    if (page && tool->Copy(page))
        return;
    CHost* host = Host();
    for (int i = 0; host && i < m_document->GetSelectionCount(); ++i) {
        IDocItem* item = m_document->GetSelection(i);
        IAnnotOperation* operation = item ? host->FindAnnotOperation(item->GetHandlerName()) : nullptr;
        if (operation && operation->CanCopy(m_document, item))
            operation->Copy(m_document, item);
    }
}

void COrvEdt_PDFView::OnEditCut()
{
    // A note being typed into takes the edit commands for its text.
    if (IPopupNote* note = ShownEditNote()) {
        note->Cut();
        return;
    }
    ITool* tool = CurrentTool();
    if (!tool || IsTool(tool, "SelectText") || m_currentPage < 0 || !m_document)
        return;
    IPage* page = GetPage(m_currentPage);
    if (page && tool->Cut(page))
        return;
    CHost* host = Host();
    for (int i = 0; host && i < m_document->GetSelectionCount(); ++i) {
        IDocItem* item = m_document->GetSelection(i);
        IAnnotOperation* operation = item ? host->FindAnnotOperation(item->GetHandlerName()) : nullptr;
        if (operation && operation->CanCut(m_document, item)) {
            operation->Cut(m_document, item);
            // Cutting empties the selection the loop walks.
            break;
        }
    }
}

void COrvEdt_PDFView::OnEditPaste()
{
    // A note being typed into takes the edit commands for its text.
    if (IPopupNote* note = ShownEditNote()) {
        note->Paste();
        return;
    }
    ITool* tool = CurrentTool();
    if (!tool || IsTool(tool, "SelectText") || m_currentPage < 0 || !m_document)
        return;
    IPage* page = GetPage(m_currentPage);
    if (page && tool->Paste(page))
        return;
    CHost* host = Host();
    for (int i = 0; host && i < host->GetAnnotOperationCount(); ++i) {
        IAnnotOperation* operation = host->GetAnnotOperation(i);
        if (operation && operation->GetName().contains(QLatin1String("Annot_")) && operation->CanPaste(m_document)) {
            operation->Paste(m_document);
            return;
        }
    }
}

void COrvEdt_PDFView::OnEditUndo()
{
    // A note being typed into takes the edit commands for its text.
    if (IPopupNote* note = ShownEditNote()) {
        note->Undo();
        return;
    }
    if (m_document)
        if (IUndoManager* undo = m_document->GetUndoManager())
            undo->Undo();
}

void COrvEdt_PDFView::OnEditRedo()
{
    // A note being typed into takes the edit commands for its text.
    if (IPopupNote* note = ShownEditNote()) {
        note->Redo();
        return;
    }
    if (m_document)
        if (IUndoManager* undo = m_document->GetUndoManager())
            undo->Redo();
}

void COrvEdt_PDFView::OnEditSelectAll()
{
    ITool* tool = CurrentTool();
    IPage* page = (m_currentPage >= 0 && m_currentPage < GetPageCount()) ? GetPage(m_currentPage) : nullptr;
    if (tool && page)
        tool->SelectAll(page);
}

void COrvEdt_PDFView::OnFind()
{
    if (!m_findBar) {
        m_findBar = new CFindBar(this, viewport());
        m_findBar->adjustSize();
        const QRect client = viewport()->rect();
        m_findBar->move(client.left() + client.width() - kFindBarRightGap - m_findBar->width(), client.top());
    }
    m_findBar->SetPage(m_currentPage);
    m_findBar->show();
    m_findBar->raise();
    // Find, then type: the words go into the bar's text box, ready to be replaced.
    m_findBar->Edit()->setFocus(Qt::ShortcutFocusReason);
    m_findBar->Edit()->selectAll();
}

void COrvEdt_PDFView::OnSearchFromFindBox()
{
    IDocumentFrameHost* host = FrameHost();
    const QString text = host ? host->GetFindText() : QString();
    if (text.isEmpty())
        return;
    OnFind();
    m_findBar->Edit()->setText(text);
    m_findBar->OnNext();
}

QWidget* COrvEdt_PDFView::CommandWindow()
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (dynamic_cast<IPageViewContainer*>(widget))
            return widget;
    return this;
}

IDocumentFrameHost* COrvEdt_PDFView::FrameHost()
{
    auto* container = dynamic_cast<IPageViewContainer*>(CommandWindow());
    return container ? container->FrameHost() : nullptr;
}
