#include "engine/PaintFilter.h"

#include "engine/AreaPicture.h"

#include <cstdio>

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
    float thinnest;  // the thinnest line passed on, in the device's units; 0: as the page draws it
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

// Strokes the path, a line thinner than the thinnest as wide as that: readers draw a hairline a
// pixel wide.
void StrokeAtLeastThinnest(fz_context* ctx, PickedPaint* device, const fz_path* path, const fz_stroke_state* stroke,
                           fz_matrix ctm, fz_colorspace* space, const float* colour, float alpha, fz_color_params params)
{
    const float expansion = fz_matrix_expansion(ctm);
    if (device->thinnest <= 0 || expansion <= 0 || stroke->linewidth * expansion >= device->thinnest) {
        fz_stroke_path(ctx, device->out, path, stroke, ctm, space, colour, alpha, params);
        return;
    }
    fz_stroke_state* wider = fz_clone_stroke_state(ctx, const_cast<fz_stroke_state*>(stroke));
    fz_try(ctx)
    {
        wider->linewidth = device->thinnest / expansion;
        fz_stroke_path(ctx, device->out, path, wider, ctm, space, colour, alpha, params);
    }
    fz_always(ctx)
        fz_drop_stroke_state(ctx, wider);
    fz_catch(ctx)
        fz_rethrow(ctx);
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
            StrokeAtLeastThinnest(c, reinterpret_cast<PickedPaint*>(self), p, s, m, cs, col, a, cp);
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

// Runs the list through a filter of what pick picks onto out; throws MuPDF errors.
void RunPicked(fz_context* ctx, fz_display_list* list, fz_device* out, fz_matrix ctm, fz_rect run, const PaintPick& pick,
               float thinnest, fz_cookie* cookie)
{
    PickedPaint* filter = fz_new_derived_device(ctx, PickedPaint);
    fz_try(ctx)
    {
        filter->out = out;
        filter->inMask = 0;
        filter->painted = 0;
        filter->pick = pick;
        filter->thinnest = thinnest;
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
}

}  // namespace

bool SavePaintedArea(fz_context* ctx, fz_display_list* list, fz_rect area, fz_rect run, const PaintPick& pick,
                     const std::string& path, fz_cookie* cookie, int turns)
{
    return SaveAreaPicture(ctx, area, path, false, [&](fz_device* draw, fz_matrix ctm) {
        RunPicked(ctx, list, draw, ctm, run, pick, 0, cookie);
    }, turns);
}

bool SavePaintedDrawing(fz_context* ctx, fz_display_list* list, fz_rect area, fz_rect run, const PaintPick& pick,
                        const std::string& path, fz_cookie* cookie, int turns)
{
    const fz_matrix turn = QuarterTurns(turns);
    const fz_rect turned = fz_transform_rect(area, turn);
    const fz_matrix ctm = fz_concat(turn, fz_translate(-turned.x0, -turned.y0));
    fz_output* out = nullptr;
    fz_device* svg = nullptr;
    bool saved = false;
    fz_var(out);
    fz_var(svg);
    fz_var(saved);
    fz_try(ctx)
    {
        out = fz_new_output_with_path(ctx, path.c_str(), 0);
        svg = fz_new_svg_device(ctx, out, turned.x1 - turned.x0, turned.y1 - turned.y0, FZ_SVG_TEXT_AS_PATH, 1);
        RunPicked(ctx, list, svg, ctm, run, pick, kThinnestLinePoints, cookie);
        fz_close_device(ctx, svg);
        fz_close_output(ctx, out);
        saved = true;
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, svg);
        fz_drop_output(ctx, out);
    }
    fz_catch(ctx)
    {
        saved = false;
    }
    if (!saved)
        std::remove(path.c_str());
    return saved;
}

}  // namespace orvend::engine
