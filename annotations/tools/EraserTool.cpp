#include "annotations/tools/EraserTool.h"

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotUndoSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/IUndoManager.h"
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
    RecordCuts();
    m_pressed = false;
    ClearActiveSelection();
}

int CEraserTool::OnLButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* /*point*/)
{
    RecordCuts();
    if (!page || !page->GetDocument())
        return 0;
    m_pressed = true;
    return 1;
}

int CEraserTool::OnLButtonUp(IPage* /*page*/, unsigned /*keyFlags*/, QPoint* /*point*/)
{
    RecordCuts();
    m_pressed = false;
    return 1;
}

CEraserTool::~CEraserTool()
{
    for (Cut& cut : m_cuts)
        cut.record->Release();
}

CEraserTool::Cut* CEraserTool::CutOf(IPage* page, IPD_Annot* annot)
{
    const int handle = annot->GetHandle();
    IDocument* document = page->GetDocument();
    for (Cut& cut : m_cuts)
        if (cut.document == document && cut.annotHandle == handle)
            return &cut;
    auto* record = AnnotUndo::Make<CAnnotStrokesUndo>(page, annot);
    if (!record)
        return nullptr;
    m_cuts.push_back({record, document, handle, CAnnotStrokesUndo::StrokesOf(annot), {}});
    return &m_cuts.back();
}

void CEraserTool::RecordCuts()
{
    std::vector<Cut> cuts;
    cuts.swap(m_cuts);
    // The eraser works on the active document; cuts of a document no longer active (its tab
    // closed) have nowhere to go.
    IDocument* active = m_services.host ? m_services.host->GetActiveDocument() : nullptr;
    IUndoManager* undo =
        (active && !cuts.empty() && cuts.front().document == active) ? active->GetUndoManager() : nullptr;
    if (undo)
        // Several inks cut by one stroke of the eraser come back together.
        undo->BeginGroup(QStringLiteral("Erase"), 1);
    for (Cut& cut : cuts) {
        if (!undo || cut.document != active) {
            cut.record->Release();
            continue;
        }
        cut.record->SetStrokes(std::move(cut.before), std::move(cut.after));
        undo->Add(cut.record);
    }
    if (undo)
        undo->EndGroup();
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
        Cut* cut = CutOf(page, annot);
        {
            CAnnotChange change(page, annot);
            annot->EraseRect(square);
        }
        if (cut)
            cut->after = CAnnotStrokesUndo::StrokesOf(annot);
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
