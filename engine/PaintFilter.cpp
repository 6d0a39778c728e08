#include "engine/PaintFilter.h"

#include "engine/AreaPicture.h"

namespace orvend::engine {
namespace {

// A device that passes what the pick picks and what it needs (clips, groups, masks, tiles) on to
// another device, and leaves out text and the rest, except in a soft mask's own content.
struct PickedPaint {
    fz_device super;
    fz_device* out;
    int inMask;
    int painted;  // paths, shadings and pictures painted so far
    PaintPick pick;
};

fz_device* PickedOut(fz_device* device)
{
    return reinterpret_cast<PickedPaint*>(device)->out;
}

bool PickedMaskOnly(fz_device* device)
{
    return reinterpret_cast<PickedPaint*>(device)->inMask > 0;
}

// Whether the path or shading is passed on: within a soft mask's content always (it makes the
// mask), else when it is painted within the figure's part.
bool PassPickedPath(fz_device* device)
{
    auto* paths = reinterpret_cast<PickedPaint*>(device);
    if (paths->inMask > 0)
        return true;
    const int order = paths->painted++;
    const PaintPick& pick = paths->pick;
    return pick.firstPath < 0 ? pick.picture < 0 : order >= pick.firstPath && order <= pick.lastPath;
}

// Whether the picture is passed on: within a soft mask's content always, else when picked.
bool PassPickedPicture(fz_device* device)
{
    auto* paths = reinterpret_cast<PickedPaint*>(device);
    if (paths->inMask > 0)
        return true;
    return paths->painted++ == paths->pick.picture;
}

void InstallPicked(PickedPaint* device)
{
    fz_device& d = device->super;
    d.fill_path = [](fz_context* c, fz_device* self, const fz_path* p, int eo, fz_matrix m, fz_colorspace* cs,
                     const float* col, float a, fz_color_params cp) {
        if (PassPickedPath(self))
            fz_fill_path(c, PickedOut(self), p, eo, m, cs, col, a, cp);
    };
    d.stroke_path = [](fz_context* c, fz_device* self, const fz_path* p, const fz_stroke_state* s, fz_matrix m,
                       fz_colorspace* cs, const float* col, float a,
                       fz_color_params cp) {
        if (PassPickedPath(self))
            fz_stroke_path(c, PickedOut(self), p, s, m, cs, col, a, cp);
    };
    d.clip_path = [](fz_context* c, fz_device* self, const fz_path* p, int eo, fz_matrix m, fz_rect r) {
        fz_clip_path(c, PickedOut(self), p, eo, m, r);
    };
    d.clip_stroke_path = [](fz_context* c, fz_device* self, const fz_path* p, const fz_stroke_state* s, fz_matrix m,
                            fz_rect r) { fz_clip_stroke_path(c, PickedOut(self), p, s, m, r); };
    // Text only where it makes a mask; clips by text stay clips, so the clip stack
    // stays whole.
    d.fill_text = [](fz_context* c, fz_device* self, const fz_text* t, fz_matrix m, fz_colorspace* cs,
                     const float* col, float a, fz_color_params cp) {
        if (PickedMaskOnly(self))
            fz_fill_text(c, PickedOut(self), t, m, cs, col, a, cp);
    };
    d.stroke_text = [](fz_context* c, fz_device* self, const fz_text* t, const fz_stroke_state* s, fz_matrix m,
                       fz_colorspace* cs, const float* col, float a, fz_color_params cp) {
        if (PickedMaskOnly(self))
            fz_stroke_text(c, PickedOut(self), t, s, m, cs, col, a, cp);
    };
    d.clip_text = [](fz_context* c, fz_device* self, const fz_text* t, fz_matrix m, fz_rect r) {
        fz_clip_text(c, PickedOut(self), t, m, r);
    };
    d.clip_stroke_text = [](fz_context* c, fz_device* self, const fz_text* t, const fz_stroke_state* s, fz_matrix m,
                            fz_rect r) { fz_clip_stroke_text(c, PickedOut(self), t, s, m, r); };
    d.fill_shade = [](fz_context* c, fz_device* self, fz_shade* sh, fz_matrix m, float a, fz_color_params cp) {
        if (PassPickedPath(self))
            fz_fill_shade(c, PickedOut(self), sh, m, a, cp);
    };
    d.fill_image = [](fz_context* c, fz_device* self, fz_image* i, fz_matrix m, float a, fz_color_params cp) {
        if (PassPickedPicture(self))
            fz_fill_image(c, PickedOut(self), i, m, a, cp);
    };
    d.fill_image_mask = [](fz_context* c, fz_device* self, fz_image* i, fz_matrix m, fz_colorspace* cs,
                           const float* col, float a, fz_color_params cp) {
        if (PassPickedPicture(self))
            fz_fill_image_mask(c, PickedOut(self), i, m, cs, col, a, cp);
    };
    d.clip_image_mask = [](fz_context* c, fz_device* self, fz_image* i, fz_matrix m, fz_rect r) {
        fz_clip_image_mask(c, PickedOut(self), i, m, r);
    };
    d.pop_clip = [](fz_context* c, fz_device* self) { fz_pop_clip(c, PickedOut(self)); };
    d.begin_mask = [](fz_context* c, fz_device* self, fz_rect r, int lum, fz_colorspace* cs, const float* bc,
                      fz_color_params cp) {
        ++reinterpret_cast<PickedPaint*>(self)->inMask;
        fz_begin_mask(c, PickedOut(self), r, lum, cs, bc, cp);
    };
    d.end_mask = [](fz_context* c, fz_device* self) {
        --reinterpret_cast<PickedPaint*>(self)->inMask;
        fz_end_mask(c, PickedOut(self));
    };
    d.begin_group = [](fz_context* c, fz_device* self, fz_rect r, fz_colorspace* cs, int iso, int ko, int bm, float a) {
        fz_begin_group(c, PickedOut(self), r, cs, iso, ko, bm, a);
    };
    d.end_group = [](fz_context* c, fz_device* self) { fz_end_group(c, PickedOut(self)); };
    d.begin_tile = [](fz_context* c, fz_device* self, fz_rect a, fz_rect v, float xs, float ys, fz_matrix m, int id) {
        return fz_begin_tile_id(c, PickedOut(self), a, v, xs, ys, m, id);
    };
    d.end_tile = [](fz_context* c, fz_device* self) { fz_end_tile(c, PickedOut(self)); };
}

}  // namespace

bool SavePaintedArea(fz_context* ctx, fz_display_list* list, fz_rect area, fz_rect run, const PaintPick& pick,
                     const std::string& path, fz_cookie* cookie, int turns)
{
    return SaveAreaPicture(ctx, area, path, false, [&](fz_device* draw, fz_matrix ctm) {
        PickedPaint* filter = fz_new_derived_device(ctx, PickedPaint);
        fz_try(ctx)
        {
            filter->out = draw;
            filter->inMask = 0;
            filter->painted = 0;
            filter->pick = pick;
            InstallPicked(filter);
            fz_run_display_list(ctx, list, &filter->super, ctm, fz_transform_rect(run, ctm), cookie);
            fz_close_device(ctx, &filter->super);
        }
        fz_always(ctx)
        {
            fz_drop_device(ctx, &filter->super);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
    }, turns);
}

}  // namespace orvend::engine
