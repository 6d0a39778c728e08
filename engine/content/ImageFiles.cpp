#include "engine/content/ImageFiles.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "engine/DIBitmapImpl.h"

namespace orvend::engine::content {
namespace {

constexpr int kJpegQuality = 90;

// The width and height a PNG declares in its header, so that a picture too large to decode is
// refused before MuPDF decodes it.
bool PngDeclaresAcceptableSize(const unsigned char* data, size_t length)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (length < 24 || std::memcmp(data, kSignature, 8) != 0)
        return true;  // not a PNG: MuPDF's own checks apply
    auto be32 = [&](size_t at) {
        return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) |
            data[at + 3];
    };
    const uint32_t width = be32(16);
    const uint32_t height = be32(20);
    return width <= 0x7fffffff && height <= 0x7fffffff &&
        DIBitmapImpl::IsAcceptableSize(static_cast<int>(width), static_cast<int>(height));
}

bool IsDefaultDecode(const fz_image* image)
{
    if (!image->use_decode)
        return true;
    for (int i = 0; i < image->n; ++i)
        if (image->decode[2 * i] != 0 || image->decode[2 * i + 1] != 1)
            return false;
    return true;
}

// The JPEG bytes of an image stored as a plain grey or RGB JPEG, or null.
fz_buffer* PlainJpegBytes(fz_context* ctx, fz_image* image)
{
    if (image->mask || image->imagemask || image->use_colorkey || !IsDefaultDecode(image))
        return nullptr;
    const enum fz_colorspace_type type = fz_colorspace_type(ctx, image->colorspace);
    if (type != FZ_COLORSPACE_GRAY && type != FZ_COLORSPACE_RGB)
        return nullptr;
    fz_compressed_buffer* compressed = fz_compressed_image_buffer(ctx, image);
    if (!compressed || compressed->params.type != FZ_IMAGE_JPEG || !compressed->buffer)
        return nullptr;
    return compressed->buffer;
}

// The picture drawn by ctm (which maps the unit square onto the pixmap's pixels, the image's first
// row at the top when upright) into a pixmap of width x height; over white (no alpha) or
// transparent (with alpha). The image's own soft mask is applied as the page applies it.
// opacity: the share of the picture that shows where the page paints it half transparent.
fz_pixmap* Render(fz_context* ctx, fz_image* image, const float maskColour[3], bool alpha, fz_matrix ctm, int width,
                  int height, float opacity = 1)
{
    if (!DIBitmapImpl::IsAcceptableSize(width, height))
        fz_throw(ctx, FZ_ERROR_GENERIC, "image too large");
    fz_pixmap* pixmap = fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, alpha ? 1 : 0);
    fz_device* device = nullptr;
    fz_var(device);
    fz_try(ctx)
    {
        // Clearing with a value makes every pixel opaque: a transparent start is a clear to 0.
        if (alpha)
            fz_clear_pixmap(ctx, pixmap);
        else
            fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        const fz_rect area = fz_transform_rect(fz_unit_rect, ctm);
        if (image->mask)
            fz_clip_image_mask(ctx, device, image->mask, ctm, area);
        if (image->imagemask)
            fz_fill_image_mask(ctx, device, image, ctm, fz_device_rgb(ctx), maskColour, opacity, fz_default_color_params);
        else
            fz_fill_image(ctx, device, image, ctm, opacity, fz_default_color_params);
        if (image->mask)
            fz_pop_clip(ctx, device);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
    }
    fz_catch(ctx)
    {
        fz_drop_pixmap(ctx, pixmap);
        fz_rethrow(ctx);
    }
    return pixmap;
}

// A soft mask finer than its picture is drawn at no more than this many pixels on its longer side:
// masks of 34862 x 4332 (thin strokes at 17,000 dots per inch) would take 600 MB a picture.
const float kMostMaskSide = 4096;

// The share of a soft mask's size the picture is drawn at.
float MaskScale(const fz_image* image)
{
    return std::min(1.0f, kMostMaskSide / static_cast<float>(std::max(image->mask->w, image->mask->h)));
}

// The picture's own size: the finer of the image and its soft mask, as a mask often draws a shape
// filled with one colour (a 2 x 2 picture under a mask of 1264 x 273 is a heading's letters).
int OwnWidth(const fz_image* image)
{
    return image->mask ? std::max(image->w, static_cast<int>(std::lround(image->mask->w * MaskScale(image)))) : image->w;
}
int OwnHeight(const fz_image* image)
{
    return image->mask ? std::max(image->h, static_cast<int>(std::lround(image->mask->h * MaskScale(image)))) : image->h;
}

