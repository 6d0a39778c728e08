#pragma once
// An engine bitmap: top-down rows of 32-bit pixels, bytes B, G, R, A in memory, alpha
// premultiplied. On little-endian machines that is exactly QImage::Format_ARGB32_Premultiplied,
// so the program can wrap GetBuffer() in a QImage (width, height, GetStride()) without copying.
//
// Formats: PD_BITMAP_RGB (0) and PD_BITMAP_RGB32 (3) are opaque — every alpha byte stays 255;
// PD_BITMAP_ARGB (2) carries transparency. All three store the same 32-bit layout.
//
// Colours are ARGB values 0xAARRGGBB. Clear reads a value whose alpha byte is 0 but whose colour
// bits are not all 0 as an opaque colour (callers pass plain 0xRRGGBB values for opaque grounds,
// e.g. Clear(0xFFFFFF) gives opaque white); the value 0 is fully transparent.
#include <cstdint>

#include "engine/EngineTypes.h"

enum PD_BitmapFormat : int {
    PD_BITMAP_RGB = 0,
    PD_BITMAP_ARGB = 2,
    PD_BITMAP_RGB32 = 3,
};

class IPD_DIBitmap {
public:
    virtual void Release() = 0;

    virtual int GetFormat() const = 0;
    virtual bool HasAlpha() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Bits per pixel: always 32.
    virtual int GetBPP() const = 0;
    // Bytes from one row to the next (width × 4).
    virtual int GetStride() const = 0;
    virtual uint8_t* GetBuffer() = 0;
    virtual const uint8_t* GetBuffer() const = 0;

    // Fills every pixel with the colour (see the rule above).
    virtual void Clear(uint32_t argb) = 0;

    // Resamples the picture to a new size in place (smooth scaling). Returns 0, or PD_ERROR with
    // the bitmap unchanged for a size below 1 or too large, or when the engine is not loaded.
    virtual int StretchTo(int width, int height) = 0;

    // Draws the width × height area of source at (srcX, srcY) onto this bitmap at (destX, destY),
    // source over destination; areas outside either bitmap are skipped. blendMode 0 is the only
    // mode. Returns 0, or PD_ERROR for a null source, the bitmap itself or an unknown mode.
    virtual int CompositeBitmap(int destX, int destY, int width, int height, const IPD_DIBitmap* source, int srcX,
                                int srcY, int blendMode) = 0;

protected:
    ~IPD_DIBitmap() = default;
};

// A new bitmap of that format and size, transparent (opaque black for the opaque formats); null for an unknown format,
// a size below 1, or more than 2^28 pixels.
IPD_DIBitmap* PDSDK_NewDIBitmap(int format, int width, int height);

// A bitmap of the image file (PNG, JPEG, BMP, TIFF, GIF, … as the engine decodes them; UTF-8
// path): format PD_BITMAP_ARGB when the image has transparency, else PD_BITMAP_RGB. Null when
// the file cannot be read as an image or the engine is not loaded.
IPD_DIBitmap* PDSDK_LoadDIBitmap(const char* path);
