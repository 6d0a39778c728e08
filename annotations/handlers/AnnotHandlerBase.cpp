/*
 * Carries out what the annotation kinds have in common: presses that change the selection, edits
 * of colour, width and opacity, the context menu and the repaints after them. A left press goes
 * through TakePress to SelectOnPress and leaves its grip in the page for the drag; a right press
 * selects, and its release runs the menu. The property setters share one order: take the old
 * value, change the annotation inside a CAnnotChange scope, hand over the undo record, mark the
 * document and repaint. Panes and host are optional, and calls made to them here are skipped when
 * they are absent.
 */
#include "annotations/handlers/AnnotHandlerBase.h"

#include <QPainter>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotMenu.h"
#include "annotations/AnnotSettings.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/IAnnotPaneHooks.h"
#include "annotations/handlers/AnnotGrips.h"
#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/undo/AnnotBorderWidthUndo.h"
#include "document/undo/AnnotColorUndo.h"
#include "document/undo/AnnotFillColorUndo.h"
#include "document/undo/AnnotOpacityUndo.h"
#include "document/items/AnnotDocItem.h"
#include "document/view/ViewInputFlags.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"

namespace {

// Kinds whose border (stroke) colour and width can be set: line to ink.
bool HasBorder(int kind)
{
    return kind >= PD_ANNOT_LINE && kind <= PD_ANNOT_INK;
}

// Menu items whose command ids are their text ids as well.
QString MenuText(unsigned id)
{
    return LoadLangString("OrvendPDF", id);
}

}  // namespace

CAnnotHandlerBase::CAnnotHandlerBase(const CAnnotServices& services, int kind, const char* operationName)
    : m_services(services),
      m_kind(kind),
      m_name(QString::fromLatin1(operationName)),
      m_clipboard(services.host, services.panes)
{
}

CAnnotHandlerBase::~CAnnotHandlerBase()
{
    // ShowActionPane hands this handler to the pane, so the pane is closed before the handler goes
    // away.
    if (m_services.panes)
        m_services.panes->CloseActionPane(this);
}

int CAnnotHandlerBase::CanHandle(IPD_Annot* annot)
{
    return (annot && annot->GetSubtype() == m_kind) ? 1 : 0;
}

int CAnnotHandlerBase::DeleteAnnot(IPage* page, IPD_Annot* annot)
{
    IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
    IPD_AnnotList* list = enginePage ? enginePage->GetAnnotList() : nullptr;
    if (!list || !annot)
        return 0;
    // The change is opened while the annotation is still in the list and is told of the removal
    // right after it; the view hears last.
    CAnnotChange change(page, annot);
    list->RemoveAnnot(annot);
    change.Removed();
    if (IPageView* view = page->GetView())
        view->NotifyAnnotRemoved(page, annot);
    return 1;
}

void CAnnotHandlerBase::SetBorderColor(IPage* page, IPD_Annot* annot, unsigned colorref)
{
    const int colour = int(colorref);
    if (annot && HasBorder(annot->GetSubtype())) {
        // The record is made and the old colour read before the change; without a record the edit
        // still goes ahead.
        CAnnotColorUndo* record = AnnotUndo::Make<CAnnotColorUndo>(page, annot);
        int old = 0;
        annot->GetColor(&old);
        {
            // The inner block ends the change before the undo record is added and the view
            // repaints.
            CAnnotChange change(page, annot);
            annot->SetColor(colour);
            annot->UpdateAppearance();
        }
        if (record)
            record->SetColors(annot->GetSubtype(), old, colour);
        AnnotUndo::Add(page, record);
        MarkModified(page);
        RepaintView(page);
        if (m_services.panes && page)
            m_services.panes->RefreshPopupNote(page, annot);
    }
    // Stands outside the test above, so the host learns the colour even when the kind has no
    // border and the annotation stayed as it was.
    if (m_tellsBorderKindColor && m_services.host && annot)
        m_services.host->SetKindColor(annot->GetSubtype(), colour);
}

