/*
 * Draws one rectangle of a page into a transparent pixmap and saves it as a PNG. SaveAreaPicture
 * is the whole run: it takes the mapping from AreaPictureMatrix, sizes the pixmap by it and hands
 * the same mapping to the caller's draw function. ShownPictureArea stands apart and only measures
 * what a device's clip leaves of an image.
 */
#include "engine/AreaPicture.h"

#include <algorithm>
#include <cstdio>

namespace orvend::engine {
namespace {

constexpr float kPixelsPerPoint = 150.0f / 72.0f;
constexpr float kMostPixels = 4000;

// Whether any pixel of the pixmap (R, G, B and alpha) is not transparent.
bool Inked(fz_context* ctx, fz_pixmap* pixmap)
{
    const unsigned char* samples = fz_pixmap_samples(ctx, pixmap);
    const size_t count = size_t(fz_pixmap_width(ctx, pixmap)) * size_t(fz_pixmap_height(ctx, pixmap));
    // Rows follow each other without padding, four bytes a pixel, so one index covers them.
    for (size_t k = 0; k < count; ++k)
        if (samples[k * 4 + 3] != 0)
            return true;
    return false;
}

}  // namespace

fz_matrix QuarterTurns(int turns)
{
    // Brings the count into 0 to 3 first: -1 becomes 3, which is 270 degrees.
    return fz_rotate(90.0f * static_cast<float>(((turns % 4) + 4) % 4));
}

fz_matrix AreaPictureMatrix(fz_rect area, int turns)
{
    float scale = kPixelsPerPoint;
    // A side of 2880 points would give 6000 pixels, so the scale is cut to 4000/6000 of itself;
    // 792 points give 1650 and keep it.
    const float most = std::max(area.x1 - area.x0, area.y1 - area.y0) * scale;
    if (most > kMostPixels)
        scale *= kMostPixels / most;
    return fz_concat(fz_scale(scale, scale), QuarterTurns(turns));
}

fz_pixmap* NewAreaPicture(fz_context* ctx, fz_rect area, fz_matrix ctm)
{
    fz_pixmap* pixmap =
        fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), fz_round_rect(fz_transform_rect(area, ctm)), nullptr, 1);
    // A new pixmap's samples are not initialised, and Inked relies on untouched pixels having
    // alpha 0.
    fz_clear_pixmap(ctx, pixmap);
    return pixmap;
}

bool SaveAreaPicture(fz_context* ctx, fz_rect area, const std::string& path, bool inked,
                     const std::function<void(fz_device*, fz_matrix)>& draw, int turns)
{
    const fz_matrix ctm = AreaPictureMatrix(area, turns);
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    bool saved = false;
    fz_var(pixmap);
    fz_var(device);
    fz_var(saved);
    // The minimum width belongs to the context, not the device, so it is put back even after an
    // error.
    const float thinnest = fz_graphics_min_line_width(ctx);
    fz_try(ctx)
    {
        pixmap = NewAreaPicture(ctx, area, ctm);
        // The draw device takes the thinnest line when it is made.
        fz_set_graphics_min_line_width(ctx, kThinnestLinePoints * fz_matrix_expansion(ctm));
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        draw(device, ctm);
        fz_close_device(ctx, device);
        if (!inked || Inked(ctx, pixmap)) {
            fz_save_pixmap_as_png(ctx, pixmap, path.c_str());
            saved = true;
        }
    }
    fz_always(ctx)
    {
        fz_set_graphics_min_line_width(ctx, thinnest);
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx)
    {
        saved = false;
    }
    // Also removes a file that stood at path before the call.
    if (!saved)
        std::remove(path.c_str());
    return saved;
}

fz_rect ShownPictureArea(fz_context* ctx, fz_device* device, fz_matrix ctm)
{
    const fz_rect shown = fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), fz_device_current_scissor(ctx, device));
    return shown.x1 - shown.x0 < 1 || shown.y1 - shown.y0 < 1 ? fz_empty_rect : shown;
}

}  // namespace orvend::engine
