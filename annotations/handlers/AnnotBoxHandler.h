#pragma once
// The handler of annotations edited as a box with eight handles: ellipses and rectangles (and,
// with its own differences, ink). A selected annotation shows its box and handles; dragging the
// body moves it, dragging a handle resizes it, each with an undo step; during a drag the view
// shows the outline it will take.
#include <vector>

#include "annotations/handlers/AnnotHandlerBase.h"

class CAnnotBoxHandler : public CAnnotHandlerBase {
public:
    using CAnnotHandlerBase::CAnnotHandlerBase;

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

    // A move shorter than this in page units on both axes changes nothing.
    static constexpr float kMoveThreshold = 1.0f;

protected:
    // Which annotations a press makes the focus item (and so arms a drag).
    virtual FocusRule PressFocusRule() const { return FocusRule::Always; }
    // Gives the annotation the view box a handle was dragged to, with its undo step.
    virtual void Resize(IPage* page, IPD_Annot* annot, const QRect& box);
    // Moves the annotation by a page-space offset with an undo step; false under the threshold.
    bool MoveWithUndo(IPage* page, IPD_Annot* annot, const QPoint& start, const QPoint& end);
    void SetOutline(IPD_Annot* annot, const QRect& outline);

    struct Outline {
        IPD_Annot* annot;
        QRect box;
    };
    std::vector<Outline> m_outlines;
};
