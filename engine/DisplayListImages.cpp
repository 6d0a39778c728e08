#include "engine/DisplayListImages.h"

#include <algorithm>

namespace orvend::engine {
namespace {

// A device that only looks at images: every other call of the content is left out.
struct ImageProbe {
    fz_device super;
    int64_t largest;
};

void Note(fz_device* device, const fz_image* image)
{
    auto* probe = reinterpret_cast<ImageProbe*>(device);
    if (image)
        probe->largest = std::max(probe->largest, int64_t(image->w) * image->h);
}

void FillImage(fz_context*, fz_device* device, fz_image* image, fz_matrix, float, fz_color_params)
{
    Note(device, image);
}

void FillImageMask(fz_context*, fz_device* device, fz_image* image, fz_matrix, fz_colorspace*, const float*, float,
                   fz_color_params)
{
    Note(device, image);
}

void ClipImageMask(fz_context*, fz_device* device, fz_image* image, fz_matrix, fz_rect)
{
    Note(device, image);
}

}  // namespace

int64_t LargestImagePixels(fz_context* ctx, fz_display_list* list, fz_cookie* cookie)
{
    if (!ctx || !list)
        return 0;
    ImageProbe* probe = nullptr;
    int64_t largest = 0;
    fz_var(probe);
    fz_var(largest);
    fz_try(ctx)
    {
        probe = fz_new_derived_device(ctx, ImageProbe);
        probe->largest = 0;
        probe->super.fill_image = FillImage;
        probe->super.fill_image_mask = FillImageMask;
        probe->super.clip_image_mask = ClipImageMask;
        fz_run_display_list(ctx, list, &probe->super, fz_identity, fz_infinite_rect, cookie);
        fz_close_device(ctx, &probe->super);
        largest = probe->largest;
    }
    fz_always(ctx)
    {
        if (probe)
            fz_drop_device(ctx, &probe->super);
    }
    fz_catch(ctx)
    {
        largest = 0;
    }
    return largest;
}

}  // namespace orvend::engine
