/*
 * Sets a stored border width on the live annotation, then rebuilds its appearance; kinds outside
 * line to ink return early.
 */
#include "document/undo/AnnotBorderWidthUndo.h"

#include "engine/IPD_Annot.h"

void CAnnotBorderWidthUndo::Apply(int width)
{
    if (m_annotType < PD_ANNOT_LINE || m_annotType > PD_ANNOT_INK)
        return;
    WithAnnot(
        [&](IPD_Annot* annot) {
            annot->SetBorderWidth(width);
            annot->UpdateAppearance();
            return true;
        },
        false);
}
