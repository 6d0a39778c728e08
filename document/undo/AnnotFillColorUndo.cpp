/*
 * Sends a stored colour to the interior of closed shapes, or to the main colour of notes and
 * markups. Both range tests rely on the numeric order of the PD_ANNOT values.
 */
#include "document/undo/AnnotFillColorUndo.h"

#include "engine/IPD_Annot.h"

void CAnnotFillColorUndo::Apply(int color)
{
    const bool closedShape = m_annotType >= PD_ANNOT_SQUARE && m_annotType <= PD_ANNOT_POLYGON;
    // A note's colour is its fill colour too.
    const bool markup =
        m_annotType == PD_ANNOT_TEXT || (m_annotType >= PD_ANNOT_HIGHLIGHT && m_annotType <= PD_ANNOT_CARET);
    if (!closedShape && !markup)
        return;
    WithAnnot(
        [&](IPD_Annot* annot) {
            if (closedShape)
                annot->SetInteriorColor(color);
            else
                annot->SetColor(color);
            annot->UpdateAppearance();
            return true;
        },
        false);
}
