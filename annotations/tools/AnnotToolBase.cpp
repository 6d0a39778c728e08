#include "annotations/tools/AnnotToolBase.h"

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotSettings.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/IAnnotPaneHooks.h"
#include "services/PdfDate.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/undo/AnnotAddUndo.h"
#include "document/items/AnnotDocItem.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"

CAnnotToolBase::CAnnotToolBase(const CAnnotServices& services, const char* name, int kind, unsigned paneCommand,
                               int cursor)
    : m_services(services), m_name(name), m_kind(kind), m_paneCommand(paneCommand), m_cursor(cursor)
{
}

void CAnnotToolBase::Terminate()
{
    if (m_services.panes)
        m_services.panes->CloseToolPane(this);
}

void CAnnotToolBase::ClearActiveSelection()
{
    IDocument* document = m_services.host ? m_services.host->GetActiveDocument() : nullptr;
    if (!document)
        return;
    const int count = document->GetSelectionCount();
    document->ClearSelection();
    IPage* current = document->GetCurrentPage(nullptr);
    if (count && current)
        if (IPageView* view = current->GetView())
            view->Invalidate();
}

int CAnnotToolBase::Activate(int flag)
{
    m_keepTool = flag;
    ClearActiveSelection();
    if (m_services.panes && m_paneCommand)
        m_services.panes->ShowToolPane(this, m_kind, m_paneCommand);
    return 1;
}

void CAnnotToolBase::Deactivate(ITool* /*next*/)
{
    // An annotation still being made when the tool goes would stay without its popup, undo
    // record or selection, and the tool would keep pointing at it: it goes with the press.
    DropAnnotInProgress();
    ResetPress();
    m_pressPage = nullptr;
    ClearActiveSelection();
    // The pane of a tool that is no longer current goes out of sight.
    if (m_services.panes)
        m_services.panes->HideToolPane(this);
}

IPD_AnnotList* CAnnotToolBase::EngineListOf(IPage* page)
{
    IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
    return enginePage ? enginePage->GetAnnotList() : nullptr;
}

int CAnnotToolBase::KindColour(bool fill) const
{
    const int chosen = m_services.host ? m_services.host->GetKindColor(m_kind) : -1;
    if (chosen != -1)
        return chosen;
    const CAnnotSetting* defaults = m_services.settings ? m_services.settings->GetAt(m_kind) : nullptr;
    if (!defaults)
        return 0x0000FF;
    return fill ? defaults->fillColor : defaults->borderColor;
}

IPD_Annot* CAnnotToolBase::NewAnnot(IPD_AnnotList* list, const Recipe& recipe)
{
    const QByteArray date = MakePdfDateString();
    IPD_Annot* annot = list ? list->CreateAnnot(m_kind) : nullptr;
    if (!annot)
        return nullptr;
    annot->SetFlags(PD_ANNOT_FLAG_PRINT);
    CAnnotSetting fallback;
    const CAnnotSetting* defaults = m_services.settings ? m_services.settings->GetAt(m_kind) : &fallback;
    annot->SetColor(KindColour(false));
    if (recipe.interiorColour && defaults->fillColor != -1)
        annot->SetInteriorColor(defaults->fillColor);
    annot->SetBorderWidth(defaults->borderWidth);
    annot->SetBorderStyle(defaults->borderEffect);
    annot->SetOpacity(defaults->opacity);
    annot->SetAuthor(defaults->author.toUtf8().constData());
    annot->SetSubject(defaults->subject.toUtf8().constData());
    annot->SetName(AnnotHelpers::MakeUuidString().constData());
    annot->SetDate(date.constData(), 0);
    if (recipe.creationDate)
        annot->SetDate(date.constData(), 1);
    return annot;
}

void CAnnotToolBase::RecordAdd(IPage* page, IPD_Annot* annot, IPD_Annot* popup)
{
    AnnotUndo::Add(page, AnnotUndo::Make<CAnnotAddUndo>(page, annot, popup));
}

IPD_Annot* CAnnotToolBase::CommitAnnot(IPage* page, IPD_Annot* annot)
{
    if (IDocument* document = page ? page->GetDocument() : nullptr)
        document->SetModified(1);
    IPD_Annot* popup = AnnotHelpers::CreatePopupAnnot(annot, page);
    RecordAdd(page, annot, popup);
    if (IPageView* view = page ? page->GetView() : nullptr)
        view->NotifyAnnotAdded(page, annot);
    CAnnotChange::Notify(page, annot->GetRect());
    return popup;
}

