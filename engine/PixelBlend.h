#pragma once
// Internal to the engine: pixel arithmetic on premultiplied BGRA bytes.
#include <cstdint>

namespace orvend::engine {

// x·a/255 rounded, for bytes.
inline uint8_t MulDiv255(unsigned x, unsigned a)
{
    const unsigned t = x * a + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// The premultiplied BGRA bytes of a straight ARGB colour whose alpha is replaced by alpha.
struct PremultipliedColor {
    uint8_t b, g, r, a;
};

inline PremultipliedColor Premultiply(uint32_t argb, unsigned alpha)
{
    return {MulDiv255(argb & 0xFF, alpha), MulDiv255((argb >> 8) & 0xFF, alpha), MulDiv255((argb >> 16) & 0xFF, alpha),
            static_cast<uint8_t>(alpha)};
}

// Source over destination for one pixel of 4 premultiplied bytes.
inline void BlendPixel(uint8_t* dst, const uint8_t* src)
{
    const unsigned sa = src[3];
    if (sa == 255) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 255;
        return;
    }
    if (sa == 0)
        return;
    const unsigned keep = 255 - sa;
    for (int i = 0; i < 4; ++i)
        dst[i] = static_cast<uint8_t>(src[i] + MulDiv255(dst[i], keep));
}

inline void BlendPixel(uint8_t* dst, const PremultipliedColor& color)
{
    const uint8_t src[4] = {color.b, color.g, color.r, color.a};
    BlendPixel(dst, src);
}

}  // namespace orvend::engine
