#include "annotations/panes/AnnotPanes.h"

#include <QRect>
#include <QSize>

#include <algorithm>

#include "annotations/AnnotHelpers.h"
#include "annotations/panes/AnnotActionPane.h"
#include "annotations/panes/AnnotColorPane.h"
#include "annotations/panes/AnnotLinePane.h"
#include "annotations/panes/AnnotShapePane.h"
#include "annotations/panes/PopupFrame.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "engine/IPD_Annot.h"

namespace {

// The action pane keeps this far from the point it is shown for, or from the annotation.
constexpr int kNearPointGap = 20;
constexpr int kBesideGap = 12;
// A new note's size limits (pixels).
constexpr int kNoteMinWidth = 100;
constexpr int kNoteWidth = 360;
constexpr int kNoteMinHeight = 80;
constexpr int kNoteHeight = 280;

COrvEdt_PDFView* ViewOf(IPage* page)
{
    return page ? CPageViewFacade::ViewOf(page->GetView()) : nullptr;
}

bool Inside(const QRect& place, const QRect& client)
{
    return place.left() >= client.left() && place.top() >= client.top() &&
        place.x() + place.width() <= client.x() + client.width() &&
        place.y() + place.height() <= client.y() + client.height();
}

// The property pane of a creation tool's kind: colour (notes and the text markups), line (line,
// polyline, ink) or shape (square, circle, polygon).
int ToolPaneKindOf(int kind)
{
    return kind == PD_ANNOT_SQUIGGLY ? 1 : CAnnotActionPane::PaneKindOf(kind);
}

}  // namespace

CAnnotPanes::CAnnotPanes() = default;

CAnnotPanes::~CAnnotPanes()
{
    // The tool-pane elements hold their popups guarded: deleting the panes detaches them.
    for (auto& [tool, entry] : m_toolPanes)
        delete entry.pane.data();
    for (auto& [owner, pane] : m_actionPanes)
        delete pane.data();
    for (auto& note : m_notes)
        if (note)
            note->CloseForView();
}

// ---------------------------------------------------------------- popup notes

void CAnnotPanes::ForgetClosedNotes()
{
    m_notes.erase(std::remove_if(m_notes.begin(), m_notes.end(),
                                 [](const QPointer<CPopupFrame>& note) { return !note || note->IsClosing(); }),
                  m_notes.end());
}

CPopupFrame* CAnnotPanes::FindNote(IPage* page, IPD_Annot* annot) const
{
    for (const auto& note : m_notes)
        if (note && !note->IsClosing() && note->Ref().Refers(page, annot))
            return note.data();
    return nullptr;
}

std::vector<CPopupFrame*> CAnnotPanes::Notes() const
{
    std::vector<CPopupFrame*> notes;
    for (const auto& note : m_notes)
        if (note && !note->IsClosing())
            notes.push_back(note.data());
    return notes;
}

QRect CAnnotPanes::InitialNoteRect(const QRect& popupRect)
{
    QRect rect = popupRect;
    if (rect.width() < kNoteMinWidth || rect.width() > kNoteWidth)
        rect.setWidth(kNoteWidth);
    if (rect.height() < kNoteMinHeight || rect.height() > kNoteHeight)
        rect.setHeight(kNoteHeight);
    return rect;
}

int CAnnotPanes::ShowPopupNote(IPage* page, IPD_Annot* annot, int show)
{
    ForgetClosedNotes();
    if (CPopupFrame* note = FindNote(page, annot)) {
        note->ShowNote(show != 0);
        return show ? 1 : 0;
    }
    COrvEdt_PDFView* view = ViewOf(page);
    IPD_Annot* popup = annot ? annot->GetPopup() : nullptr;
    if (!show || !view || !popup)
        return 0;
    QRect popupRect;
    page->PageToDeviceRect(popup->GetRect(), &popupRect);
    QRect rect = InitialNoteRect(popupRect);
    auto* note = new CPopupFrame(m_services, page, annot, view->viewport());
    m_notes.emplace_back(note);
    note->FitRectInView(&rect);
    note->setGeometry(rect);
    note->AnchorHere();
    note->ShowNote(true);
    return 1;
}

void CAnnotPanes::ClosePopupNote(IPage* page, IPD_Annot* annot)
{
    if (CPopupFrame* note = FindNote(page, annot))
        note->CloseNote();
    ForgetClosedNotes();
}

void CAnnotPanes::UpdatePopupLeader(IPage* page, IPD_Annot* annot, int show)
{
    CPopupFrame* note = FindNote(page, annot);
    if (note && note->isVisible())
        note->ShowLeader(show);
}

void CAnnotPanes::RefreshPopupNote(IPage* page, IPD_Annot* annot)
{
    if (CPopupFrame* note = FindNote(page, annot))
        note->RefreshColor();
}

void CAnnotPanes::OnBeforeSave(IDocument* document)
{
    // Text still being typed belongs in the file.
    for (CPopupFrame* note : Notes()) {
        IPage* page = note->Ref().Page();
        if (page && page->GetDocument() == document)
            note->CommitText();
    }
}

