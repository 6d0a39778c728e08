/*
 * Adapts the box handler to ink: a selected ink is hit slightly outside its box too, and a resize
 * lets the engine fit the strokes and records them for undo.
 */
#include "annotations/handlers/AnnotInkHandler.h"

#include "annotations/AnnotChange.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotStrokesUndo.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/handlers/AnnotGrips.h"
#include "contracts/IPage.h"
#include "engine/IPD_Annot.h"

CAnnotInkHandler::CAnnotInkHandler(const CAnnotServices& services)
    : CAnnotBoxHandler(services, PD_ANNOT_INK, "Annot_Ink")
{
    m_tellsFillKindColor = true;
}

int CAnnotInkHandler::HitTest(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    if (!page || !annot)
        return 0;
    const QRect box = AnnotHelpers::DeviceRectOf(page, annot);
    if (page->IsObjectSelected(annot))
        return (AnnotGrips::HandleAt(box, point) || AnnotHelpers::Grown(box, kSelectedMargin).contains(point)) ? 1 : 0;
    return box.contains(point) ? 1 : 0;
}

void CAnnotInkHandler::Resize(IPage* page, IPD_Annot* annot, const QRect& box)
{
    FloatRect area;
    page->DeviceToPageRect(box, &area);
    // Copied before the resize, which changes the strokes in place; undo puts back these exact
    // points instead of scaling backwards.
    const CAnnotStrokesUndo::Strokes before = CAnnotStrokesUndo::StrokesOf(annot);
    {
        CAnnotChange change(page, annot);
        // Page y runs upward while view y runs downward, so the converted rectangle can have its
        // edges swapped.
        annot->Resize(AnnotHelpers::NormalizedRect(area));
    }
    // Like every other shape, a resized ink can be taken back.
    if (CAnnotStrokesUndo* record = AnnotUndo::Make<CAnnotStrokesUndo>(page, annot)) {
        record->SetStrokes(before, CAnnotStrokesUndo::StrokesOf(annot));
        AnnotUndo::Add(page, record);
    }
    MarkModified(page);
}
