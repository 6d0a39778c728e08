#include "engine/RasterDeviceImpl.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <mupdf/fitz.h>

#include "engine/DIBitmapImpl.h"
#include "engine/EngineContext.h"
#include "engine/PixelBlend.h"

namespace orvend::engine {
namespace {

PixelRect Intersect(const PixelRect& a, const PixelRect& b)
{
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool IsEmpty(const PixelRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Rounded a·b/c for c > 0 (halves upwards), in 128 bits so that no product overflows.
long long RoundedRatio(long long a, long long b, long long c)
{
    const __int128 numerator = static_cast<__int128>(2) * a * b + c;
    const __int128 denominator = static_cast<__int128>(2) * c;
    __int128 q = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --q;
    return static_cast<long long>(q);
}

// Turns path points into a MuPDF path; false when the points do not form a path.
bool BuildPath(fz_context* ctx, fz_path* path, const PD_PathPoint* points, int count)
{
    for (int i = 0; i < count; ++i) {
        const PD_PathPoint& p = points[i];
        switch (p.flag & PD_PATH_TYPE_MASK) {
        case PD_PATH_MOVETO: fz_moveto(ctx, path, p.x, p.y); break;
        case PD_PATH_LINETO:
            if (i == 0)
                return false;
            fz_lineto(ctx, path, p.x, p.y);
            break;
        case PD_PATH_BEZIERTO:
            if (i == 0 || i + 2 >= count || (points[i + 1].flag & PD_PATH_TYPE_MASK) != PD_PATH_BEZIERTO ||
                (points[i + 2].flag & PD_PATH_TYPE_MASK) != PD_PATH_BEZIERTO)
                return false;
            fz_curveto(ctx, path, p.x, p.y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
            i += 2;
            break;
        default: return false;
        }
        if (points[i].flag & PD_PATH_CLOSE)
            fz_closepath(ctx, path);
    }
    return true;
}

void ToRgb(uint32_t argb, float rgb[3])
{
    rgb[0] = ((argb >> 16) & 0xFF) / 255.0f;
    rgb[1] = ((argb >> 8) & 0xFF) / 255.0f;
    rgb[2] = (argb & 0xFF) / 255.0f;
}

float AlphaOf(uint32_t argb)
{
    return (argb >> 24) / 255.0f;
}

}  // namespace

void RasterDeviceImpl::Release()
{
    delete this;
}

int RasterDeviceImpl::Attach(IPD_DIBitmap* bitmap)
{
    if (!bitmap)
        return PD_ERROR;
    m_bitmap = DIBitmapImpl::From(bitmap);
    m_clip = BitmapBounds();
    m_saved.clear();
    return PD_OK;
}

IPD_DIBitmap* RasterDeviceImpl::GetBitmap() const
{
    return m_bitmap;
}

PixelRect RasterDeviceImpl::BitmapBounds() const
{
    return m_bitmap ? PixelRect{0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight()} : PixelRect{};
}

void RasterDeviceImpl::SetClipRect(const PixelRect& rect)
{
    m_clip = Intersect(rect, BitmapBounds());
}

void RasterDeviceImpl::SaveState()
{
    m_saved.push_back(m_clip);
}

void RasterDeviceImpl::RestoreState()
{
    if (m_saved.empty())
        return;
    m_clip = Intersect(m_saved.back(), BitmapBounds());
    m_saved.pop_back();
}

int RasterDeviceImpl::DrawBitmap(const IPD_DIBitmap* bitmap, int x, int y, int blendMode)
{
    if (!m_bitmap || !bitmap || blendMode != 0)
        return PD_ERROR;
    // The part of the source that lands inside the clip.
    const PixelRect placed{x, y, x + bitmap->GetWidth(), y + bitmap->GetHeight()};
    const PixelRect area = Intersect(placed, m_clip);
    if (IsEmpty(area))
        return PD_OK;
    return m_bitmap->CompositeBitmap(area.left, area.top, area.Width(), area.Height(), bitmap, area.left - x,
                                     area.top - y, 0);
}

void RasterDeviceImpl::BlendAt(int x, int y, const PremultipliedColor& color)
{
    BlendPixel(m_bitmap->Row(y) + static_cast<size_t>(x) * 4, color);
}

int RasterDeviceImpl::DrawLine(int x1, int y1, int x2, int y2, uint32_t argb, int alphaMode, int alpha)
{
    if (!m_bitmap)
        return PD_ERROR;
    const unsigned opacity =
        alphaMode == PD_LINE_CONSTANT_ALPHA ? static_cast<unsigned>(std::clamp(alpha, 0, 255)) : argb >> 24;
    if (opacity == 0 || IsEmpty(m_clip))
        return PD_OK;
    const PremultipliedColor color = Premultiply(argb, opacity);
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    // Each pixel along the longer axis is placed on its own (rounded), so only the part inside
    // the clip is visited, however far the end points lie outside it.
    if (std::llabs(dx) >= std::llabs(dy)) {
        const long long from = std::max<long long>(std::min(x1, x2), m_clip.left);
        const long long to = std::min<long long>(std::max(x1, x2), m_clip.right - 1LL);
        for (long long x = from; x <= to; ++x) {
            const long long y = dx == 0 ? y1 : y1 + RoundedRatio(x - x1, dx < 0 ? -dy : dy, std::llabs(dx));
            if (y >= m_clip.top && y < m_clip.bottom)
                BlendAt(static_cast<int>(x), static_cast<int>(y), color);
        }
    } else {
        const long long from = std::max<long long>(std::min(y1, y2), m_clip.top);
        const long long to = std::min<long long>(std::max(y1, y2), m_clip.bottom - 1LL);
        for (long long y = from; y <= to; ++y) {
            const long long x = x1 + RoundedRatio(y - y1, dy < 0 ? -dx : dx, std::llabs(dy));
            if (x >= m_clip.left && x < m_clip.right)
                BlendAt(static_cast<int>(x), static_cast<int>(y), color);
        }
    }
    return PD_OK;
}

int RasterDeviceImpl::DrawPath(const PD_PathPoint* points, int count, int lineWidth, uint32_t fillArgb,
                               uint32_t strokeArgb, int fillMode)
{
    if (!m_bitmap || !points || count < 1)
        return PD_ERROR;
    const bool fill = (fillMode == PD_FILL_ALTERNATE || fillMode == PD_FILL_WINDING) && (fillArgb >> 24) != 0;
    const bool stroke = lineWidth >= 1 && (strokeArgb >> 24) != 0;
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return PD_ERROR;
    if (IsEmpty(m_clip))
        return PD_OK;

    fz_path* path = nullptr;
    fz_pixmap* target = nullptr;
    fz_device* device = nullptr;
    fz_stroke_state* strokeState = nullptr;
    int status = PD_OK;
    fz_var(path);
    fz_var(target);
    fz_var(device);
    fz_var(strokeState);
    fz_try(ctx)
    {
        path = fz_new_path(ctx);
        if (!BuildPath(ctx, path, points, count))
            fz_throw(ctx, FZ_ERROR_GENERIC, "bad path points");
        target = m_bitmap->NewRowsPixmap(ctx, m_clip.top, m_clip.bottom);
        const fz_irect clip{m_clip.left, m_clip.top, m_clip.right, m_clip.bottom};
        device = fz_new_draw_device_with_bbox(ctx, fz_identity, target, &clip);
        float rgb[3];
        if (fill) {
            ToRgb(fillArgb, rgb);
            fz_fill_path(ctx, device, path, fillMode == PD_FILL_ALTERNATE, fz_identity, fz_device_rgb(ctx), rgb,
                         AlphaOf(fillArgb), fz_default_color_params);
        }
        if (stroke) {
            strokeState = fz_new_stroke_state(ctx);
            strokeState->linewidth = static_cast<float>(lineWidth);
            ToRgb(strokeArgb, rgb);
            fz_stroke_path(ctx, device, path, strokeState, fz_identity, fz_device_rgb(ctx), rgb, AlphaOf(strokeArgb),
                           fz_default_color_params);
        }
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_stroke_state(ctx, strokeState);
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, target);
        fz_drop_path(ctx, path);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

}  // namespace orvend::engine

IPD_RasterDevice* PDSDK_CreateRasterDevice()
{
    return new (std::nothrow) orvend::engine::RasterDeviceImpl();
}