// ---------------------------------------------------------------- action panes

QPoint CAnnotPanes::PlaceNearPoint(const QPoint& point, const QSize& size, const QRect& client)
{
    int top = point.y() - size.height() - kNearPointGap;
    if (top < 0)
        top = point.y() + kNearPointGap;
    int left = point.x() + kNearPointGap;
    if (left + size.width() > client.x() + client.width())
        left = point.x() - kNearPointGap - size.width();
    return QPoint(left, top);
}

QPoint CAnnotPanes::PlaceBesideAnnot(const QRect& annot, const QPoint& point, const QSize& size, const QRect& client)
{
    int left = annot.x() + annot.width() + kBesideGap;
    if (left + size.width() > client.x() + client.width())
        left = annot.x() - kBesideGap - size.width();
    const int top = annot.y() + annot.height() / 2 - size.height() / 2;
    const QRect place(QPoint(left, top), size);
    return Inside(place, client) ? place.topLeft() : PlaceNearPoint(point, size, client);
}

CAnnotActionPane* CAnnotPanes::ActionPane(IAnnotHandler* owner) const
{
    const auto found = m_actionPanes.find(owner);
    return found == m_actionPanes.end() ? nullptr : found->second.data();
}

void CAnnotPanes::ShowActionPane(IAnnotHandler* owner, IAnnotOperation* operation, IPage* page, IPD_Annot* annot,
                                 const QPoint& point)
{
    CloseActionPane(owner);
    COrvEdt_PDFView* view = ViewOf(page);
    if (!view || !annot)
        return;
    auto* pane = new CAnnotActionPane(m_services, view->viewport());
    pane->SetAnnot(page, annot);
    pane->SetOperation(operation);
    pane->SetNoteOpener([this](IPage* notePage, IPD_Annot* noteAnnot) { ShowPopupNote(notePage, noteAnnot, 1); });
    m_actionPanes[owner] = pane;
    const QRect client = view->viewport()->rect();
    const int kind = annot->GetSubtype();
    const bool markup = kind >= PD_ANNOT_HIGHLIGHT && kind <= PD_ANNOT_CARET;
    pane->move(markup ? PlaceBesideAnnot(AnnotHelpers::DeviceRectOf(page, annot), point, pane->size(), client)
                      : PlaceNearPoint(point, pane->size(), client));
    pane->show();
}

void CAnnotPanes::HideActionPane(IAnnotHandler* owner)
{
    if (CAnnotActionPane* pane = ActionPane(owner))
        pane->hide();
}

void CAnnotPanes::CloseActionPane(IAnnotHandler* owner)
{
    const auto found = m_actionPanes.find(owner);
    if (found == m_actionPanes.end())
        return;
    if (CAnnotActionPane* pane = found->second.data()) {
        pane->hide();
        // It may be closing from inside one of its own handlers.
        pane->deleteLater();
    }
    m_actionPanes.erase(found);
}

// ---------------------------------------------------------------- the tools' panes

CAnnotPropertyPane* CAnnotPanes::ToolPane(ITool* tool) const
{
    const auto found = m_toolPanes.find(tool);
    return found == m_toolPanes.end() ? nullptr : found->second.pane.data();
}

void CAnnotPanes::ShowToolPane(ITool* tool, int kind, unsigned commandId)
{
    IHost* host = m_services.host;
    const int paneKind = ToolPaneKindOf(kind);
    if (!host || !tool || !paneKind)
        return;
    ToolPaneEntry& entry = m_toolPanes[tool];
    if (!entry.pane) {
        IDocument* document = host->GetActiveDocument();
        IPage* current = document ? document->GetCurrentPage(nullptr) : nullptr;
        COrvEdt_PDFView* view = ViewOf(current);
        if (!view) {
            m_toolPanes.erase(tool);
            return;
        }
        // A window of its own over the main window, shown under the tool's button.
        QWidget* mainWindow = view->window();
        const auto mode = CAnnotPropertyPane::Mode::Tool;
        if (paneKind == 1)
            entry.pane = new CAnnotColorPane(m_services, kind, mode, mainWindow);
        else if (paneKind == 2)
            entry.pane = new CAnnotLinePane(m_services, kind, mode, mainWindow);
        else
            entry.pane = new CAnnotShapePane(m_services, kind, mode, mainWindow);
        entry.pane->SetTool(tool, commandId, view);
    }
    entry.command = commandId;
    host->SetCommandPopup(commandId, entry.pane);
}

void CAnnotPanes::HideToolPane(ITool* tool)
{
    if (CAnnotPropertyPane* pane = ToolPane(tool))
        pane->hide();
}

void CAnnotPanes::CloseToolPane(ITool* tool)
{
    const auto found = m_toolPanes.find(tool);
    if (found == m_toolPanes.end())
        return;
    if (CAnnotPropertyPane* pane = found->second.pane.data()) {
        if (m_services.host)
            m_services.host->SetCommandPopup(found->second.command, nullptr);
        pane->hide();
        pane->deleteLater();
    }
    m_toolPanes.erase(found);
}
