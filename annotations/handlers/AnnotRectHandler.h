#pragma once
// The handler of rectangle (square) annotations (kind 5, operation "Annot_Rect").
#include "annotations/handlers/AnnotBoxHandler.h"

class CAnnotRectHandler : public CAnnotBoxHandler {
public:
    explicit CAnnotRectHandler(const CAnnotServices& services);
};
