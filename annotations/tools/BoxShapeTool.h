#pragma once
// The "Ellipse" and "Rectangle" tools: the user drags a box (with Shift a square) and the shape
// follows the pointer from the first move of 4 pixels; the release commits it. The box stays on
// the page the press was on.
#include <QRect>

#include "annotations/tools/AnnotToolBase.h"

class CBoxShapeTool : public CAnnotToolBase {
public:
    CBoxShapeTool(const CAnnotServices& services, const char* name, int kind, unsigned paneCommand,
                  const char* handlerName, const Recipe& recipe);

    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseWheel(IPage* page, unsigned keyFlags, short delta, QPoint* point) override;
    void DismissPopups(int /*value*/) override { HideFloatingPane(); }

    // A second click within this time hides the floating window the first one showed (ms).
    static constexpr qint64 kToggleMs = 500;

private:
    // The shape's two corners from the view box.
    void SetGeometry(IPage* page, IPD_Annot* annot, const QRect& box);

    const char* m_handlerName;
    Recipe m_recipe;
    QRect m_dragRect;
    qint64 m_lastRelease = 0;
};
