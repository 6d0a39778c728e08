#pragma once
// The handler of ink annotations (kind 9, operation "Annot_Ink"): a box with eight handles like
// the ellipse's. A resize fits every stroke into the new box, with an undo step that puts the
// strokes back exactly. A press on an ink annotation that was not selected only selects it; a
// press on a selected one arms the drag.
#include "annotations/handlers/AnnotBoxHandler.h"

class CAnnotInkHandler : public CAnnotBoxHandler {
public:
    explicit CAnnotInkHandler(const CAnnotServices& services);

    // Within the box (and, while selected, its handles or 6 pixels round it).
    int HitTest(IPage* page, IPD_Annot* annot, const QPoint& point) override;

    // Pixels round a selected ink's box that still hit it.
    static constexpr int kSelectedMargin = 6;

protected:
    FocusRule PressFocusRule() const override { return FocusRule::WhenSelected; }
    void Resize(IPage* page, IPD_Annot* annot, const QRect& box) override;
};