void CAnnotHandlerBase::SetFillColor(IPage* page, IPD_Annot* annot, unsigned colorref)
{
    const int colour = int(colorref);
    const int kind = annot ? annot->GetSubtype() : 0;
    // For text and the kinds from highlight to caret the fill is the annotation's own colour;
    // square to polygon have a separate interior colour. Other kinds are left unchanged.
    const bool ownColour = kind == PD_ANNOT_TEXT || (kind >= PD_ANNOT_HIGHLIGHT && kind <= PD_ANNOT_CARET);
    const bool interior = kind >= PD_ANNOT_SQUARE && kind <= PD_ANNOT_POLYGON;
    if (ownColour || interior) {
        CAnnotFillColorUndo* record = AnnotUndo::Make<CAnnotFillColorUndo>(page, annot);
        int old = 0;
        // A shape without fill keeps "no fill" (-1) as the colour that undo puts back, not black.
        if (interior && !annot->GetInteriorColor(&old))
            old = -1;
        else if (!interior)
            annot->GetColor(&old);
        {
            CAnnotChange change(page, annot);
            if (interior)
                annot->SetInteriorColor(colour);
            else
                annot->SetColor(colour);
            annot->UpdateAppearance();
        }
        if (record)
            record->SetColors(kind, old, colour);
        AnnotUndo::Add(page, record);
        MarkModified(page);
        RepaintView(page);
        if (m_services.panes && page)
            m_services.panes->RefreshPopupNote(page, annot);
    }
    // Off unless a handler sets the flag, as the ink and line handlers do; it then reports the
    // colour even for a kind that neither range covers.
    if (m_tellsFillKindColor && m_services.host && annot)
        m_services.host->SetKindColor(kind, colour);
}

void CAnnotHandlerBase::SetBorderWidth(IPage* page, IPD_Annot* annot, float width)
{
    if (!annot || !HasBorder(annot->GetSubtype()))
        return;
    // The fraction is cut off, not rounded: 2.9 becomes 2 and 0.5 becomes 0. The undo record and a
    // line's saved default take this whole number too.
    const int whole = int(width);
    CAnnotBorderWidthUndo* record = AnnotUndo::Make<CAnnotBorderWidthUndo>(page, annot);
    if (record)
        record->SetWidths(annot->GetSubtype(), annot->GetBorderWidth(), whole);
    {
        CAnnotChange change(page, annot);
        annot->SetBorderWidth(whole);
        annot->UpdateAppearance();
    }
    AnnotUndo::Add(page, record);
    MarkModified(page);
    RepaintView(page);
    // A line's width becomes the width of the next lines.
    if (annot->GetSubtype() == PD_ANNOT_LINE && m_services.settings) {
        CAnnotSetting* defaults = m_services.settings->GetAt(PD_ANNOT_LINE);
        defaults->borderWidth = whole;
        defaults->Save(PD_ANNOT_LINE);
    }
}

void CAnnotHandlerBase::SetOpacity(IPage* page, IPD_Annot* annot, float opacity)
{
    if (!annot)
        return;
    // Undoable as the colour and the width are: a pane's slider drag is one step with them.
    CAnnotOpacityUndo* record = AnnotUndo::Make<CAnnotOpacityUndo>(page, annot);
    // The old opacity is read here, while the annotation still holds it; unlike colour and width,
    // opacity is set on any kind.
    if (record)
        record->SetOpacities(annot->GetOpacity(), opacity);
    {
        CAnnotChange change(page, annot);
        annot->SetOpacity(opacity);
        annot->UpdateAppearance();
    }
    AnnotUndo::Add(page, record);
    MarkModified(page);
    RepaintView(page);
}

int CAnnotHandlerBase::OnMouseWheel(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, short /*delta*/,
                                    QPoint* /*point*/)
{
    HidePane();
    return 0;
}

void CAnnotHandlerBase::ClosePane()
{
    if (m_services.panes)
        m_services.panes->CloseActionPane(this);
}

int CAnnotHandlerBase::OnKeyDown(IDocument* document, IDocItem* item, unsigned key, unsigned flags)
{
    // Items carry the operation name that MakeItem gave them; an item of another operation is
    // refused with 0 before the clipboard sees the key.
    if (!item || item->GetHandlerName().compare(m_name, Qt::CaseInsensitive) != 0)
        return 0;
    return m_clipboard.OnKeyDown(document, item, key, flags);
}

bool CAnnotHandlerBase::EraserIsCurrent() const
{
    ITool* tool = m_services.host ? m_services.host->GetCurrentTool() : nullptr;
    return tool && QString::fromLatin1(tool->GetName()).compare(QLatin1String("Eraser"), Qt::CaseInsensitive) == 0;
}

void CAnnotHandlerBase::MakeItem(IPD_Annot* annot, IPage* page, CAnnotDocItem* out) const
{
    *out = CAnnotDocItem(annot, page);
    // Set after the assignment, which replaces the whole item; OnKeyDown later compares this name.
    out->SetHandlerName(m_name);
}

