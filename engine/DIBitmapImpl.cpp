#include "engine/DIBitmapImpl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/EngineContext.h"
#include "engine/PixelBlend.h"

namespace orvend::engine {
namespace {

// Beyond this a bitmap is refused: 2^28 pixels is 1 GiB of memory.
constexpr long long kMaxPixels = 1LL << 28;

std::unique_ptr<uint8_t[]> AllocatePixels(int width, int height)
{
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 4]);
}

// The colour Clear writes: plain 0xRRGGBB values (alpha byte 0, colour bits set) are opaque.
uint32_t EffectiveClearColor(uint32_t argb, bool hasAlpha)
{
    if (!hasAlpha || ((argb >> 24) == 0 && argb != 0))
        return argb | 0xFF000000u;
    return argb;
}

// Clearing is part of every page render, so it goes at memory speed: one memset when the four
// bytes are equal (white, transparent), else one row filled and copied down.
void FillPixels(uint8_t* pixels, int width, int height, const PremultipliedColor& color)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (color.b == color.g && color.g == color.r && color.r == color.a) {
        std::memset(pixels, color.a, rowBytes * height);
        return;
    }
    const uint8_t pattern[4] = {color.b, color.g, color.r, color.a};
    for (int x = 0; x < width; ++x)
        std::memcpy(pixels + x * 4, pattern, 4);
    for (int y = 1; y < height; ++y)
        std::memcpy(pixels + y * rowBytes, pixels, rowBytes);
}

}  // namespace

DIBitmapImpl::DIBitmapImpl(int format, int width, int height, std::unique_ptr<uint8_t[]> pixels)
    : m_format(format),
      m_width(width),
      m_height(height),
      m_pixels(std::move(pixels)),
      m_capacity(static_cast<size_t>(width) * height * 4)
{
}

bool DIBitmapImpl::IsKnownFormat(int format)
{
    return format == PD_BITMAP_RGB || format == PD_BITMAP_ARGB || format == PD_BITMAP_RGB32;
}

bool DIBitmapImpl::IsAcceptableSize(int width, int height)
{
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPixels;
}

DIBitmapImpl* DIBitmapImpl::Create(int format, int width, int height)
{
    DIBitmapImpl* bitmap = CreateForOverwrite(format, width, height);
    if (bitmap)
        bitmap->Clear(0);
    return bitmap;
}

DIBitmapImpl* DIBitmapImpl::CreateForOverwrite(int format, int width, int height)
{
    if (!IsKnownFormat(format) || !IsAcceptableSize(width, height))
        return nullptr;
    auto pixels = AllocatePixels(width, height);
    if (!pixels)
        return nullptr;
    return new (std::nothrow) DIBitmapImpl(format, width, height, std::move(pixels));
}

bool DIBitmapImpl::Reshape(int width, int height)
{
    if (!IsAcceptableSize(width, height))
        return false;
    const size_t needed = static_cast<size_t>(width) * height * 4;
    if (needed > m_capacity || needed * 2 < m_capacity) {
        m_pixels.reset();  // the old size's memory goes before the new is taken
        m_pixels = AllocatePixels(width, height);
        if (!m_pixels) {
            m_width = m_height = 0;
            m_capacity = 0;
            return false;
        }
        m_capacity = needed;
    }
    m_width = width;
    m_height = height;
    return true;
}

void DIBitmapImpl::Release()
{
    delete this;
}

void DIBitmapImpl::Clear(uint32_t argb)
{
    const uint32_t color = EffectiveClearColor(argb, HasAlpha());
    FillPixels(m_pixels.get(), m_width, m_height, Premultiply(color, color >> 24));
}

void DIBitmapImpl::KeepOpaque()
{
    if (HasAlpha())
        return;
    uint8_t* p = m_pixels.get();
    const size_t count = static_cast<size_t>(m_width) * m_height;
    for (size_t i = 0; i < count; ++i)
        p[i * 4 + 3] = 255;
}

fz_pixmap* DIBitmapImpl::NewRowsPixmap(fz_context* ctx, int top, int bottom)
{
    const fz_irect rows = {0, top, m_width, bottom};
    return fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), rows, nullptr, 1, Row(top));
}

