/*
 * Tells whether a picture file states a pixel density of its own and, if it does, reports it in
 * dpi. RecordsResolution picks a header check by the leading signature bytes, and that check reads
 * the raw bytes for a yes or no. PDSDK_GetImageFileResolution asks it first and has MuPDF build an
 * image for the numbers only after a yes, so that a default is not taken for a recorded value.
 */
#include "engine/ImageResolution.h"

#include <cstdint>
#include <cstring>

#include "engine/PDSDK_ImageFiles.h"
#include "engine/EngineContext.h"

namespace orvend::engine {
namespace {

uint32_t Big32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The chunks before the image data; pHYs with unit 1 (metre) states a density.
bool PngStatesDensity(const unsigned char* data, size_t length)
{
    // Chunks follow the 8-byte signature, each with 4 bytes of length, 4 of type, the data and 4
    // of checksum: a 13-byte IHDR at 8 puts the next chunk at 8 + 12 + 13 = 33.
    size_t at = 8;
    while (at + 8 <= length) {
        const uint32_t size = Big32(data + at);
        const unsigned char* type = data + at + 4;
        // The loop condition keeps this subtraction from wrapping. A chunk claiming more data than
        // is left ends the search, so the pHYs bytes read below lie inside the buffer.
        if (std::memcmp(type, "IDAT", 4) == 0 || size > length - at - 8)
            return false;
        if (std::memcmp(type, "pHYs", 4) == 0)
            return size >= 9 && data[at + 8 + 8] == 1 && Big32(data + at + 8) > 0;
        at += 12 + size_t(size);
    }
    return false;
}

// A JFIF header right after the start marker, with unit 1 (inch) or 2 (centimetre).
bool JpegStatesDensity(const unsigned char* data, size_t length)
{
    return length >= 18 && data[2] == 0xFF && data[3] == 0xE0 && std::memcmp(data + 6, "JFIF\0", 5) == 0 &&
        (data[13] == 1 || data[13] == 2) && (data[14] | data[15]) != 0;
}

// The first image directory holds an XResolution (282) entry.
bool TiffStatesDensity(const unsigned char* data, size_t length)
{
    const bool little = data[0] == 'I';
    auto read = [&](size_t at, int bytes) {
        uint32_t value = 0;
        // The bytes 01 1A give 282 in big-endian order, where the first is shifted by 8; a
        // little-endian file stores 1A 01.
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t(data[at + size_t(i)]) << (8 * (little ? i : bytes - 1 - i));
        return value;
    };
    const size_t directory = read(4, 4);
    if (directory + 2 > length)
        return false;
    const uint32_t entries = read(directory, 2);
    // Entries are 12 bytes each after the 2-byte count; the length test stops at the last whole
    // entry, whatever the count claims.
    for (uint32_t i = 0; i < entries && directory + 2 + 12 * (size_t(i) + 1) <= length; ++i) {
        if (read(directory + 2 + 12 * size_t(i), 2) == 282)
            return true;
    }
    return false;
}

// BITMAPINFOHEADER (and its successors) carry pixels per metre; 0 states none.
bool BmpStatesDensity(const unsigned char* data, size_t length)
{
    return length >= 46 && data[14] >= 40 && (data[38] | data[39] | data[40] | data[41]) != 0;
}

}  // namespace

bool RecordsResolution(const unsigned char* data, size_t length)
{
    if (!data || length < 8)
        return false;
    if (std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PngStatesDensity(data, length);
    if (data[0] == 0xFF && data[1] == 0xD8)
        return JpegStatesDensity(data, length);
    if (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)
        return TiffStatesDensity(data, length);
    if (data[0] == 'B' && data[1] == 'M')
        return BmpStatesDensity(data, length);
    return false;
}

}  // namespace orvend::engine

int PDSDK_GetImageFileResolution(const char* path, float* xdpi, float* ydpi)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    if (xdpi)
        *xdpi = 0;
    if (ydpi)
        *ydpi = 0;
    if (!ctx || !path || !*path)
        return 0;
    fz_buffer* bytes = nullptr;
    fz_image* image = nullptr;
    int xres = 0, yres = 0;
    bool recorded = false;
    // Both are assigned inside fz_try and dropped in fz_always, so their values must survive
    // MuPDF's longjmp.
    fz_var(bytes);
    fz_var(image);
    fz_try(ctx)
    {
        bytes = fz_read_file(ctx, path);
        unsigned char* data = nullptr;
        const size_t length = fz_buffer_storage(ctx, bytes, &data);
        recorded = orvend::engine::RecordsResolution(data, length);
        if (recorded) {
            image = fz_new_image_from_buffer(ctx, bytes);
            fz_image_resolution(image, &xres, &yres);
        }
    }
    fz_always(ctx)
    {
        fz_drop_image(ctx, image);
        fz_drop_buffer(ctx, bytes);
    }
    fz_catch(ctx)
    {
        return 0;
    }
    if (!recorded || xres <= 0 || yres <= 0)
        return 0;
    if (xdpi)
        *xdpi = float(xres);
    if (ydpi)
        *ydpi = float(yres);
    return 1;
}
