#pragma once
// The "Polygon" and "Polyline" tools: every press adds a vertex, the shape stretches from the
// last vertex to the pointer, and a double click finishes it.
#include <vector>

#include "annotations/tools/AnnotToolBase.h"

class CVertexShapeTool : public CAnnotToolBase {
public:
    CVertexShapeTool(const CAnnotServices& services, const char* name, int kind, unsigned paneCommand,
                     const char* handlerName, const Recipe& recipe);

    // Leaving the tool in the middle of a shape drops the half-made shape.
    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) override;

    const std::vector<QPoint>& Vertices() const { return m_vertices; }

private:
    void SetVertices(IPage* page, IPD_Annot* annot, const std::vector<QPoint>& vertices) const;

    const char* m_handlerName;
    Recipe m_recipe;
    std::vector<QPoint> m_vertices;
};
