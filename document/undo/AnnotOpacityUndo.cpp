/*
 * Applies one of two stored opacities to the live annotation and rebuilds its appearance.
 */
#include "document/undo/AnnotOpacityUndo.h"

#include "engine/IPD_Annot.h"

void CAnnotOpacityUndo::Apply(float opacity)
{
    WithAnnot(
        [&](IPD_Annot* annot) {
            annot->SetOpacity(opacity);
            annot->UpdateAppearance();
            return true;
        },
        false);
}
