#pragma once
// A drawing surface in device pixels (y growing downwards). The engine's raster device draws into
// an engine bitmap (IPD_RasterDevice); the program may offer others (a painter on a window or a
// printer) through the same operations, and the progressive renderer draws on any of them.
#include <cstdint>

#include "engine/EngineTypes.h"

class IPD_DIBitmap;

// Kinds of path points (the low bits of PD_PathPoint::flag).
enum PD_PathPointFlag : int {
    PD_PATH_CLOSE = 0x01,  // may be added to a line or curve point: closes the figure after it
    PD_PATH_LINETO = 0x02,
    PD_PATH_BEZIERTO = 0x04,  // three points in a row: two control points and the end point
    PD_PATH_MOVETO = 0x06,
    PD_PATH_TYPE_MASK = 0x06,
};

struct PD_PathPoint {
    float x = 0, y = 0;
    int flag = PD_PATH_MOVETO;
};

// How a path's inside is found when it is filled.
enum PD_FillMode : int {
    PD_FILL_NONE = 0,
    PD_FILL_ALTERNATE = 1,  // even-odd
    PD_FILL_WINDING = 2,  // non-zero winding
};

// How DrawLine takes its opacity.
enum PD_LineAlphaMode : int {
    PD_LINE_COLOR_ALPHA = 0,  // the alpha byte of the colour
    PD_LINE_CONSTANT_ALPHA = 2,  // the alpha argument; the colour's own alpha byte is not used
};

class IPD_Device {
public:
    virtual void Release() = 0;

    // Draws the bitmap with its upper-left corner at (x, y), source over what is there, inside
    // the clip. blendMode 0 is the only mode. Returns 0, or PD_ERROR.
    virtual int DrawBitmap(const IPD_DIBitmap* bitmap, int x, int y, int blendMode) = 0;

    // A one-pixel line from (x1, y1) to (x2, y2), both end points included (a line from a point
    // to itself is a dot), colour ARGB 0xAARRGGBB, opacity as alphaMode says (PD_LineAlphaMode;
    // any other value counts as PD_LINE_COLOR_ALPHA). Returns 0, or PD_ERROR.
    virtual int DrawLine(int x1, int y1, int x2, int y2, uint32_t argb, int alphaMode, int alpha) = 0;

    // Fills (ARGB fill colour, fillMode PD_FillMode) and then strokes (lineWidth pixels, ARGB
    // stroke colour) the path; a colour of alpha 0 or a width below 1 leaves that part out.
    // Returns 0, or PD_ERROR for bad points.
    virtual int DrawPath(const PD_PathPoint* points, int count, int lineWidth, uint32_t fillArgb, uint32_t strokeArgb,
                         int fillMode) = 0;

    // Drawing is limited to the rectangle (within the surface) until the clip is set again or
    // a saved state is restored.
    virtual void SetClipRect(const PixelRect& rect) = 0;
    virtual PixelRect GetClipRect() const = 0;

    // Saves the clip on a stack; RestoreState takes the last saved one back (nothing when none).
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;

protected:
    ~IPD_Device() = default;
};
