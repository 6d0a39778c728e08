#pragma once
// Internal to the engine: the bitmap's own memory and its MuPDF views.
#include <mupdf/fitz.h>

#include <cstddef>
#include <memory>

#include "engine/IPD_DIBitmap.h"

namespace orvend::engine {

class DIBitmapImpl final : public IPD_DIBitmap {
public:
    // Null for an unknown format, a bad size or when memory runs out.
    static DIBitmapImpl* Create(int format, int width, int height);
    // The same without clearing: for a caller that writes every pixel before anyone reads them
    // (the viewer's back buffer). Fresh memory is slow to touch; touching it twice doubles that.
    static DIBitmapImpl* CreateForOverwrite(int format, int width, int height);
    // The implementation behind an interface pointer of this engine (null stays null).
    static DIBitmapImpl* From(IPD_DIBitmap* bitmap) { return static_cast<DIBitmapImpl*>(bitmap); }
    static const DIBitmapImpl* From(const IPD_DIBitmap* bitmap) { return static_cast<const DIBitmapImpl*>(bitmap); }

    static bool IsKnownFormat(int format);
    static bool IsAcceptableSize(int width, int height);

    void Release() override;
    int GetFormat() const override { return m_format; }
    bool HasAlpha() const override { return m_format == PD_BITMAP_ARGB; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    int GetBPP() const override { return 32; }
    int GetStride() const override { return m_width * 4; }
    uint8_t* GetBuffer() override { return m_pixels.get(); }
    const uint8_t* GetBuffer() const override { return m_pixels.get(); }
    void Clear(uint32_t argb) override;
    int StretchTo(int width, int height) override;
    int CompositeBitmap(int destX, int destY, int width, int height, const IPD_DIBitmap* source, int srcX, int srcY,
                        int blendMode) override;

    // Takes a new size, keeping the memory when the new pixels fit in it and fill at least half
    // of it, so that a window growing and shrinking by some pixels does not allocate each time;
    // otherwise the old memory is freed before the new is taken. The pixels are undefined
    // afterwards. False for a bad size (the bitmap unchanged) or when memory runs out (the
    // bitmap is then empty, 0 × 0, and only fit to be released).
    bool Reshape(int width, int height);
    size_t CapacityBytes() const { return m_capacity; }

    uint8_t* Row(int y) { return m_pixels.get() + static_cast<size_t>(y) * GetStride(); }
    const uint8_t* Row(int y) const { return m_pixels.get() + static_cast<size_t>(y) * GetStride(); }

    // A MuPDF pixmap (BGR with alpha) over rows top to bottom − 1 of this bitmap's memory, no copy.
    // The caller drops it before the bitmap goes. Throws MuPDF errors (call inside fz_try).
    fz_pixmap* NewRowsPixmap(fz_context* ctx, int top, int bottom);

private:
    DIBitmapImpl(int format, int width, int height, std::unique_ptr<uint8_t[]> pixels);
    // For the opaque formats: every alpha byte back to 255 (smooth scaling may soften the edges).
    void KeepOpaque();

    int m_format;
    int m_width;
    int m_height;
    std::unique_ptr<uint8_t[]> m_pixels;
    size_t m_capacity;  // bytes of m_pixels
};

}  // namespace orvend::engine
