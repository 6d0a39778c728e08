#include "annotations/tools/RectangleTool.h"

#include "contracts/CommandIds.h"
#include "engine/IPD_Annot.h"

CRectangleTool::CRectangleTool(const CAnnotServices& services)
    : CBoxShapeTool(services, "Rectangle", PD_ANNOT_SQUARE, cmd::kToolRectangle, "Annot_Rect",
                    Recipe{.interiorColour = true, .creationDate = false})
{
}