// The picture upright at its own size.
fz_pixmap* Render(fz_context* ctx, fz_image* image, const float maskColour[3], bool alpha, float opacity = 1)
{
    const int width = OwnWidth(image), height = OwnHeight(image);
    const fz_matrix ctm = {static_cast<float>(width), 0, 0, static_cast<float>(height), 0, 0};
    return Render(ctx, image, maskColour, alpha, ctm, width, height, opacity);
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg reports errors by calling error_exit, which must not return.
void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Writes an RGB pixmap without alpha as a JPEG file. No C++ object lives across the setjmp.
bool WriteJpeg(fz_pixmap* pixmap, FILE* file)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(pixmap->w);
    info.image_height = static_cast<JDIMENSION>(pixmap->h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixmap->samples + static_cast<size_t>(info.next_scanline) * pixmap->stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A 24-bit bottom-up BMP of an RGB pixmap without alpha.
bool WriteBmp(fz_pixmap* pixmap, FILE* file)
{
    const uint32_t rowBytes = (static_cast<uint32_t>(pixmap->w) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(pixmap->h);
    std::vector<unsigned char> header;
    header.push_back('B');
    header.push_back('M');
    PutLe(header, 54 + imageBytes, 4);
    PutLe(header, 0, 4);
    PutLe(header, 54, 4);
    PutLe(header, 40, 4);
    PutLe(header, static_cast<uint32_t>(pixmap->w), 4);
    PutLe(header, static_cast<uint32_t>(pixmap->h), 4);
    PutLe(header, 1, 2);
    PutLe(header, 24, 2);
    PutLe(header, 0, 4);
    PutLe(header, imageBytes, 4);
    PutLe(header, 2835, 4);  // 72 dpi
    PutLe(header, 2835, 4);
    PutLe(header, 0, 4);
    PutLe(header, 0, 4);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size())
        return false;
    std::vector<unsigned char> row(rowBytes, 0);
    for (int y = pixmap->h - 1; y >= 0; --y) {
        const unsigned char* source = pixmap->samples + static_cast<size_t>(y) * pixmap->stride;
        for (int x = 0; x < pixmap->w; ++x) {
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size())
            return false;
    }
    return true;
}

bool WriteBytes(const unsigned char* data, size_t length, FILE* file)
{
    return std::fwrite(data, 1, length, file) == length;
}

}  // namespace

std::string ExtensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

fz_image* LoadImageBuffer(fz_context* ctx, const unsigned char* data, size_t length)
{
    if (!ctx || !data || length == 0 || static_cast<long long>(length) > kMaxImageFileBytes ||
        !PngDeclaresAcceptableSize(data, length))
        return nullptr;
    fz_buffer* buffer = nullptr;
    fz_image* image = nullptr;
    fz_var(buffer);
    fz_var(image);
    fz_try(ctx)
    {
        buffer = fz_new_buffer_from_copied_data(ctx, data, length);
        image = fz_new_image_from_buffer(ctx, buffer);
        if (!DIBitmapImpl::IsAcceptableSize(image->w, image->h))
            fz_throw(ctx, FZ_ERROR_GENERIC, "image too large");
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx)
    {
        fz_drop_image(ctx, image);
        image = nullptr;
    }
    return image;
}

fz_image* LoadImageFile(fz_context* ctx, const std::string& path)
{
    struct stat info {};
    if (!ctx || path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > kMaxImageFileBytes)
        return nullptr;
    fz_buffer* buffer = nullptr;
    fz_var(buffer);
    fz_try(ctx)
    {
        buffer = fz_read_file(ctx, path.c_str());
    }
    fz_catch(ctx)
    {
        return nullptr;
    }
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(ctx, buffer, &data);
    fz_image* image = LoadImageBuffer(ctx, data, length);
    fz_drop_buffer(ctx, buffer);
    return image;
}

namespace {

enum class Format { Png, Jpeg, Bmp, Transfer };

bool AboutEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-4f * (std::fabs(a) + std::fabs(b) + 1);
}

// The drawn picture's matrix at about the image's own resolution, moved to the origin; the size
// of the pixmap it fills in width and height (within the bounds of a picture's size).
fz_matrix OwnResolution(fz_image* image, fz_matrix ctm, int& width, int& height)
{
    ctm.e = ctm.f = 0;
    const float across = std::hypot(ctm.a, ctm.b), down = std::hypot(ctm.c, ctm.d);
    const float wide = static_cast<float>(OwnWidth(image)), high = static_cast<float>(OwnHeight(image));
    float scale = std::max(across > 0 ? wide / across : 1.0f, down > 0 ? high / down : 1.0f);
    fz_rect area = fz_transform_rect(fz_unit_rect, fz_post_scale(ctm, scale, scale));
    const float most = std::max(area.x1 - area.x0, area.y1 - area.y0);
    const float limit = std::max(wide, high) * 2;
    if (most > limit)  // a skewed sliver would need a picture far larger than its own
        scale *= limit / most;
    ctm = fz_post_scale(ctm, scale, scale);
    area = fz_transform_rect(fz_unit_rect, ctm);
    width = std::max(1, static_cast<int>(std::ceil(area.x1 - area.x0 - 0.01f)));
    height = std::max(1, static_cast<int>(std::ceil(area.y1 - area.y0 - 0.01f)));
    return fz_concat(ctm, fz_translate(-area.x0, -area.y0));
}

// The picture as drawn turned by drawn, or upright at its own size when null.
fz_pixmap* RenderAsDrawn(fz_context* ctx, fz_image* image, const float maskColour[3], bool alpha, const fz_matrix* drawn,
                         float opacity)
{
    if (!drawn)
        return Render(ctx, image, maskColour, alpha, opacity);
    int width = 0, height = 0;
    const fz_matrix ctm = OwnResolution(image, *drawn, width, height);
    return Render(ctx, image, maskColour, alpha, ctm, width, height, opacity);
}

fz_pixmap* RenderOrNull(fz_context* ctx, fz_image* image, const float maskColour[3], bool alpha, const fz_matrix* drawn,
                        float opacity = 1)
{
    fz_pixmap* pixmap = nullptr;
    fz_var(pixmap);
    fz_try(ctx)
    {
        pixmap = RenderAsDrawn(ctx, image, maskColour, alpha, drawn, opacity);
    }
    fz_catch(ctx)
    {
        pixmap = nullptr;
    }
    return pixmap;
}

bool SavePixmapPng(fz_context* ctx, fz_pixmap* pixmap, const std::string& path)
{
    bool ok = false;
    fz_var(ok);
    fz_try(ctx)
    {
        fz_save_pixmap_as_png(ctx, pixmap, path.c_str());
        ok = true;
    }
    fz_catch(ctx)
    {
        ok = false;
    }
    return ok;
}

// drawn: the matrix the page draws the picture with (device space, y down), or null for the
// picture upright at its own size. A picture the page paints half transparent (opacity under 1)
// is written as PNG with that transparency.
bool Save(fz_context* ctx, fz_image* image, const float maskColour[3], const std::string& path, Format format,
          const fz_matrix* drawn = nullptr, float opacity = 1)
{
    if (!ctx || !image || path.empty())
        return false;
    const bool turned = drawn && !IsUpright(*drawn), opaque = opacity >= 1;
    fz_buffer* jpegBytes = !turned && opaque && (format == Format::Jpeg || format == Format::Transfer)
        ? PlainJpegBytes(ctx, image)
        : nullptr;
    if (format == Format::Transfer)
        format = jpegBytes || (opaque && turned && IsRightAngled(*drawn) && PlainJpegBytes(ctx, image)) ? Format::Jpeg
                                                                                                      : Format::Png;
    const bool jpeg = format == Format::Jpeg;
    const bool png = format == Format::Png;
    fz_pixmap* pixmap =
        jpegBytes ? nullptr : RenderOrNull(ctx, image, maskColour, png, turned ? drawn : nullptr, png ? opacity : 1);
    if (!jpegBytes && !pixmap)
        return false;
    bool ok = false;
    if (png) {
        ok = SavePixmapPng(ctx, pixmap, path);
    } else if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (jpegBytes) {
            unsigned char* data = nullptr;
            const size_t length = fz_buffer_storage(ctx, jpegBytes, &data);
            ok = WriteBytes(data, length, file);
        } else {
            ok = jpeg ? WriteJpeg(pixmap, file) : WriteBmp(pixmap, file);
        }
        ok = std::fclose(file) == 0 && ok;
    }
    fz_drop_pixmap(ctx, pixmap);
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

}  // namespace

