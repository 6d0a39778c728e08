#include "engine/MatrixImpl.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace orvend::engine {

fz_matrix ToFzMatrix(const IPD_Matrix* matrix)
{
    if (!matrix)
        return fz_identity;
    fz_matrix m;
    matrix->Get(&m.a, &m.b, &m.c, &m.d, &m.e, &m.f);
    return m;
}

void MatrixImpl::Release()
{
    delete this;
}

void MatrixImpl::Set(float a, float b, float c, float d, float e, float f)
{
    m_value = {a, b, c, d, e, f};
}

void MatrixImpl::Get(float* a, float* b, float* c, float* d, float* e, float* f) const
{
    if (a)
        *a = m_value.a;
    if (b)
        *b = m_value.b;
    if (c)
        *c = m_value.c;
    if (d)
        *d = m_value.d;
    if (e)
        *e = m_value.e;
    if (f)
        *f = m_value.f;
}

void MatrixImpl::Scale(float sx, float sy)
{
    m_value = fz_concat(m_value, fz_scale(sx, sy));
}

void MatrixImpl::Translate(float tx, float ty)
{
    m_value = fz_concat(m_value, fz_translate(tx, ty));
}

void MatrixImpl::Concat(const IPD_Matrix* other)
{
    if (other)
        m_value = fz_concat(m_value, ToFzMatrix(other));
}

int MatrixImpl::SetReverse(const IPD_Matrix* other)
{
    if (!other)
        return PD_ERROR;
    const fz_matrix m = ToFzMatrix(other);
    // Done here rather than with fz_invert_matrix, which hands back the input unchanged for a
    // singular matrix and so cannot tell the caller that there is no inverse.
    const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    if (det == 0 || !std::isfinite(det))
        return PD_ERROR;
    const double ra = m.d / det, rb = -m.b / det, rc = -m.c / det, rd = m.a / det;
    m_value = {static_cast<float>(ra),
               static_cast<float>(rb),
               static_cast<float>(rc),
               static_cast<float>(rd),
               static_cast<float>(-m.e * ra - m.f * rc),
               static_cast<float>(-m.e * rb - m.f * rd)};
    return PD_OK;
}

int MatrixImpl::MatchRect(const FloatRect& destination, const FloatRect& source)
{
    const float sourceWidth = source.right - source.left;
    const float sourceHeight = source.top - source.bottom;
    if (sourceWidth == 0 || sourceHeight == 0)
        return PD_ERROR;
    const float sx = (destination.right - destination.left) / sourceWidth;
    const float sy = (destination.top - destination.bottom) / sourceHeight;
    m_value = {sx, 0, 0, sy, destination.left - source.left * sx, destination.bottom - source.bottom * sy};
    return PD_OK;
}

void MatrixImpl::TransformPoint(PointF& point) const
{
    TransformPoint(point.x, point.y);
}

void MatrixImpl::TransformPoint(float& x, float& y) const
{
    const fz_point p = fz_transform_point_xy(x, y, m_value);
    x = p.x;
    y = p.y;
}

void MatrixImpl::TransformRect(FloatRect& rect) const
{
    float xs[4] = {rect.left, rect.right, rect.right, rect.left};
    float ys[4] = {rect.bottom, rect.bottom, rect.top, rect.top};
    for (int i = 0; i < 4; ++i)
        TransformPoint(xs[i], ys[i]);
    rect.left = *std::min_element(xs, xs + 4);
    rect.right = *std::max_element(xs, xs + 4);
    rect.bottom = *std::min_element(ys, ys + 4);
    rect.top = *std::max_element(ys, ys + 4);
}

void MatrixImpl::TransformQuad(float quad[8]) const
{
    for (int i = 0; i < 8; i += 2)
        TransformPoint(quad[i], quad[i + 1]);
}

}  // namespace orvend::engine

IPD_Matrix* PDSDK_NewMatrix(float a, float b, float c, float d, float e, float f)
{
    return new (std::nothrow) orvend::engine::MatrixImpl(fz_matrix{a, b, c, d, e, f});
}
