#pragma once
// A 2-D affine transform: x' = a·x + c·y + e, y' = b·x + d·y + f (PDF's row-vector convention).
//
// Operations that combine matrices (Scale, Translate, Concat) apply the new transform AFTER this
// one: calling Scale then Translate maps a point by the scale first, then by the translation.
#include "engine/EngineTypes.h"

class IPD_Matrix {
public:
    virtual void Release() = 0;

    virtual void Set(float a, float b, float c, float d, float e, float f) = 0;
    // Reads the six values (any out-pointer may be null).
    virtual void Get(float* a, float* b, float* c, float* d, float* e, float* f) const = 0;

    // this := this × scale(sx, sy).
    virtual void Scale(float sx, float sy) = 0;
    // this := this × translate(tx, ty).
    virtual void Translate(float tx, float ty) = 0;
    // this := this × other. A null other changes nothing.
    virtual void Concat(const IPD_Matrix* other) = 0;
    // this := inverse of other. Returns PD_ERROR and leaves this unchanged when other is null or
    // cannot be inverted.
    virtual int SetReverse(const IPD_Matrix* other) = 0;
    // Sets the matrix that maps the rectangle source onto destination (no rotation, no flip
    // beyond what the rectangles' orientation implies). Returns PD_ERROR and leaves this
    // unchanged when source has zero width or height.
    virtual int MatchRect(const FloatRect& destination, const FloatRect& source) = 0;

    // Transforms in place.
    virtual void TransformPoint(PointF& point) const = 0;
    virtual void TransformPoint(float& x, float& y) const = 0;
    // The rectangle becomes the bounding box of its four transformed corners:
    // left = smallest x, right = largest x, bottom = smallest y, top = largest y.
    virtual void TransformRect(FloatRect& rect) const = 0;
    // Four corners as x0, y0, x1, y1, x2, y2, x3, y3, each transformed; their order is kept.
    virtual void TransformQuad(float quad[8]) const = 0;

protected:
    ~IPD_Matrix() = default;
};

// A new matrix with the six values; never null.
IPD_Matrix* PDSDK_NewMatrix(float a, float b, float c, float d, float e, float f);
