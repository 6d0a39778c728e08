#pragma once
// The handler of ellipse annotations (kind 6, operation "Annot_Ellipse").
#include "annotations/handlers/AnnotBoxHandler.h"

class CAnnotEllipseHandler : public CAnnotBoxHandler {
public:
    explicit CAnnotEllipseHandler(const CAnnotServices& services);
};