bool SaveImageFile(fz_context* ctx, fz_image* image, const float maskColour[3], const std::string& path)
{
    const std::string extension = ExtensionOf(path);
    Format format = Format::Png;
    if (extension == ".jpg" || extension == ".jpeg")
        format = Format::Jpeg;
    else if (extension == ".bmp")
        format = Format::Bmp;
    return Save(ctx, image, maskColour, path, format);
}

bool IsPlainJpegImage(fz_context* ctx, fz_image* image)
{
    return ctx && image && PlainJpegBytes(ctx, image) != nullptr;
}

bool SaveImageForTransfer(fz_context* ctx, fz_image* image, const float maskColour[3], const std::string& path)
{
    return Save(ctx, image, maskColour, path, Format::Transfer);
}

bool IsUpright(fz_matrix ctm)
{
    return ctm.a > 0 && ctm.d > 0 && AboutEqual(ctm.b, 0) && AboutEqual(ctm.c, 0);
}

bool IsRightAngled(fz_matrix ctm)
{
    return (AboutEqual(ctm.b, 0) && AboutEqual(ctm.c, 0)) || (AboutEqual(ctm.a, 0) && AboutEqual(ctm.d, 0));
}

std::string DrawnImageExtension(fz_context* ctx, fz_image* image, fz_matrix ctm, float opacity)
{
    if (opacity < 1 || !IsPlainJpegImage(ctx, image))
        return ".png";
    return IsUpright(ctm) || IsRightAngled(ctm) ? ".jpg" : ".png";
}

bool SaveDrawnImage(fz_context* ctx, fz_image* image, const float maskColour[3], fz_matrix ctm, const std::string& path,
                    float opacity)
{
    return Save(ctx, image, maskColour, path, Format::Transfer, &ctm, opacity);
}

}  // namespace orvend::engine::content
