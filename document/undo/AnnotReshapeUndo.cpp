/*
 * Hands stored points to the live annotation; an empty list leaves its shape alone but still
 * refreshes.
 */
#include "document/undo/AnnotReshapeUndo.h"

#include "engine/IPD_Annot.h"

void CAnnotReshapeUndo::Apply(const std::vector<PointF>& points)
{
    WithAnnot(
        [&](IPD_Annot* annot) {
            if (!points.empty())
                annot->SetPoints(points.data(), int(points.size()), 0);
            return true;
        },
        true);
}
