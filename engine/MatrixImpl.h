#pragma once
// Internal to the engine: the matrix over MuPDF's fz_matrix, and a way to read any IPD_Matrix.
#include <mupdf/fitz.h>

#include "engine/IPD_Matrix.h"

namespace orvend::engine {

class MatrixImpl final : public IPD_Matrix {
public:
    explicit MatrixImpl(fz_matrix value) : m_value(value) {}

    void Release() override;
    void Set(float a, float b, float c, float d, float e, float f) override;
    void Get(float* a, float* b, float* c, float* d, float* e, float* f) const override;
    void Scale(float sx, float sy) override;
    void Translate(float tx, float ty) override;
    void Concat(const IPD_Matrix* other) override;
    int SetReverse(const IPD_Matrix* other) override;
    int MatchRect(const FloatRect& destination, const FloatRect& source) override;
    void TransformPoint(PointF& point) const override;
    void TransformPoint(float& x, float& y) const override;
    void TransformRect(FloatRect& rect) const override;
    void TransformQuad(float quad[8]) const override;

    fz_matrix Value() const { return m_value; }

private:
    fz_matrix m_value;
};

// The values of any matrix as MuPDF's type; identity for null.
fz_matrix ToFzMatrix(const IPD_Matrix* matrix);

}  // namespace orvend::engine
