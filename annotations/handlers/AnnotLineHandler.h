#pragma once
// The handler of line annotations (kind 4, operation "Annot_Line"): a selected line shows the
// segment between its two end points with a handle on each; dragging the line moves it, dragging
// an end point moves that point only, each with an undo step.
#include <vector>

#include "annotations/handlers/AnnotHandlerBase.h"

class CAnnotLineHandler : public CAnnotHandlerBase {
public:
    explicit CAnnotLineHandler(const CAnnotServices& services);

    // Grip codes of the two end points.
    static constexpr int kStartGrip = 2;
    static constexpr int kEndGrip = 8;

    int HitTestHandle(IPage* page, IPD_Annot* annot, const QPoint& point, int* grip) override;
    int HitTest(IPage* page, IPD_Annot* annot, const QPoint& point) override;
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

protected:
    // The two end points in view pixels; false when the line has not exactly two.
    bool EndPoints(IPage* page, IPD_Annot* annot, QPoint* first, QPoint* second) const;
    int LineCursor(IPage* page, IPD_Annot* annot, const QPoint& point) const;
    // Whether the engine counts the view point as on the annotation.
    static bool OnAnnot(IPage* page, IPD_Annot* annot, const QPoint& point);

    struct Outline {
        IPD_Annot* annot;
        QPoint first;
        QPoint second;
    };
    std::vector<Outline> m_outlines;
};
