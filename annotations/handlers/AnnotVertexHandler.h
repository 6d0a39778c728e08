#pragma once
// The handler of annotations made of vertices: polygons (closed) and polylines (open). A
// selected one shows its outline with a handle on every vertex. Dragging a vertex or the whole
// shape changes the annotation while the mouse moves; the undo step is recorded at the release.
#include <map>
#include <vector>

#include "annotations/handlers/AnnotHandlerBase.h"

class CAnnotMoveUndo;
class CAnnotReshapeUndo;

class CAnnotVertexHandler : public CAnnotHandlerBase {
public:
    CAnnotVertexHandler(const CAnnotServices& services, int kind, const char* operationName, bool closed);
    ~CAnnotVertexHandler() override;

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

protected:
    // The vertices in page space and in view pixels.
    static std::vector<PointF> Vertices(IPD_Annot* annot);
    static std::vector<QPoint> DeviceVertices(IPage* page, IPD_Annot* annot);
    // The grip under the point: 2 + the index of the first vertex whose handle holds it, else 0.
    static int VertexGripAt(IPage* page, IPD_Annot* annot, const QPoint& point);
    int VertexCursor(IPage* page, IPD_Annot* annot, const QPoint& point, bool selected) const;

    // What a drag has done so far to one annotation (several shapes may be dragged at once):
    // its undo record, handed to the undo manager at the release. A move records the sum of the
    // steps that moved the shape (steps under a page unit do not).
    struct PendingDrag {
        IDocument* document = nullptr;
        CAnnotReshapeUndo* reshape = nullptr;
        std::vector<PointF> original;
        CAnnotMoveUndo* move = nullptr;
        PointF moved;
    };
    // Hands the records of a drag that never got its release (the pointer was let go off the
    // pages) to the undo manager: the shapes did change.
    void FlushPending(IDocument* document);
    static void Finish(PendingDrag& pending, bool keep);

    bool m_closed;
    std::map<IPD_Annot*, PendingDrag> m_pending;
};
