#pragma once
// "Polyline": draws open polyline annotations (kind 8).
#include "annotations/tools/VertexShapeTool.h"

class CPolylineTool : public CVertexShapeTool {
public:
    explicit CPolylineTool(const CAnnotServices& services);
};
