/*
 * Turns pointer events on a link into following, editing, deleting or moving it. OnLButtonDown
 * selects the link and sets m_pressed, which OnLButtonUp consumes, so one press follows the link
 * at most once. OnRButtonUp puts the link into a freshly cleared selection before it tracks the
 * menu, and the delete choice then looks the link up there. EditLink applies the dialog's result
 * at once, except for a go-to-view destination, which it leaves to a separate prompt kept in
 * m_prompt.
 */
#include "annotations/handlers/AnnotLinkHandler.h"

#include <cmath>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotMenu.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/handlers/AnnotBoxHandler.h"
#include "annotations/handlers/AnnotGrips.h"
#include "annotations/links/LinkActivation.h"
#include "annotations/links/LinkSettings.h"
#include "app/prompts/LinkPromptStyle.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/tools/SetDestinationDlg.h"
#include "document/undo/AnnotMoveUndo.h"
#include "document/items/AnnotDocItem.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "engine/IPD_Annot.h"
#include "services/LangService.h"

using AnnotHelpers::DeviceRectOf;

CAnnotLinkHandler::CAnnotLinkHandler(const CAnnotServices& services)
    : CAnnotHandlerBase(services, PD_ANNOT_LINK, "Annot_Link")
{
    m_tellsFillKindColor = true;
}

// The QPointer only watches the prompt, so it has to be deleted by hand. If the dialog is already
// gone, data() is null and the delete does nothing.
CAnnotLinkHandler::~CAnnotLinkHandler()
{
    delete m_prompt.data();
}

// Asks the engine in page coordinates, while HitTest compares the device rectangle. The grip stays
// kNone even on a hit, so the link offers neither a handle nor its body for dragging.
int CAnnotLinkHandler::HitTestHandle(IPage* page, IPD_Annot* annot, const QPoint& point, int* grip)
{
    if (grip)
        *grip = AnnotGrips::kNone;
    if (!page || !annot || annot->GetSubtype() != PD_ANNOT_LINK)
        return 0;
    PointF at;
    page->DeviceToPagePoint(point, &at);
    return annot->HitTest(at.x, at.y) ? 1 : 0;
}

int CAnnotLinkHandler::HitTest(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    return DeviceRectOf(page, annot).contains(point) ? 1 : 0;
}

void CAnnotLinkHandler::SetLinkCursor(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    AnnotCursor::Set(page,
                     DeviceRectOf(page, annot).contains(point) ? AnnotCursor::kPointingHand : AnnotCursor::kOpenHand);
}

int CAnnotLinkHandler::OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    if (EraserIsCurrent() || !page || !annot || !point)
        return 0;
    // Must be read before SelectOnPress, which takes the state from before this press.
    const bool selected = page->IsObjectSelected(annot) != 0;
    m_pressed = true;
    m_pressPoint = m_lastPoint = *point;
    SetLinkCursor(page, annot, *point);
    const bool removed = SelectOnPress(page, annot, flags, selected, FocusRule::Never);
    m_pressRect = DeviceRectOf(page, annot);
    if (removed)
        RepaintArea(page, AnnotHelpers::Grown(m_pressRect, 10));
    else
        RepaintView(page);
    return 1;
}

int CAnnotLinkHandler::OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent())
        return 0;
    // Only a press that began on the link follows it.
    const bool follow = m_pressed;
    // Cleared before the link is followed, so a second release without a new press follows
    // nothing.
    m_pressed = false;
    m_pressPoint = QPoint();
    if (point && page && annot)
        SetLinkCursor(page, annot, *point);
    if (follow)
        CLinkActivation::Follow(m_services.host, page, annot);
    return 1;
}

int CAnnotLinkHandler::OnMouseMove(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (page && annot && point)
        SetLinkCursor(page, annot, *point);
    return 1;
}

int CAnnotLinkHandler::OnRButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document || !annot || !point)
        return 0;
    document->ClearSelection();
    CAnnotDocItem item(annot, page);
    MakeItem(annot, page, &item);
    document->AddSelection(&item);
    const unsigned chosen = AnnotMenu::Track(
        page, *point, {{cmd::kLinkMenuDelete, LangText(32985)}, {cmd::kLinkMenuEdit, LangText(62127)}});
    if (chosen == cmd::kLinkMenuDelete) {
        // Delete takes the document's own selected item, not the local one above. When the link is
        // not found in the selection, nothing is deleted and the document is not marked as
        // modified.
        if (IDocItem* selected = FindSelectedItem(document, annot))
            if (Delete(document, selected))
                document->SetModified(1);
    } else if (chosen == cmd::kLinkMenuEdit) {
        EditLink(page, annot);
    }
    // The menu was this release's answer: the view shows no menu of its own after it.
    return 1;
}

// Cancelling leaves the link untouched. Once confirmed, the result is true even when the
// destination is still to be chosen in the prompt.
bool CAnnotLinkHandler::EditLink(IPage* page, IPD_Annot* link)
{
    COrvEdt_LinkSettingDlg dialog;
    // The dialog opens with what the link does and looks like now.
    LinkSettings::FillFromLink(&dialog, link);
    if (dialog.DoModal() != LinkPrompt::kOk)
        return false;
    {
        CAnnotChange change(page, link);
        LinkSettings::ApplyAppearance(dialog, link);
        // A go-to-view action has no destination yet, so only the appearance is applied here and
        // the link keeps its present action for now.
        if (dialog.m_action != COrvEdt_LinkSettingDlg::kGoToView)
            LinkSettings::ApplyAction(dialog, link);
    }
    if (dialog.m_action == COrvEdt_LinkSettingDlg::kGoToView) {
        // At most one destination prompt exists at a time. Deleting the old one also resets the
        // QPointer, so m_prompt stays null if no page view is found.
        delete m_prompt.data();
        IPageView* view = page ? page->GetView() : nullptr;
        if (auto* pageView = CPageViewFacade::ViewOf(view)) {
            m_prompt = new CSetDestinationDlg(pageView);
            m_prompt->SetLink(link, page, 1);
            m_prompt->Open();
        }
    }
    MarkModified(page);
    RepaintView(page);
    return true;
}

int CAnnotLinkHandler::ApplyDrag(IPage* page, IPD_Annot* annot, int grip, const QPoint& start, const QPoint& end)
{
    // The body is the one part of a link that can be dragged; any other grip is refused.
    if (!page || !annot || grip != AnnotGrips::kBody)
        return 0;
    PointF from, to;
    page->DeviceToPagePoint(start, &from);
    page->DeviceToPagePoint(end, &to);
    // The offset is in page units, not pixels: a start at (100, 700) and an end at (110, 695) give
    // (10, -5). The drag is dropped only when both components are under the threshold.
    const float dx = to.x - from.x, dy = to.y - from.y;
    if (std::fabs(dx) < CAnnotBoxHandler::kMoveThreshold && std::fabs(dy) < CAnnotBoxHandler::kMoveThreshold)
        return 0;
    {
        CAnnotChange change(page, annot);
        annot->MoveBy(dx, dy);
    }
    if (CAnnotMoveUndo* record = AnnotUndo::Make<CAnnotMoveUndo>(page, annot)) {
        record->SetOffset(dx, dy);
        AnnotUndo::Add(page, record);
    }
    MarkModified(page);
    RepaintView(page);
    return 1;
}

CSetDestinationDlg* CAnnotLinkHandler::DestinationPrompt() const
{
    return m_prompt.data();
}