int CAnnotToolBase::OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point)
{
    return ForwardRightButton(&IObjectHandler::OnRButtonDown, page, keyFlags, point);
}

int CAnnotToolBase::OnRButtonUp(IPage* page, unsigned keyFlags, QPoint* point)
{
    return ForwardRightButton(&IObjectHandler::OnRButtonUp, page, keyFlags, point);
}

int CAnnotToolBase::ForwardRightButton(int (IObjectHandler::*event)(IPage*, IDocItem*, unsigned, QPoint*), IPage* page,
                                       unsigned keyFlags, QPoint* point)
{
    // The drawing tools have no object handler of their own (a press over an annotation draws),
    // so the page view hands them the right button too; the shape in progress is left alone.
    if (!page || !point || m_annot || m_pressed || !m_services.host)
        return 0;
    IObjectHandler* annots = m_services.host->FindObjectHandler(QStringLiteral("Base"));
    IDocItem* item = annots ? annots->HitTest(page, *point) : nullptr;
    return item ? (annots->*event)(page, item, keyFlags, point) : 0;
}

void CAnnotToolBase::ResetPress()
{
    m_pressPoint = QPoint(-1, -1);
    m_pressed = false;
    m_capturing = false;
    m_annot = nullptr;
}

void CAnnotToolBase::SelectAndReturn(IPage* page, IPD_Annot* annot, const char* handlerName, bool mayReturn)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (document)
        document->ClearSelection();
    CAnnotDocItem item(annot, page);
    item.SetHandlerName(QString::fromLatin1(handlerName));
    ResetPress();
    // Going back to "Hand" runs this tool's deactivation, which clears the selection: the new
    // annotation is selected after it, so that it stays selected under "Hand".
    if (mayReturn && !m_keepTool && m_services.host)
        m_services.host->SetCurrentTool("Hand", 1);
    if (document && item.GetObject())
        document->AddSelection(&item);
    if (IPageView* view = page ? page->GetView() : nullptr)
        view->Invalidate();
}

void CAnnotToolBase::DropAnnotInProgress()
{
    if (!m_annot)
        return;
    if (IPD_AnnotList* list = EngineListOf(m_pressPage)) {
        const FloatRect area = m_annot->GetRect();
        list->RemoveAnnot(m_annot);
        CAnnotChange::Notify(m_pressPage, area);
    }
    m_annot = nullptr;
}

int CAnnotToolBase::OpenPopupNoteUnder(IPage* page, const QPoint& point)
{
    IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
    if (!list)
        return 0;
    PointF at;
    page->DeviceToPagePoint(point, &at);
    for (int i = list->Count() - 1; i >= 0; --i) {
        IPD_Annot* annot = list->GetAnnot(i);
        const FloatRect r = annot ? annot->GetRect() : FloatRect{};
        if (annot && at.x >= r.left && at.x <= r.right && at.y >= r.bottom && at.y <= r.top) {
            if (m_services.panes)
                m_services.panes->ShowPopupNote(page, annot, 1);
            return 1;
        }
    }
    return 0;
}

int CAnnotToolBase::OnLButtonDblClk(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    return point ? OpenPopupNoteUnder(page, *point) : 0;
}

void CAnnotToolBase::SetCursor(IPage* page) const
{
    AnnotCursor::Set(page, m_cursor);
}

bool CAnnotToolBase::ShowPaneForSelectedAt(IPage* page, const QPoint& point)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document)
        return false;
    PointF at;
    page->DeviceToPagePoint(point, &at);
    for (int i = 0; i < document->GetSelectionCount(); ++i) {
        IDocItem* item = document->GetSelection(i);
        if (!item || item->GetTypeName() != QLatin1String("Annot") || item->GetId() != m_kind)
            continue;
        auto* annot = static_cast<IPD_Annot*>(item->GetObject());
        if (annot && annot->HitTest(at.x, at.y)) {
            if (m_services.panes)
                m_services.panes->ShowActionPane(nullptr, nullptr, page, annot, point);
            return true;
        }
    }
    return false;
}

void CAnnotToolBase::HideFloatingPane()
{
    if (m_services.panes)
        m_services.panes->HideActionPane(nullptr);
}
