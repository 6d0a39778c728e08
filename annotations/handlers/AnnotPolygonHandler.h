#pragma once
// The handler of polygon annotations (kind 7, operation "Annot_Polygon"): a closed outline.
#include "annotations/handlers/AnnotVertexHandler.h"

class CAnnotPolygonHandler : public CAnnotVertexHandler {
public:
    explicit CAnnotPolygonHandler(const CAnnotServices& services);
    // Keys need a current page.
    int OnKeyDown(IDocument* document, IDocItem* item, unsigned key, unsigned flags) override;
};
