#include "annotations/tools/EraserTool.h"

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"

CEraserTool::CEraserTool(const CAnnotServices& services)
    : CAnnotToolBase(services, "Eraser", PD_ANNOT_INK, 0, AnnotCursor::kEraser)
{
}

int CEraserTool::Activate(int /*flag*/)
{
    ClearActiveSelection();
    return 1;
}

void CEraserTool::Deactivate(ITool* /*next*/)
{
    m_pressed = false;
    ClearActiveSelection();
}

int CEraserTool::OnLButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* /*point*/)
{
    if (!page || !page->GetDocument())
        return 0;
    m_pressed = true;
    return 1;
}

int CEraserTool::OnLButtonUp(IPage* /*page*/, unsigned /*keyFlags*/, QPoint* /*point*/)
{
    m_pressed = false;
    return 1;
}

int CEraserTool::OnMouseMove(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    SetCursor(page);
    if (!m_pressed || !page || !point)
        return 1;
    IPD_AnnotList* list = page->GetAnnotList();
    if (!list || list->Count() == 0)
        return 1;
    FloatRect square;
    page->DeviceToPageRect(AnnotHelpers::RectFromEdges(point->x() - kHalfSide, point->y() - kHalfSide,
                                                       point->x() + kHalfSide, point->y() + kHalfSide),
                           &square);
    square = AnnotHelpers::NormalizedRect(square);
    bool erased = false;
    for (int i = 0; i < list->Count(); ++i) {
        IPD_Annot* annot = list->GetAnnot(i);
        if (!annot || annot->GetSubtype() != PD_ANNOT_INK || !annot->HitTestRect(square))
            continue;
        CAnnotChange change(page, annot);
        annot->EraseRect(square);
        erased = true;
    }
    if (erased) {
        if (IPageView* view = page->GetView())
            view->Invalidate();
        if (IDocument* document = page->GetDocument())
            document->SetModified(1);
    }
    return 1;
}
