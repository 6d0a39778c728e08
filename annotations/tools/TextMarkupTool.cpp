#include "annotations/tools/TextMarkupTool.h"

#include <algorithm>

#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/IAnnotPaneHooks.h"
#include "contracts/CommandIds.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/items/AnnotDocItem.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_TextPage.h"

namespace {

// Stores a line in the list: in front of the last entry (searching from the end) that is not
// higher than it, else at the end.
void StoreLine(std::vector<FloatRect>& lines, const FloatRect& line)
{
    for (size_t i = lines.size(); i-- > 0;)
        if (!(lines[i].bottom > line.bottom)) {
            lines.insert(lines.begin() + std::ptrdiff_t(i), line);
            return;
        }
    lines.push_back(line);
}

}  // namespace

CTextMarkupTool::CTextMarkupTool(const CAnnotServices& services, const char* name, int kind)
    : CAnnotToolBase(services, name, kind, PaneCommandOf(kind), AnnotCursor::kTextMarkup)
{
}

unsigned CTextMarkupTool::PaneCommandOf(int kind)
{
    switch (kind) {
    case PD_ANNOT_UNDERLINE: return cmd::kToolUnderline;
    case PD_ANNOT_SQUIGGLY: return cmd::kToolSquiggly;
    case PD_ANNOT_STRIKE_OUT: return cmd::kToolStrikeOut;
    default: return cmd::kToolHighlight;
    }
}

int CTextMarkupTool::Activate(int flag)
{
    return CAnnotToolBase::Activate(flag);
}

void CTextMarkupTool::Deactivate(ITool* next)
{
    m_forwarding = false;
    CAnnotToolBase::Deactivate(next);
    // The markup tools make their pane anew at every activation.
    if (m_services.panes)
        m_services.panes->CloseToolPane(this);
}

IObjectHandler* CTextMarkupTool::GetObjectHandler()
{
    return m_services.host ? m_services.host->FindObjectHandler(QStringLiteral("Base")) : nullptr;
}

int CTextMarkupTool::Forward(int (ITool::*event)(IPage*, unsigned, QPoint*), IPage* page, unsigned keyFlags,
                             QPoint* point)
{
    ITool* selectText = m_services.host ? m_services.host->FindTool("SelectText") : nullptr;
    if (!selectText)
        return 1;
    selectText->SetOption19(0);
    SetCursor(page);
    const int result = (selectText->*event)(page, keyFlags, point);
    selectText->SetOption19(1);
    return result;
}

void CTextMarkupTool::EndPress()
{
    m_pressed = false;
    m_forwarding = false;
}

int CTextMarkupTool::OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (!page || !page->GetDocument() || !point)
        return 0;
    m_pressed = true;
    m_forwarding = true;
    m_pressPage = page;
    m_pressPoint = *point;
    return Forward(&ITool::OnLButtonDown, page, keyFlags, point);
}

int CTextMarkupTool::OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (m_forwarding)
        return Forward(&ITool::OnMouseMove, page, keyFlags, point);
    SetCursor(page);
    return 1;
}

int CTextMarkupTool::OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (m_services.panes)
        m_services.panes->HideToolPane(this);
    return CAnnotToolBase::OnLButtonDblClk(page, keyFlags, point);
}

std::vector<FloatRect> CTextMarkupTool::MergeLineRects(IPD_TextPage* textPage, int first, int last)
{
    std::vector<FloatRect> lines;
    const int count = textPage ? textPage->CountRangeRects(first, last) : 0;
    FloatRect line;
    for (int i = 0; i < count; ++i) {
        FloatRect r;
        textPage->GetRangeRect(i, &r);
        if (i == 0) {
            line = r;
        } else if (line.bottom > r.top + (r.top - r.bottom) / 2 || line.right - 2 > r.left) {
            StoreLine(lines, line);
            line = r;
        } else {
            line = AnnotHelpers::UniteRects(line, r);
        }
        if (i == count - 1)
            StoreLine(lines, line);
    }
    return lines;
}

