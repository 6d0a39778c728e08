#include "engine/ImageDecodePolicy.h"

#include <algorithm>
#include <cstdint>

namespace orvend::engine {
namespace {

// A large image seen close up: the area asked for, reaching out to an edge of the image that it
// nearly touches, or the whole image when the area is most of it.
void KeepAskedArea(int w, int h, fz_irect* subarea)
{
    const int64_t area = int64_t(subarea->x1 - subarea->x0) * (subarea->y1 - subarea->y0);
    if (area * 10 >= int64_t(w) * h * 9) {
        *subarea = fz_irect{0, 0, w, h};
        return;
    }
    if (subarea->x0 <= w / 100)
        subarea->x0 = 0;
    if (subarea->y0 <= h / 100)
        subarea->y0 = 0;
    if (subarea->x1 >= w - w / 100)
        subarea->x1 = w;
    if (subarea->y1 >= h - h / 100)
        subarea->y1 = h;
}

}  // namespace

void ChooseImageDecodeArea(void* /*arg*/, int w, int h, int l2factor, fz_irect* subarea)
{
    if (!subarea || w <= 0 || h <= 0)
        return;
    const int64_t factor = int64_t(1) << std::min(std::max(l2factor, 0), 30);
    const int64_t width = (w + factor - 1) / factor, height = (h + factor - 1) / factor;
    // Four bytes a pixel: the most a decoded image takes (CMYK, or colour with alpha).
    if (width * height * 4 > static_cast<int64_t>(kWholeImageBytes))
        KeepAskedArea(w, h, subarea);
    else
        *subarea = fz_irect{0, 0, w, h};
}

void UseImageDecodePolicy(fz_context* ctx)
{
    fz_tune_image_decode(ctx, ChooseImageDecodeArea, nullptr);
}

}  // namespace orvend::engine
