#pragma once
// The handler of the text markups: highlight, underline, squiggly underline, strike-out and caret
// (kinds 10 to 14; one instance per kind, all under the operation "Annot_Comment"). Markups are
// selected, copied, deleted and recoloured, never moved or resized with the mouse: a press arms
// no drag and a selected markup shows its box without handles.
#include "annotations/handlers/AnnotHandlerBase.h"

class CAnnotCommentHandler : public CAnnotHandlerBase {
public:
    CAnnotCommentHandler(const CAnnotServices& services, int kind);

    int HitTest(IPage* page, IPD_Annot* annot, const QPoint& point) override;
    int Draw(IPD_Annot* annot, IPage* page, QPainter* painter) override;
    int OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    // Selects the markup alone (the markup made from selected text), showing the action pane
    // beside it when showPane is non-zero.
    void SelectAnnot(IPage* page, IPD_Annot* annot, int showPane) override;
    void ClosePane() override { HidePane(); }

    int OnKeyDown(IDocument* document, IDocItem* item, unsigned key, unsigned flags) override;
};
