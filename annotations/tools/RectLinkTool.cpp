#include "annotations/tools/RectLinkTool.h"

#include <QPainter>

#include <algorithm>
#include <memory>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotSettings.h"
#include "annotations/links/LinkSettings.h"
#include "app/prompts/LinkPromptStyle.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "services/PdfDate.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/tools/SetDestinationDlg.h"
#include "document/tools/SelectTextTool.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/ViewInputFlags.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"

using AnnotHelpers::BottomEdge;
using AnnotHelpers::RightEdge;

namespace {

// The band: cyan at alpha 120 inside, a 2-pixel blue border at alpha 90.
const QColor kBandFill(0x00, 0xFF, 0xFF, 0x78);
const QColor kBandBorder(0x00, 0x00, 0xFF, 0x5A);
constexpr int kBandBorderWidth = 2;

}  // namespace

CRectLinkTool::CRectLinkTool(const CAnnotServices& services)
    : CAnnotToolBase(services, "RectLink", PD_ANNOT_LINK, 0, AnnotCursor::kCross)
{
}

CRectLinkTool::~CRectLinkTool()
{
    delete m_prompt.data();
}

void CRectLinkTool::Terminate()
{
    delete m_prompt.data();
    CAnnotToolBase::Terminate();
}

int CRectLinkTool::Activate(int /*flag*/)
{
    ClearActiveSelection();
    return 1;
}

void CRectLinkTool::Deactivate(ITool* /*next*/)
{
    m_band = QRect();
    ResetPress();
    m_pressPage = nullptr;
    ClearActiveSelection();
}

int CRectLinkTool::OnLButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    if (!page || !page->GetDocument() || !point)
        return 0;
    m_capturing = true;
    m_pressed = true;
    m_pressPage = page;
    m_pressPoint = m_currentPoint = *point;
    SetCursor(page);
    return 1;
}

void CRectLinkTool::RepaintBand(IPage* page, const QRect& previous)
{
    IPageView* view = page ? page->GetView() : nullptr;
    if (!view)
        return;
    const QRect dirty = previous.united(m_band).adjusted(-kBandBorderWidth - 1, -kBandBorderWidth - 1,
                                                         kBandBorderWidth + 1, kBandBorderWidth + 1);
    view->InvalidateRect(dirty.x(), dirty.y(), RightEdge(dirty), BottomEdge(dirty));
}

int CRectLinkTool::OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point)
{
    SetCursor(page);
    if (!m_pressPage || page != m_pressPage || !point)
        return 0;
    if (!m_pressed)
        return 1;
    const QRect previous = m_band;
    if (AnnotHelpers::IsClick(*point, m_pressPoint)) {
        // Back at the start: no band any more.
        m_band = QRect();
    } else {
        m_currentPoint = *point;
        if (keyFlags & ViewInput::kShift)
            m_currentPoint = AnnotHelpers::SnapTo45Degrees(m_pressPoint, m_currentPoint);
        m_band = AnnotHelpers::RectFromEdges(
            std::min(m_pressPoint.x(), m_currentPoint.x()), std::min(m_pressPoint.y(), m_currentPoint.y()),
            std::max(m_pressPoint.x(), m_currentPoint.x()), std::max(m_pressPoint.y(), m_currentPoint.y()));
    }
    if (m_band != previous)
        RepaintBand(page, previous);
    return 1;
}

int CRectLinkTool::DrawOverlay(IPage* /*page*/, QPainter* painter)
{
    if (m_band.isEmpty())
        return 1;
    painter->save();
    painter->setPen(QPen(kBandBorder, kBandBorderWidth));
    painter->setBrush(kBandFill);
    painter->drawRect(m_band);
    painter->restore();
    return 1;
}

