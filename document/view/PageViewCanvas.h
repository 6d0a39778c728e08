#pragma once
// CPageViewCanvas: where the engine viewer paints the page view, a QPainter on the view's
// window (or on a picture of it): the grey ground around the pages in view, the drawn pieces of
// the pages, white paper where a piece is still coming, and the pages' borders.
#include "engine/IPD_ViewCanvas.h"

class COrvEdt_PDFView;
class QPainter;

class CPageViewCanvas final : public IPD_ViewCanvas {
public:
    CPageViewCanvas(COrvEdt_PDFView* view, QPainter* painter) : m_view(view), m_painter(painter) {}

    void FillGround() override;
    void FillPaper(int left, int top, int right, int bottom) override;
    void DrawPixels(const uint8_t* pixels, int width, int height, int stride, int left, int top) override;
    void DrawPageDecoration(int pageIndex) override;

private:
    COrvEdt_PDFView* m_view;
    QPainter* m_painter;
};