IPD_Annot* CTextMarkupTool::MakeMarkup(IPage* page, IPD_TextPage* textPage)
{
    int first = -1, last = -1;
    page->GetTextSelection(&first, &last);
    const std::vector<FloatRect> lines = MergeLineRects(textPage, first, last);
    // A selection that covers nothing on the page makes no annotation.
    if (first < 0 || last < 0 || lines.empty())
        return nullptr;
    IPD_Annot* annot = NewAnnot(page->GetAnnotList(), Recipe{});
    if (!annot)
        return nullptr;
    std::vector<PointF> points;
    FloatRect bounds = lines.empty() ? FloatRect{} : lines.front();
    for (const FloatRect& line : lines) {
        bounds = AnnotHelpers::UniteRects(bounds, line);
        // Upper left, upper right, lower left, lower right.
        points.insert(
            points.end(),
            {{line.left, line.top}, {line.right, line.top}, {line.left, line.bottom}, {line.right, line.bottom}});
    }
    if (m_kind == PD_ANNOT_CARET) {
        // A caret has no quadrilaterals: its geometry is its rectangle.
        const PointF corners[2] = {{bounds.left, bounds.bottom}, {bounds.right, bounds.top}};
        annot->SetPoints(corners, 2, 0);
    } else {
        annot->SetPoints(points.data(), int(points.size()), 0);
    }
    CommitAnnot(page, annot);
    return annot;
}

int CTextMarkupTool::OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point)
{
    ITool* selectText = m_services.host ? m_services.host->FindTool("SelectText") : nullptr;
    if (!point || AnnotHelpers::IsClick(*point, m_pressPoint) || !selectText || !page) {
        EndPress();
        return 1;
    }
    const int result = Forward(&ITool::OnLButtonUp, page, keyFlags, point);
    IPD_TextPage* textPage = page->GetTextPage();
    if (!textPage) {
        EndPress();
        return 0;
    }
    if (!textPage->IsLoaded())
        textPage->Load();
    int first = -1, last = -1;
    page->GetTextSelection(&first, &last);
    if (first < 0 || last < 0) {
        EndPress();
        return 0;
    }
    if (IPD_Annot* annot = MakeMarkup(page, textPage)) {
        if (IDocument* document = page->GetDocument()) {
            document->ClearSelection();
            CAnnotDocItem item(annot, page);
            item.SetHandlerName(QStringLiteral("Annot_Comment"));
            document->AddSelection(&item);
        }
    }
    page->SetTextSelection(-1, -1);
    if (IPageView* view = page->GetView())
        view->Invalidate();
    EndPress();
    return result;
}

int CTextMarkupTool::ExecSelectionCommand(IPage* page, unsigned commandId)
{
    const bool comment = commandId == cmd::kSelectionComment && m_kind == PD_ANNOT_HIGHLIGHT;
    const bool ownKind = (commandId == cmd::kSelectionHighlight && m_kind == PD_ANNOT_HIGHLIGHT) ||
        (commandId == cmd::kSelectionUnderline && m_kind == PD_ANNOT_UNDERLINE) ||
        (commandId == cmd::kSelectionStrikeOut && m_kind == PD_ANNOT_STRIKE_OUT) ||
        (commandId == cmd::kSelectionSquiggly && m_kind == PD_ANNOT_SQUIGGLY);
    IPD_TextPage* textPage = page ? page->GetTextPage() : nullptr;
    if (!(comment || ownKind) || !textPage)
        return 0;
    if (!textPage->IsLoaded())
        textPage->Load();
    IPD_Annot* annot = MakeMarkup(page, textPage);
    if (!annot)
        return 0;
    if (IAnnotHandler* handler = m_services.host ? m_services.host->GetAnnotHandlerByType(m_kind) : nullptr) {
        handler->SelectAnnot(page, annot, 1);
        if (comment)
            handler->OpenPopupNote(page, annot);
    }
    return 1;
}
