#pragma once
// "Note": a click places a note (kind 1) whose 20 × 20 icon hangs below and to the right of the
// point, opens its popup note for typing, and selects it.
#include "annotations/tools/AnnotToolBase.h"

class CNoteTool : public CAnnotToolBase {
public:
    explicit CNoteTool(const CAnnotServices& services);

    // The note's side in page units.
    static constexpr float kSide = 20.0f;

    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseMove(IPage*, unsigned, QPoint*) override { return 1; }
    // The annotation's menu over an annotation; elsewhere no menu at all.
    int OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override
    {
        CAnnotToolBase::OnRButtonDown(page, keyFlags, point);
        return 1;
    }
    int OnRButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override
    {
        CAnnotToolBase::OnRButtonUp(page, keyFlags, point);
        return 1;
    }
    int OnMouseWheel(IPage*, unsigned, short, QPoint*) override { return 1; }
    int DrawOverlay(IPage*, QPainter*) override { return 1; }
    int OnKeyDown(unsigned, unsigned) override { return 1; }
    int OnKeyUp(unsigned, unsigned) override { return 1; }
    int OnChar(unsigned, unsigned) override { return 1; }
    int IsCapturing() override { return m_pressed ? 1 : 0; }
};
