#pragma once
// "Eraser": while the left button is held, cuts out of every ink annotation under the pointer
// what a 20 × 20 pixel square around it passes over. Other kinds are left alone.
#include <QRect>

#include "annotations/tools/AnnotToolBase.h"

class CEraserTool : public CAnnotToolBase {
public:
    explicit CEraserTool(const CAnnotServices& services);

    // Half the side of the erasing square (pixels).
    static constexpr int kHalfSide = 10;

    int Activate(int flag) override;
    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) override;
    // The square is shown by the cursor alone.
    int DrawOverlay(IPage*, QPainter*) override { return 1; }
    int IsCapturing() override { return 1; }
};
