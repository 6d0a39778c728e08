#pragma once
// "Polygon": draws closed polygon annotations (kind 7), filled with the kind's fill colour when
// it has one.
#include "annotations/tools/VertexShapeTool.h"

class CPolygonTool : public CVertexShapeTool {
public:
    explicit CPolygonTool(const CAnnotServices& services);
};
