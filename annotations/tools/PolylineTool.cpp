#include "annotations/tools/PolylineTool.h"

#include "contracts/CommandIds.h"
#include "engine/IPD_Annot.h"

CPolylineTool::CPolylineTool(const CAnnotServices& services)
    : CVertexShapeTool(services, "Polyline", PD_ANNOT_POLYLINE, cmd::kToolPolyline, "Annot_Polyline",
                       Recipe{.interiorColour = false, .creationDate = false})
{
}
