#include "annotations/tools/NoteTool.h"

#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotSettings.h"
#include "annotations/IAnnotPaneHooks.h"
#include "services/PdfDate.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"

namespace {

// A new note is a little translucent.
constexpr float kNoteOpacity = 0.8f;
// Pixels repainted around a new note.
constexpr int kRepaintMargin = 8;

}  // namespace

CNoteTool::CNoteTool(const CAnnotServices& services)
    : CAnnotToolBase(services, "Note", PD_ANNOT_TEXT, cmd::kToolNote, AnnotCursor::kArrow)
{
}

void CNoteTool::Deactivate(ITool* /*next*/)
{
    m_pressed = false;
    ClearActiveSelection();
    if (m_services.panes)
        m_services.panes->HideToolPane(this);
}

int CNoteTool::OnLButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* /*point*/)
{
    if (!page || !page->GetDocument())
        return 0;
    m_pressed = true;
    return 1;
}

int CNoteTool::OnLButtonDblClk(IPage* /*page*/, unsigned /*keyFlags*/, QPoint* /*point*/)
{
    if (m_services.panes)
        m_services.panes->HideToolPane(this);
    return 1;
}

int CNoteTool::OnLButtonUp(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
    IPD_Annot* note = (list && point) ? list->CreateAnnot(PD_ANNOT_TEXT) : nullptr;
    if (note) {
        note->SetBorderWidth(1);
        note->SetBorderStyle(PD_BORDER_SOLID);
        const int colour = KindColour(true);
        note->SetColor(colour);
        note->SetInteriorColor(colour);
        CAnnotSetting fallback;
        const CAnnotSetting* defaults = m_services.settings ? m_services.settings->GetAt(m_kind) : &fallback;
        note->SetAuthor(defaults->author.toUtf8().constData());
        note->SetOpacity(kNoteOpacity);
        PointF at;
        page->DeviceToPagePoint(*point, &at);
        // The note's icon is "Comment"; its unique name is a new one, as every annotation's.
        note->SetIconName("Comment");
        note->SetName(AnnotHelpers::MakeUuidString().constData());
        const PointF corners[2] = {{at.x, at.y - kSide}, {at.x + kSide, at.y}};
        note->SetPoints(corners, 2, 0);
        const QByteArray date = MakePdfDateString();
        note->SetDate(date.constData(), 0);
        note->SetDate(date.constData(), 1);
        const QRect box = AnnotHelpers::Grown(AnnotHelpers::DeviceRectOf(page, note), kRepaintMargin);
        if (IPageView* view = page->GetView())
            view->InvalidateRect(box.x(), box.y(), AnnotHelpers::RightEdge(box), AnnotHelpers::BottomEdge(box));
        // The popup, the undo record and the view's notices; making a note changes the file,
        // so the document is marked modified as for every other new annotation.
        CommitAnnot(page, note);
        if (m_services.panes)
            m_services.panes->ShowPopupNote(page, note, 1);
    }
    m_pressed = false;
    SelectAndReturn(page, note, "Annot_StickNote", true);
    return 1;
}
