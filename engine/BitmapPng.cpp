#include "engine/PDSDK_ImageFiles.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/EngineTypes.h"
#include "engine/IPD_DIBitmap.h"

namespace {

// Rows converted and handed to the writer at once: big enough that MuPDF's per-band work does not
// count, small enough to stay in the cache (64 rows of a 150 dpi A4 page: 233 KiB).
constexpr int kBandRows = 64;

// Premultiplied B, G, R, A rows to R, G, B on white: over white a channel c of alpha a shows as
// c + 255 - a, which leaves opaque pixels as they are.
void ToRgbOnWhite(const IPD_DIBitmap* bitmap, int firstRow, int rows, unsigned char* out)
{
    const int width = bitmap->GetWidth();
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = bitmap->GetBuffer() + size_t(firstRow + y) * size_t(bitmap->GetStride());
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            const int white = 255 - in[3];
            out[0] = static_cast<unsigned char>(in[2] + white);
            out[1] = static_cast<unsigned char>(in[1] + white);
            out[2] = static_cast<unsigned char>(in[0] + white);
        }
    }
}

}  // namespace

namespace {

// Writes a width × height RGB PNG file recording dpi, band gives rows (from row on) in RGB
// bytes; PD_ERROR when the file could not be written.
int WritePng(fz_context* ctx, int width, int height, int dpi, const char* path,
             const std::function<const unsigned char*(int row, int rows)>& band)
{
    fz_output* out = nullptr;
    fz_band_writer* writer = nullptr;
    int status = PD_OK;
    fz_var(out);
    fz_var(writer);
    fz_try(ctx)
    {
        out = fz_new_output_with_path(ctx, path, 0);
        writer = fz_new_png_band_writer(ctx, out);
        fz_write_header(ctx, writer, width, height, 3, 0, dpi, dpi, 0, fz_device_rgb(ctx), nullptr);
        // Bands, not the whole picture at once: the writer keeps a filtered and a compressed copy
        // of the band it is given.
        for (int row = 0; row < height; row += kBandRows) {
            const int rows = std::min(kBandRows, height - row);
            fz_write_band(ctx, writer, width * 3, rows, band(row, rows));
        }
        fz_close_band_writer(ctx, writer);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
    {
        fz_drop_band_writer(ctx, writer);
        fz_drop_output(ctx, out);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

}  // namespace

int PDSDK_SaveBitmapAsPng(const IPD_DIBitmap* bitmap, int dpi, const char* path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    if (!ctx || !bitmap || !path || !*path || dpi <= 0)
        return PD_ERROR;
    const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
    std::vector<unsigned char> band;
    try {
        band.resize(size_t(width) * 3 * size_t(std::min(kBandRows, height)));
    } catch (const std::bad_alloc&) {
        return PD_ERROR;
    }
    return WritePng(ctx, width, height, dpi, path, [&](int row, int rows) {
        ToRgbOnWhite(bitmap, row, rows, band.data());
        return band.data();
    });
}

int PDSDK_SaveRgbAsPng(const uint8_t* rgb, int width, int height, int dpi, const char* path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    if (!ctx || !rgb || width < 1 || height < 1 || !path || !*path || dpi <= 0)
        return PD_ERROR;
    return WritePng(ctx, width, height, dpi, path, [&](int row, int) { return rgb + size_t(row) * size_t(width) * 3; });
}
