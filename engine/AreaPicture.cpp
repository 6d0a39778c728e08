#include "engine/AreaPicture.h"

#include <algorithm>

namespace orvend::engine {
namespace {

constexpr float kPixelsPerPoint = 150.0f / 72.0f;
constexpr float kMostPixels = 4000;

}  // namespace

fz_matrix AreaPictureMatrix(fz_rect area, int turns)
{
    float scale = kPixelsPerPoint;
    const float most = std::max(area.x1 - area.x0, area.y1 - area.y0) * scale;
    if (most > kMostPixels)
        scale *= kMostPixels / most;
    return fz_concat(fz_scale(scale, scale), fz_rotate(90.0f * static_cast<float>(((turns % 4) + 4) % 4)));
}

fz_pixmap* NewAreaPicture(fz_context* ctx, fz_rect area, fz_matrix ctm)
{
    fz_pixmap* pixmap =
        fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), fz_round_rect(fz_transform_rect(area, ctm)), nullptr, 1);
    fz_clear_pixmap(ctx, pixmap);
    return pixmap;
}

fz_rect ShownPictureArea(fz_context* ctx, fz_device* device, fz_matrix ctm)
{
    const fz_rect shown = fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), fz_device_current_scissor(ctx, device));
    return shown.x1 - shown.x0 < 1 || shown.y1 - shown.y0 < 1 ? fz_empty_rect : shown;
}

}  // namespace orvend::engine
