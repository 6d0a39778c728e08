#pragma once
// Implemented by the program: where a viewer paints its view straight into the window
// (IPD_Viewer::PaintView), with no back buffer of its own between the drawn pieces and the
// window. The calls come in painting order from inside PaintView, on the UI thread; coordinates
// are the client area's, every rectangle already cut to it.
#include <cstdint>

class IPD_ViewCanvas {
public:
    // The ground around and between the pages, before anything else.
    virtual void FillGround() = 0;
    // White paper where a piece of a page is still being drawn (right and bottom exclusive).
    virtual void FillPaper(int left, int top, int right, int bottom) = 0;
    // Drawn pixels of a page: rows of R, G, B bytes (no alpha: every pixel is opaque), stride
    // bytes apart, their top left at (left, top); the bytes are valid for the call only.
    virtual void DrawPixels(const uint8_t* pixels, int width, int height, int stride, int left, int top) = 0;
    // The border of a shown page, after the page itself.
    virtual void DrawPageDecoration(int pageIndex) = 0;

protected:
    ~IPD_ViewCanvas() = default;
};