IPD_Annot* CRectLinkTool::CreateLink(IPage* page, const QPoint& corner1, const QPoint& corner2)
{
    const QByteArray date = MakePdfDateString();
    IPD_AnnotList* list = EngineListOf(page);
    IPD_Annot* link = list ? list->CreateAnnot(PD_ANNOT_LINK) : nullptr;
    if (!link)
        return nullptr;
    CAnnotSetting fallback;
    const CAnnotSetting* defaults = m_services.settings ? m_services.settings->GetAt(PD_ANNOT_LINK) : &fallback;
    link->SetFlags(PD_ANNOT_FLAG_PRINT);
    link->SetAuthor(defaults->author.toUtf8().constData());
    link->SetSubject(defaults->subject.toUtf8().constData());
    link->SetName(AnnotHelpers::MakeUuidString().constData());
    link->SetDate(date.constData(), 0);
    link->SetDate(date.constData(), 1);
    PointF first, second;
    page->DeviceToPagePoint(corner1, &first);
    page->DeviceToPagePoint(corner2, &second);
    link->SetRect(AnnotHelpers::NormalizedRect(FloatRect{first.x, second.y, second.x, first.y}));
    return link;
}

bool CRectLinkTool::LinkFromDialog(IPage* target, const QPoint& corner1, const QPoint& corner2)
{
    COrvEdt_LinkSettingDlg dialog;
    IPageView* view = target->GetView();
    if (dialog.DoModal() != LinkPrompt::kOk)
        return false;
    IPD_Annot* link = CreateLink(target, corner1, corner2);
    if (!link)
        return false;
    LinkSettings::ApplyAppearance(dialog, link);
    CAnnotChange::Notify(target, link->GetRect());
    IDocument* document = target->GetDocument();
    if (dialog.m_action == COrvEdt_LinkSettingDlg::kGoToView) {
        // The link is kept only with a destination: the prompt records it when the user
        // confirms one, and removes it when the user cancels.
        delete m_prompt.data();
        if (auto* pageView = CPageViewFacade::ViewOf(view)) {
            m_prompt = new CSetDestinationDlg(pageView);
            m_prompt->SetLink(link, target, 0);
            const int linkHandle = link->GetHandle();
            IPD_Page* enginePage = target->GetEnginePage();
            const int pageHandle = enginePage ? enginePage->GetHandle() : 0;
            auto recorded = std::make_shared<bool>(false);
            m_prompt->SetOnLinkConfirmed([pageView, pageHandle, linkHandle, recorded] {
                // Pages may have been rebuilt while the prompt was open: found again by handle.
                IPage* page = pageView->FindPageById(pageHandle);
                IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
                IPD_Annot* made = list ? list->GetAnnotByHandle(linkHandle) : nullptr;
                if (!made)
                    return;
                if (!*recorded)
                    RecordAdd(page, made, nullptr);
                *recorded = true;
                if (IDocument* owner = page->GetDocument())
                    owner->SetModified(1);
            });
            m_prompt->Open();
        }
    } else {
        LinkSettings::ApplyAction(dialog, link);
        RecordAdd(target, link, nullptr);
        if (document)
            document->SetModified(1);
    }
    return true;
}

int CRectLinkTool::OnLButtonUp(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    if (!m_pressPage || !m_pressed || !point || AnnotHelpers::IsClick(*point, m_pressPoint) || m_band.isEmpty()) {
        const QRect previous = m_band;
        m_band = QRect();
        RepaintBand(m_pressPage, previous);
        ResetPress();
        return 0;
    }
    if (page != m_pressPage)
        return 0;
    SetCursor(page);
    IPage* target = m_pressPage;
    IPageView* view = target->GetView();
    const bool made = LinkFromDialog(target, m_pressPoint, m_currentPoint);
    m_band = QRect();
    ResetPress();
    if (view)
        view->Invalidate();
    if (!made)
        return 0;
    if (IDocument* document = target->GetDocument())
        document->ClearSelection();
    if (m_services.host)
        m_services.host->SetCurrentTool("Hand", 1);
    return 1;
}

int CRectLinkTool::ExecSelectionCommand(IPage* page, unsigned commandId)
{
    // The selected text's box is the link's rectangle, as a dragged band would be.
    if (commandId != cmd::kSelectionLink || !page || !page->GetDocument())
        return 0;
    const QRect box = CSelectTextTool::SelectionBox(page);
    if (box.isEmpty())
        return 0;
    const bool made = LinkFromDialog(page, box.topLeft(), QPoint(RightEdge(box), BottomEdge(box)));
    if (IPageView* view = page->GetView())
        view->Invalidate();
    return made ? 1 : 0;
}

CSetDestinationDlg* CRectLinkTool::DestinationPrompt() const
{
    return m_prompt.data();
}
