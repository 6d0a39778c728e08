#pragma once
// The handler of note annotations (kind 1, operation "Annot_StickNote"): the icon that carries a
// popup note. A selected note shows a plain outline; dragging it moves it (with an undo step);
// its colour is its fill colour.
#include <vector>

#include "annotations/handlers/AnnotHandlerBase.h"

class CAnnotStickNoteHandler : public CAnnotHandlerBase {
public:
    explicit CAnnotStickNoteHandler(const CAnnotServices& services);

    int DeleteAnnot(IPage* page, IPD_Annot* annot) override;
    int HitTestHandle(IPage* page, IPD_Annot* annot, const QPoint& point, int* grip) override;
    // Always 0: a note is found under the pointer by the engine's own hit test.
    int HitTest(IPage*, IPD_Annot*, const QPoint&) override { return 0; }
    int Draw(IPD_Annot* annot, IPage* page, QPainter* painter) override;
    int OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    void SetCursorFor(IPage* page, IPD_Annot* annot, int grip, const QPoint& start, const QPoint& previous,
                      const QPoint& current, int firstMove) override;
    int ApplyDrag(IPage* page, IPD_Annot* annot, int grip, const QPoint& start, const QPoint& end) override;
    int InvalidateDrag(IPage* page, IPD_Annot* annot, int grip, const QPoint& start, const QPoint& current) override;
    void ClosePane() override { HidePane(); }

private:
    struct Outline {
        IPD_Annot* annot;
        QRect box;
    };
    std::vector<Outline> m_outlines;
};