// Needs a page and an annotation that are not null, and wasSelected as it stood before the call,
// because SelectOnPress changes the selection first.
int CAnnotHandlerBase::TakePress(IPage* page, IPD_Annot* annot, unsigned flags, bool wasSelected, FocusRule rule,
                                 const QPoint& point)
{
    const bool removed = SelectOnPress(page, annot, flags, wasSelected, rule);
    int grip = AnnotGrips::kNone;
    HitTestHandle(page, annot, point, &grip);
    // Written even for kNone, so no grip of an earlier press survives in the page.
    page->SetSpareValue1(grip);
    m_pressRect = AnnotHelpers::DeviceRectOf(page, annot);
    // Leaving the selection changes only this annotation's frame, and 10 pixels cover the handle
    // squares, which reach at most 7 beyond an anchor. Another press may have cleared items whose
    // frames lie elsewhere, so the whole view repaints.
    if (removed)
        RepaintArea(page, AnnotHelpers::Grown(m_pressRect, 10));
    else
        RepaintView(page);
    return 1;
}

bool CAnnotHandlerBase::SelectOnPress(IPage* page, IPD_Annot* annot, unsigned flags, bool wasSelected, FocusRule rule)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document)
        return false;
    CAnnotDocItem item(annot, page);
    MakeItem(annot, page, &item);
    const bool ctrl = (flags & ViewInput::kControl) != 0;
    // Ctrl on a selected annotation takes it out; this is the one case that answers true.
    if (wasSelected && ctrl) {
        document->RemoveSelection(&item);
        return true;
    }
    // A plain press on a selected annotation keeps the rest of the selection, so that several can
    // be dragged together.
    if (wasSelected) {
        if (rule != FocusRule::Never)
            document->SetFocusItem(&item);
        return false;
    }
    // A new annotation replaces the selection, or joins it with Ctrl. Here only FocusRule::Always
    // sets the focus item, so under WhenSelected a first press selects and a second arms the drag.
    if (!ctrl && document->GetSelectionCount() > 0)
        document->ClearSelection();
    document->AddSelection(&item);
    if (rule == FocusRule::Always)
        document->SetFocusItem(&item);
    return false;
}

int CAnnotHandlerBase::OnRButtonDown(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* /*point*/)
{
    HidePane();
    SelectOnRightPress(page, annot);
    return 1;
}

int CAnnotHandlerBase::OnRButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (point)
        RunContextMenu(page, annot, *point);
    return 1;
}

void CAnnotHandlerBase::SelectOnRightPress(IPage* page, IPD_Annot* annot)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document)
        return;
    // A right press on one of several selected annotations keeps them together; on an unselected
    // one it drops the others first.
    if (!page->IsObjectSelected(annot))
        document->ClearSelection();
    CAnnotDocItem item(annot, page);
    MakeItem(annot, page, &item);
    document->AddSelection(&item);
    RepaintArea(page, AnnotHelpers::Grown(AnnotHelpers::DeviceRectOf(page, annot), 10));
}

IDocItem* CAnnotHandlerBase::FindSelectedItem(IDocument* document, IPD_Annot* annot, bool fromLast)
{
    const int count = document ? document->GetSelectionCount() : 0;
    for (int n = 0; n < count; ++n) {
        // Counted back from the end when fromLast is set: of 3 items, n = 0 reads index 2.
        IDocItem* item = document->GetSelection(fromLast ? count - 1 - n : n);
        if (item && item->GetTypeName() == QLatin1String("Annot") && item->GetObject() == annot)
            return item;
    }
    return nullptr;
}

bool CAnnotHandlerBase::IsLastSelected(IPage* page, IPD_Annot* annot)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    const int count = document ? document->GetSelectionCount() : 0;
    // A count above 0 also proves that the document exists and keeps the index from becoming -1.
    return count > 0 && document->GetSelection(count - 1)->GetObject() == annot;
}

