#pragma once
// The handler of polyline annotations (kind 8, operation "Annot_Polyline"): an open outline.
#include "annotations/handlers/AnnotVertexHandler.h"

class CAnnotPolylineHandler : public CAnnotVertexHandler {
public:
    explicit CAnnotPolylineHandler(const CAnnotServices& services);
    void ClosePane() override { HidePane(); }
};
