#pragma once
// Plain value types shared by every engine interface.
#include <cstdint>

// A page-space rectangle in points, y growing upwards: left, bottom, right, top.
struct FloatRect {
    float left = 0, bottom = 0, right = 0, top = 0;
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
    bool operator==(const FloatRect&) const = default;
};

// A page-space point in points.
struct PointF {
    float x = 0, y = 0;
    bool operator==(const PointF&) const = default;
};

// A device rectangle in pixels, y growing downwards: left, top, right, bottom.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

// Status results of the engine: 0 is success.
enum PD_Status : int {
    PD_OK = 0,
    PD_ERROR = -1,
    // The work went over its time or memory bound (PDSDK_SetWorkBounds) and was stopped; what it
    // made is left out or incomplete.
    PD_OVER_BOUND = -2,
};