void CAnnotHandlerBase::RunContextMenu(IPage* page, IPD_Annot* annot, const QPoint& point, bool deleteFromLast)
{
    std::vector<AnnotMenu::Item> items;
    // Opening the note and the properties need the popup note and the action pane.
    const bool panes = m_services.panes != nullptr;
    if (panes) {
        items.push_back({cmd::kAnnotMenuOpenNote, MenuText(cmd::kAnnotMenuOpenNote)});
        items.push_back({0, QString()});
    }
    items.push_back({cmd::kAnnotMenuCopy, MenuText(cmd::kAnnotMenuCopy)});
    items.push_back({cmd::kAnnotMenuCut, MenuText(cmd::kAnnotMenuCut)});
    items.push_back({cmd::kAnnotMenuPaste, MenuText(cmd::kAnnotMenuPaste)});
    items.push_back({cmd::kAnnotMenuDelete, MenuText(cmd::kAnnotMenuDelete)});
    if (panes) {
        items.push_back({0, QString()});
        items.push_back({cmd::kAnnotMenuProperties, MenuText(cmd::kAnnotMenuProperties)});
    }
    const unsigned chosen = AnnotMenu::Track(page, point, items);
    IDocument* document = page ? page->GetDocument() : nullptr;
    // Properties and note act on the annotation itself and are done here. The clipboard commands
    // go on to look for a selection item, and any other answer, such as 0, does nothing.
    switch (chosen) {
    case cmd::kAnnotMenuProperties: ShowActionPane(page, annot, point); return;
    case cmd::kAnnotMenuOpenNote: ShowPopupNote(page, annot); return;
    case cmd::kAnnotMenuCopy:
    case cmd::kAnnotMenuCut:
    case cmd::kAnnotMenuPaste:
    case cmd::kAnnotMenuDelete: break;
    default: return;
    }
    // Even paste, which uses the document alone, stops when the annotation has no selected item.
    // The search runs from the end only for delete, and only if the caller asked for it.
    IDocItem* item = FindSelectedItem(document, annot, chosen == cmd::kAnnotMenuDelete && deleteFromLast);
    if (!item)
        return;
    switch (chosen) {
    case cmd::kAnnotMenuCopy: Copy(document, item); break;
    case cmd::kAnnotMenuCut: Cut(document, item); break;
    case cmd::kAnnotMenuPaste: Paste(document); break;
    default: Delete(document, item); break;
    }
}

void CAnnotHandlerBase::ShowActionPane(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    if (m_services.panes)
        m_services.panes->ShowActionPane(this, this, page, annot, point);
}

void CAnnotHandlerBase::HidePane()
{
    if (m_services.panes)
        m_services.panes->HideActionPane(this);
}

int CAnnotHandlerBase::ShowPopupNote(IPage* page, IPD_Annot* annot)
{
    return m_services.panes ? m_services.panes->ShowPopupNote(page, annot, 1) : 0;
}

void CAnnotHandlerBase::UpdatePopupLeader(IPage* page, IPD_Annot* annot, int show)
{
    if (m_services.panes)
        m_services.panes->UpdatePopupLeader(page, annot, show);
}

QColor CAnnotHandlerBase::FeedbackColour(IPD_Annot* annot, int fallback)
{
    int colour = fallback;
    if (annot)
        annot->GetColor(&colour);
    // The exclusive or works on each byte: red 0x0000FF becomes 0xAAAA55. The lowest byte is red,
    // so the result is red 0x55, green 0xAA and blue 0xAA.
    colour ^= 0xAAAAAA;
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QRect CAnnotHandlerBase::HandleSquare(const QPoint& anchor, int margin)
{
    // An anchor at (100, 50) gives x from 94 up to 107 and y from 44 up to 57, 13 pixels each way;
    // a margin of 2 makes it 17.
    return AnnotHelpers::RectFromEdges(anchor.x() - kHandleBefore - margin, anchor.y() - kHandleBefore - margin,
                                       anchor.x() + kHandleAfter + margin, anchor.y() + kHandleAfter + margin);
}

void CAnnotHandlerBase::DrawHandle(QPainter* painter, const QPoint& anchor, const QColor& colour)
{
    const QRect square = HandleSquare(anchor);
    painter->fillRect(square, colour);
}

void CAnnotHandlerBase::RepaintView(IPage* page)
{
    if (IPageView* view = page ? page->GetView() : nullptr)
        view->Invalidate();
}

void CAnnotHandlerBase::RepaintArea(IPage* page, const QRect& area)
{
    // The view is given the right and bottom edges, not a width and a height.
    if (IPageView* view = page ? page->GetView() : nullptr)
        view->InvalidateRect(area.x(), area.y(), AnnotHelpers::RightEdge(area), AnnotHelpers::BottomEdge(area));
}

void CAnnotHandlerBase::MarkModified(IPage* page)
{
    if (IDocument* document = page ? page->GetDocument() : nullptr)
        document->SetModified(1);
}
