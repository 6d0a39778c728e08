#pragma once
// CPageViewCanvas: where the engine viewer paints the page view, a QPainter on the view's
// window (or on a picture of it): the grey ground around the pages in view, the drawn pieces of
// the pages, white paper where a piece is still coming, and the pages' borders.
#include "uikit/PainterViewCanvas.h"

class COrvEdt_PDFView;

class CPageViewCanvas final : public CPainterViewCanvas {
public:
    CPageViewCanvas(COrvEdt_PDFView* view, QPainter* painter) : CPainterViewCanvas(painter), m_view(view) {}

    void FillGround() override;
    void DrawPageDecoration(int pageIndex) override;

private:
    COrvEdt_PDFView* m_view;
};
