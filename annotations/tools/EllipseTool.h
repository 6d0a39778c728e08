#pragma once
// "Ellipse": draws ellipse annotations (kind 6).
#include "annotations/tools/BoxShapeTool.h"

class CEllipseTool : public CBoxShapeTool {
public:
    explicit CEllipseTool(const CAnnotServices& services);
};