int DIBitmapImpl::StretchTo(int width, int height)
{
    if (!IsAcceptableSize(width, height))
        return PD_ERROR;
    if (width == m_width && height == m_height)
        return PD_OK;
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return PD_ERROR;
    auto pixels = AllocatePixels(width, height);
    if (!pixels)
        return PD_ERROR;
    std::memset(pixels.get(), 0, static_cast<size_t>(width) * height * 4);

    // MuPDF's image drawing does the resampling: the current pixels become an image that is
    // drawn to fill the new size exactly.
    fz_pixmap* source = nullptr;
    fz_image* image = nullptr;
    fz_pixmap* target = nullptr;
    fz_device* device = nullptr;
    int status = PD_OK;
    fz_var(source);
    fz_var(image);
    fz_var(target);
    fz_var(device);
    fz_try(ctx)
    {
        source = NewRowsPixmap(ctx, 0, m_height);
        image = fz_new_image_from_pixmap(ctx, source, nullptr);
        target = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), fz_irect{0, 0, width, height}, nullptr, 1,
                                                  pixels.get());
        device = fz_new_draw_device(ctx, fz_identity, target);
        fz_fill_image(ctx, device, image, fz_scale(static_cast<float>(width), static_cast<float>(height)), 1.0f,
                      fz_default_color_params);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, target);
        fz_drop_image(ctx, image);
        fz_drop_pixmap(ctx, source);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    if (status != PD_OK)
        return status;
    m_pixels = std::move(pixels);
    m_capacity = static_cast<size_t>(width) * height * 4;
    m_width = width;
    m_height = height;
    KeepOpaque();
    return PD_OK;
}

int DIBitmapImpl::CompositeBitmap(int destX, int destY, int width, int height, const IPD_DIBitmap* source, int srcX,
                                  int srcY, int blendMode)
{
    if (!source || source == this || blendMode != 0)
        return PD_ERROR;
    // Trim the area to both bitmaps, moving source and destination together.
    const auto trim = [&](int& dst, int& src, int& extent, int dstLimit, int srcLimit) {
        const int shift = std::max({0, -dst, -src});
        dst += shift;
        src += shift;
        extent -= shift;
        extent = std::min({extent, dstLimit - dst, srcLimit - src});
    };
    trim(destX, srcX, width, m_width, source->GetWidth());
    trim(destY, srcY, height, m_height, source->GetHeight());
    if (width <= 0 || height <= 0)
        return PD_OK;
    const auto* from = From(source);
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = from->Row(srcY + row) + static_cast<size_t>(srcX) * 4;
        uint8_t* out = Row(destY + row) + static_cast<size_t>(destX) * 4;
        for (int column = 0; column < width; ++column)
            BlendPixel(out + column * 4, in + column * 4);
    }
    return PD_OK;
}

}  // namespace orvend::engine

using orvend::engine::DIBitmapImpl;
using orvend::engine::ThreadContext;

IPD_DIBitmap* PDSDK_NewDIBitmap(int format, int width, int height)
{
    return DIBitmapImpl::Create(format, width, height);
}

namespace {

// Copies a BGR or BGRA MuPDF pixmap into a new engine bitmap.
IPD_DIBitmap* BitmapFromPixmap(const fz_pixmap* pixmap)
{
    const int width = pixmap->w;
    const int height = pixmap->h;
    DIBitmapImpl* bitmap = DIBitmapImpl::Create(pixmap->alpha ? PD_BITMAP_ARGB : PD_BITMAP_RGB, width, height);
    if (!bitmap)
        return nullptr;
    const int n = pixmap->n;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = pixmap->samples + static_cast<size_t>(y) * pixmap->stride;
        uint8_t* out = bitmap->Row(y);
        for (int x = 0; x < width; ++x, in += n, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = pixmap->alpha ? in[3] : 255;
        }
    }
    return bitmap;
}

}  // namespace

IPD_DIBitmap* PDSDK_LoadDIBitmap(const char* path)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !path || !*path)
        return nullptr;
    fz_image* image = nullptr;
    fz_pixmap* decoded = nullptr;
    fz_pixmap* converted = nullptr;
    IPD_DIBitmap* result = nullptr;
    fz_var(image);
    fz_var(decoded);
    fz_var(converted);
    fz_try(ctx)
    {
        image = fz_new_image_from_file(ctx, path);
        // Refuse before decoding what would be too large to hold.
        if (!DIBitmapImpl::IsAcceptableSize(image->w, image->h))
            fz_throw(ctx, FZ_ERROR_GENERIC, "image too large");
        decoded = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
        if (!decoded->colorspace)
            fz_throw(ctx, FZ_ERROR_GENERIC, "image without colours");
        converted = fz_convert_pixmap(ctx, decoded, fz_device_bgr(ctx), nullptr, nullptr, fz_default_color_params, 1);
        result = BitmapFromPixmap(converted);
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, converted);
        fz_drop_pixmap(ctx, decoded);
        fz_drop_image(ctx, image);
    }
    fz_catch(ctx)
    {
        result = nullptr;
    }
    return result;
}
