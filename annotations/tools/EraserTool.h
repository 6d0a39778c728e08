#pragma once
// "Eraser": while the left button is held, cuts out of every ink annotation under the pointer
// what a 20 × 20 pixel square around it passes over. Other kinds are left alone. One stroke of the
// eraser, from press to release, is one undo step that gives every ink it cut its strokes back.
#include <QRect>

#include <vector>

#include "annotations/AnnotStrokesUndo.h"

#include "annotations/tools/AnnotToolBase.h"

class CEraserTool : public CAnnotToolBase {
public:
    explicit CEraserTool(const CAnnotServices& services);
    ~CEraserTool() override;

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

private:
    // An ink the current stroke of the eraser cut: its record (which keeps handles, not
    // pointers, so page wrappers rebuilt meanwhile do not matter), its document, its strokes from
    // before the first cut and after the last one.
    struct Cut {
        CAnnotStrokesUndo* record;
        IDocument* document;
        int annotHandle;
        CAnnotStrokesUndo::Strokes before;
        CAnnotStrokesUndo::Strokes after;
    };
    // The cut of this stroke of the eraser for the ink, begun with its strokes before the cut.
    Cut* CutOf(IPage* page, IPD_Annot* annot);
    // Records the cuts made since the press as one undo step (a release off the pages never
    // reaches the tool: the next press or the tool's end records them then).
    void RecordCuts();

    std::vector<Cut> m_cuts;
};
