#pragma once
// What to draw, collected before drawing: pages (their content) and annotations, each with the
// matrix that maps its page space (PDF user space, y growing upwards) to device pixels. Items are
// drawn in the order they were added, later ones on top.
#include <cstdint>

#include "engine/EngineTypes.h"

class IPD_DIBitmap;
class IPD_Matrix;
class IPD_Page;

enum PD_ColorMode : int {
    PD_COLOR_NORMAL = 0,
    PD_COLOR_GRAY = 1,  // the drawn pixels are turned into shades of grey
};

enum PD_RenderFlags : uint32_t {
    // Drawing for a printer: optional content is shown as the document wants it printed rather
    // than viewed. Other bits are ignored (drawing for the screen is the default).
    PD_RENDER_PRINTING = 0x8,
};

struct PD_RenderOptions {
    int colorMode = PD_COLOR_NORMAL;
    uint32_t flags = 0;
};

class IPD_RenderContext {
public:
    virtual void Release() = 0;

    // Adds the page's content with the page-to-device matrix (e.g. from IPD_Page::GetDisplayMatrix).
    // Annotations are not part of it: they are added on their own. The page must outlive the
    // context's use of it (pages are released after the contexts that draw them). Returns 0, or
    // PD_ERROR for a null or closed page or a null matrix.
    virtual int AppendPage(IPD_Page* page, const IPD_Matrix* matrix) = 0;

    // Draws every item into the bitmap at once, over what the bitmap holds (clear it first for a
    // ground). options may be null (normal colours, screen). Returns 0, PD_OVER_BOUND when the
    // drawing went over its time or memory bound (PDSDK_SetWorkBounds), or PD_ERROR when the
    // bitmap is null, the engine is not loaded, or a page could not be drawn (in both cases the
    // pixels may hold part of the drawing).
    virtual int Render(IPD_DIBitmap* bitmap, const PD_RenderOptions* options) = 0;
    // The same into width × height pixels of 3 bytes, R, G, B, without alpha, rows of width × 3
    // bytes (what a PNG or JPEG file holds: page pictures are drawn so, with no conversion and a
    // quarter less memory than a bitmap). Fill them with 0xFF first for a white ground. PD_ERROR
    // also for null pixels or a size below 1.
    virtual int RenderRgb(uint8_t* rgb, int width, int height, const PD_RenderOptions* options) = 0;

protected:
    ~IPD_RenderContext() = default;
};

// A new, empty render context; null only when memory runs out.
IPD_RenderContext* PDSDK_NewRenderContext();
