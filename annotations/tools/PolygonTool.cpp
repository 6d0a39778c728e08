#include "annotations/tools/PolygonTool.h"

#include "contracts/CommandIds.h"
#include "engine/IPD_Annot.h"

CPolygonTool::CPolygonTool(const CAnnotServices& services)
    : CVertexShapeTool(services, "Polygon", PD_ANNOT_POLYGON, cmd::kToolPolygon, "Annot_Polygon",
                       Recipe{.interiorColour = true, .creationDate = true})
{
}
