#pragma once
// "Line": draws line annotations (kind 4) from the press to the release; with Shift the line
// snaps to the nearest multiple of 45°.
#include "annotations/tools/AnnotToolBase.h"

class CLineTool : public CAnnotToolBase {
public:
    explicit CLineTool(const CAnnotServices& services);

    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseWheel(IPage* page, unsigned keyFlags, short delta, QPoint* point) override;
    void DismissPopups(int /*value*/) override { HideFloatingPane(); }

private:
    void SetEnds(IPage* page, IPD_Annot* annot) const;
};
