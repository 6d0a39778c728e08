/*
 * Gives the live annotation a stored colour; kinds outside line to ink return before WithAnnot, so
 * nothing is redrawn.
 */
#include "document/undo/AnnotColorUndo.h"

#include "engine/IPD_Annot.h"

void CAnnotColorUndo::Apply(int color)
{
    if (m_annotType < PD_ANNOT_LINE || m_annotType > PD_ANNOT_INK)
        return;
    WithAnnot(
        [&](IPD_Annot* annot) {
            annot->SetColor(color);
            annot->UpdateAppearance();
            return true;
        },
        false);
}
