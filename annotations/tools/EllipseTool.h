#pragma once
// "Ellipse": draws ellipse annotations (kind 6), filled like rectangles with the fill the user
// chose in the tool's pane (the pane offers one).
#include "annotations/tools/BoxShapeTool.h"

class CEllipseTool : public CBoxShapeTool {
public:
    explicit CEllipseTool(const CAnnotServices& services);
};
