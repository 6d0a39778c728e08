// COrvEdt_PDFView: the commands that act on the document as shown (edit, find, save, zoom,
// pages, tool switches).
#include "document/PageView.h"

#include "annotations/IAnnotOperation.h"
#include "app/Host.h"
#include "document/FindBar.h"
#include "document/IDocItem.h"
#include "document/IDocument.h"
#include "document/IUndoManager.h"
#include "document/PageWrapper.h"
#include "engine/IPD_Document.h"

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
    {12782, "EditPara", 1},  {32897, "SelectText", 1}, {12797, "Caret", 1},    {12793, "Highlight", 1},
    {12794, "Underline", 1}, {12795, "StrikeOut", 1},  {12798, "Squiggly", 1}, {12801, "Eraser", 1},
    {12792, "Note", 0},      {12800, "Ink", 0},        {32979, "Line", 0},     {32981, "Rectangle", 0},
    {32982, "Ellipse", 0},   {32983, "Polyline", 0},   {32984, "Polygon", 0},
};

// Commands the view takes without any action, so that they go no further along the route.
constexpr unsigned kSwallowedCommands[] = {12870, 12873, 12880, 32917, 32918, 32919, 32920,
                                           32921, 32922, 33099, 34238, 57602, 57641};

bool IsTool(ITool* tool, const char* name)
{
    return tool && std::strcmp(tool->GetName(), name) == 0;
}

}  // namespace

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
    case 57634: OnEditCopy(); return true;
    case 57635: OnEditCut(); return true;
    case 57637: OnEditPaste(); return true;
    case 57643: OnEditUndo(); return true;
    case 57644: OnEditRedo(); return true;
    case 57642: OnEditSelectAll(); return true;
    case 57636: OnFind(); return true;
    case 57603:
        if (m_document)
            m_document->Save();
        return true;
    case 57604:
        if (m_document)
            m_document->SaveAs();
        return true;
    case 33065:
    case 32853: OnZoomIn(); return true;
    case 33066:
    case 32854: OnZoomOut(); return true;
    case 32855: RotateClockwise(); return true;
    case 33501: OnZoomFitPage(); return true;
    case 33502: OnZoomActualSize(); return true;
    case 33503: OnZoomFitWidth(); return true;
    case 33504: OnZoomFitWindow(); return true;
    case 33068: OnPrevPage(); return true;
    case 33069: OnNextPage(); return true;
    case 32898: OnHandTool(); return true;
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
    if (m_currentPage < 0 || !m_document)
        return;
    ITool* tool = CurrentTool();
    if (!tool)
        return;
    auto* page = static_cast<CViewPage*>(GetPage(m_currentPage));
    if (IsTool(tool, "SelectText")) {
        // A document that forbids copying copies nothing, without a word.
        IPD_Document* engine = m_document->GetEngineDocument();
        if (!engine || !(engine->GetPermissions() & kPermissionCopy) || !page)
            return;
        int from = -1, to = -1;
        page->GetTextSelection(&from, &to);
        if (from < 0 || to < 0)
            return;
        QString text;
        page->GetSelectedText(&text);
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
    if (m_document)
        if (IUndoManager* undo = m_document->GetUndoManager())
            undo->Undo();
}

void COrvEdt_PDFView::OnEditRedo()
{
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
}
