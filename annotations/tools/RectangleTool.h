#pragma once
// "Rectangle": draws rectangle annotations (kind 5), filled with the kind's fill colour when the
// user chose one.
#include "annotations/tools/BoxShapeTool.h"

class CRectangleTool : public CBoxShapeTool {
public:
    explicit CRectangleTool(const CAnnotServices& services);
};
