#include "annotations/tools/EllipseTool.h"

#include "contracts/CommandIds.h"
#include "engine/IPD_Annot.h"

CEllipseTool::CEllipseTool(const CAnnotServices& services)
    : CBoxShapeTool(services, "Ellipse", PD_ANNOT_CIRCLE, cmd::kToolEllipse, "Annot_Ellipse",
                    Recipe{.interiorColour = true, .creationDate = true})
{
}
