#pragma once
// CPainterViewCanvas: an engine viewer's canvas on a QPainter (the window of a view, or a
// picture of it). The drawn pieces and the white paper are painted here; the ground and the page
// borders are each view's own.
#include "engine/IPD_ViewCanvas.h"

class QPainter;

class CPainterViewCanvas : public IPD_ViewCanvas {
public:
    explicit CPainterViewCanvas(QPainter* painter) : m_painter(painter) {}

    void FillPaper(int left, int top, int right, int bottom) override;
    void DrawPixels(const uint8_t* pixels, int width, int height, int stride, int left, int top) override;

protected:
    ~CPainterViewCanvas() = default;

    QPainter* m_painter;
};
