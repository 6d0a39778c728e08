#include "engine/PDSDK_PageDrawings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "engine/AreaPicture.h"
#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageContentWork.h"
#include "engine/PageImpl.h"
#include "engine/TextLayout.h"

namespace orvend::engine {
namespace {

// Paths this close (points) belong to one figure: the bars of a chart, a box and its rules.
constexpr float kFigureGap = 3;
// Beyond this many paths a page is more pattern than figures; the later ones are left out.
constexpr size_t kMostPaths = 20000;

// A path or a shading as the content list draws it: the list hands the same object to every device
// that runs it (a path it holds once, a shading it may paint at several places).
using Painted = const void*;

// Painted at several places over different pictures: it is drawn with each figure there.
constexpr int kOverSeveral = -2;

// An area painted with paths, and the last of the page's pictures (in painting order, from 0; -1
// for none) that it is painted over: a figure's parts on either side of a picture painted between
// them (a chart's frame under its background picture, its bars over it) are figures of their own,
// so that each can be stacked with the picture as the page paints them.
struct Area {
    fz_rect rect;
    int over;
};

// What the page's content paints, in MuPDF's page space: the areas of the paths filled or stroked
// and of the shadings, where each picture shows (counted as the page's pictures are,
// PDSDK_PagePictures.h), and over which picture each path and shading is painted.
struct Painting {
    std::vector<Area> areas;
    std::vector<fz_rect> pictures;
    std::map<Painted, int> over;
};

// A device that notes what the content paints into a Painting; everything else is left out.
struct PathProbe {
    fz_device super;
    Painting* painting;
    fz_rect bounds;
    int inMask;  // inside a soft mask's own content: what it draws only makes the mask
};

// The last picture painted so far that the area overlaps; -1 for none.
int PictureUnder(const Painting& painting, fz_rect area)
{
    for (size_t k = painting.pictures.size(); k-- > 0;)
        if (!fz_is_empty_rect(fz_intersect_rect(area, painting.pictures[k])))
            return static_cast<int>(k);
    return -1;
}

// Notes the path or shading painted over area; its area too unless it shows nothing.
void NoteArea(fz_context* ctx, fz_device* device, const void* object, fz_rect area, bool shows)
{
    auto* probe = reinterpret_cast<PathProbe*>(device);
    if (probe->inMask > 0)
        return;
    Painting& painting = *probe->painting;
    area = fz_intersect_rect(area, fz_device_current_scissor(ctx, device));
    const int over = PictureUnder(painting, area);
    const auto [noted, first] = painting.over.emplace(object, over);
    if (!first && noted->second != over)
        noted->second = kOverSeveral;
    if (shows && painting.areas.size() < kMostPaths && !fz_is_empty_rect(area) && !fz_is_infinite_rect(area))
        painting.areas.push_back({area, over});
}

void NotePicture(fz_context* ctx, fz_device* device, fz_matrix ctm)
{
    auto* probe = reinterpret_cast<PathProbe*>(device);
    if (probe->inMask > 0)
        return;
    const fz_rect shown = fz_intersect_rect(ShownPictureArea(ctx, device, ctm), probe->bounds);
    if (!fz_is_empty_rect(shown))
        probe->painting->pictures.push_back(shown);
}

void FillImageArea(fz_context* ctx, fz_device* device, fz_image*, fz_matrix ctm, float, fz_color_params)
{
    NotePicture(ctx, device, ctm);
}

void FillImageMaskArea(fz_context* ctx, fz_device* device, fz_image*, fz_matrix ctm, fz_colorspace*, const float*,
                       float, fz_color_params)
{
    NotePicture(ctx, device, ctm);
}

// Whether the colour is the paper's: white, or not painted at all.
bool ShowsNothing(fz_context* ctx, fz_colorspace* space, const float* colour, float alpha, fz_color_params params)
{
    if (alpha <= 0)
        return true;
    if (!space || !colour)
        return false;
    float rgb[3] = {0, 0, 0};
    fz_try(ctx)
    {
        fz_convert_color(ctx, space, colour, fz_device_rgb(ctx), rgb, nullptr, params);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return rgb[0] > 0.98f && rgb[1] > 0.98f && rgb[2] > 0.98f;
}

void FillPathArea(fz_context* ctx, fz_device* device, const fz_path* path, int, fz_matrix ctm, fz_colorspace* space,
                  const float* colour, float alpha, fz_color_params params)
{
    NoteArea(ctx, device, path, fz_bound_path(ctx, path, nullptr, ctm), !ShowsNothing(ctx, space, colour, alpha, params));
}

void StrokePathArea(fz_context* ctx, fz_device* device, const fz_path* path, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_colorspace*, const float*, float alpha, fz_color_params)
{
    NoteArea(ctx, device, path, fz_bound_path(ctx, path, stroke, ctm), alpha > 0);
}

void ShadeArea(fz_context* ctx, fz_device* device, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params)
{
    NoteArea(ctx, device, shade, fz_bound_shade(ctx, shade, ctm), alpha > 0);
}

void BeginDrawingMask(fz_context*, fz_device* device, fz_rect, int, fz_colorspace*, const float*, fz_color_params)
{
    ++reinterpret_cast<PathProbe*>(device)->inMask;
}

void EndDrawingMask(fz_context*, fz_device* device)
{
    --reinterpret_cast<PathProbe*>(device)->inMask;
}

Painting PaintingOf(fz_context* ctx, fz_display_list* list, fz_rect bounds, fz_cookie* cookie)
{
    Painting painting;
    PathProbe* probe = nullptr;
    fz_var(probe);
    fz_try(ctx)
    {
        probe = fz_new_derived_device(ctx, PathProbe);
        probe->painting = &painting;
        probe->bounds = bounds;
        probe->inMask = 0;
        probe->super.fill_path = FillPathArea;
        probe->super.stroke_path = StrokePathArea;
        probe->super.fill_shade = ShadeArea;
        probe->super.fill_image = FillImageArea;
        probe->super.fill_image_mask = FillImageMaskArea;
        probe->super.begin_mask = BeginDrawingMask;
        probe->super.end_mask = EndDrawingMask;
        fz_run_display_list(ctx, list, &probe->super, fz_identity, bounds, cookie);
        fz_close_device(ctx, &probe->super);
    }
    fz_always(ctx)
    {
        if (probe)
            fz_drop_device(ctx, &probe->super);
    }
    fz_catch(ctx)
    {
        // What was met before the failure is kept.
    }
    std::vector<Area>& areas = painting.areas;
    for (Area& area : areas)
        area.rect = fz_intersect_rect(area.rect, bounds);
    areas.erase(std::remove_if(areas.begin(), areas.end(), [](const Area& a) { return fz_is_empty_rect(a.rect); }),
                areas.end());
    return painting;
}

bool WithinFigureGap(const fz_rect& a, const fz_rect& b)
{
    return a.x0 <= b.x1 + kFigureGap && b.x0 <= a.x1 + kFigureGap && a.y0 <= b.y1 + kFigureGap &&
        b.y0 <= a.y1 + kFigureGap;
}

// The areas gathered into figures: each figure the box around areas painted over the same picture
// that touch or lie near one another, also through other areas; in the order of each figure's first
// area.
std::vector<Area> Figures(const std::vector<Area>& areas)
{
    std::vector<Area> figures;
    for (const Area& area : areas) {
        fz_rect grown = area.rect;
        size_t at = figures.size();  // the first figure it joins; the others it reaches join that one
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t k = 0; k < figures.size() && !merged; ++k) {
                if (k == at || figures[k].over != area.over || !WithinFigureGap(figures[k].rect, grown))
                    continue;
                grown = fz_union_rect(grown, figures[k].rect);
                if (at == figures.size()) {
                    at = k;
                } else {
                    figures.erase(figures.begin() + static_cast<std::ptrdiff_t>(k));
                    if (k < at)
                        --at;
                }
                merged = true;  // the grown box may reach figures looked at before
            }
        }
        if (at == figures.size())
            figures.push_back({grown, area.over});
        else
            figures[at].rect = grown;
    }
    return figures;
}

// A device that passes the paths and shadings painted over one picture, and what they need (clips,
// groups, masks, tiles), on to another device and leaves out text and images, except in a soft
// mask's own content.
struct PathsOnly {
    fz_device super;
    fz_device* out;
    int inMask;
    const std::map<Painted, int>* over;
    int picture;  // the picture they are painted over
};

fz_device* Out(fz_device* device)
{
    return reinterpret_cast<PathsOnly*>(device)->out;
}

bool MaskOnly(fz_device* device)
{
    return reinterpret_cast<PathsOnly*>(device)->inMask > 0;
}

// Whether the path or shading is painted over the figure's picture (or makes a mask).
bool InFigure(fz_device* device, const void* object)
{
    const auto* filter = reinterpret_cast<PathsOnly*>(device);
    if (filter->inMask > 0)
        return true;
    const auto found = filter->over->find(object);
    return found == filter->over->end() || found->second == kOverSeveral || found->second == filter->picture;
}

void InstallPathsOnly(PathsOnly* device)
{
    fz_device& d = device->super;
    d.fill_path = [](fz_context* c, fz_device* self, const fz_path* p, int eo, fz_matrix m, fz_colorspace* cs,
                     const float* col, float a, fz_color_params cp) {
        if (InFigure(self, p))
            fz_fill_path(c, Out(self), p, eo, m, cs, col, a, cp);
    };
    d.stroke_path = [](fz_context* c, fz_device* self, const fz_path* p, const fz_stroke_state* s, fz_matrix m,
                       fz_colorspace* cs, const float* col, float a,
                       fz_color_params cp) {
        if (InFigure(self, p))
            fz_stroke_path(c, Out(self), p, s, m, cs, col, a, cp);
    };
    d.clip_path = [](fz_context* c, fz_device* self, const fz_path* p, int eo, fz_matrix m, fz_rect r) {
        fz_clip_path(c, Out(self), p, eo, m, r);
    };
    d.clip_stroke_path = [](fz_context* c, fz_device* self, const fz_path* p, const fz_stroke_state* s, fz_matrix m,
                            fz_rect r) { fz_clip_stroke_path(c, Out(self), p, s, m, r); };
    // Text and images only where they make a mask; clips by text stay clips, so the clip stack
    // stays whole.
    d.fill_text = [](fz_context* c, fz_device* self, const fz_text* t, fz_matrix m, fz_colorspace* cs,
                     const float* col, float a, fz_color_params cp) {
        if (MaskOnly(self))
            fz_fill_text(c, Out(self), t, m, cs, col, a, cp);
    };
    d.stroke_text = [](fz_context* c, fz_device* self, const fz_text* t, const fz_stroke_state* s, fz_matrix m,
                       fz_colorspace* cs, const float* col, float a, fz_color_params cp) {
        if (MaskOnly(self))
            fz_stroke_text(c, Out(self), t, s, m, cs, col, a, cp);
    };
    d.clip_text = [](fz_context* c, fz_device* self, const fz_text* t, fz_matrix m, fz_rect r) {
        fz_clip_text(c, Out(self), t, m, r);
    };
    d.clip_stroke_text = [](fz_context* c, fz_device* self, const fz_text* t, const fz_stroke_state* s, fz_matrix m,
                            fz_rect r) { fz_clip_stroke_text(c, Out(self), t, s, m, r); };
    d.fill_shade = [](fz_context* c, fz_device* self, fz_shade* sh, fz_matrix m, float a, fz_color_params cp) {
        if (InFigure(self, sh))
            fz_fill_shade(c, Out(self), sh, m, a, cp);
    };
    d.fill_image = [](fz_context* c, fz_device* self, fz_image* i, fz_matrix m, float a, fz_color_params cp) {
        if (MaskOnly(self))
            fz_fill_image(c, Out(self), i, m, a, cp);
    };
    d.fill_image_mask = [](fz_context* c, fz_device* self, fz_image* i, fz_matrix m, fz_colorspace* cs,
                           const float* col, float a, fz_color_params cp) {
        if (MaskOnly(self))
            fz_fill_image_mask(c, Out(self), i, m, cs, col, a, cp);
    };
    d.clip_image_mask = [](fz_context* c, fz_device* self, fz_image* i, fz_matrix m, fz_rect r) {
        fz_clip_image_mask(c, Out(self), i, m, r);
    };
    d.pop_clip = [](fz_context* c, fz_device* self) { fz_pop_clip(c, Out(self)); };
    d.begin_mask = [](fz_context* c, fz_device* self, fz_rect r, int lum, fz_colorspace* cs, const float* bc,
                      fz_color_params cp) {
        ++reinterpret_cast<PathsOnly*>(self)->inMask;
        fz_begin_mask(c, Out(self), r, lum, cs, bc, cp);
    };
    d.end_mask = [](fz_context* c, fz_device* self) {
        --reinterpret_cast<PathsOnly*>(self)->inMask;
        fz_end_mask(c, Out(self));
    };
    d.begin_group = [](fz_context* c, fz_device* self, fz_rect r, fz_colorspace* cs, int iso, int ko, int bm, float a) {
        fz_begin_group(c, Out(self), r, cs, iso, ko, bm, a);
    };
    d.end_group = [](fz_context* c, fz_device* self) { fz_end_group(c, Out(self)); };
    d.begin_tile = [](fz_context* c, fz_device* self, fz_rect a, fz_rect v, float xs, float ys, fz_matrix m, int id) {
        return fz_begin_tile_id(c, Out(self), a, v, xs, ys, m, id);
    };
    d.end_tile = [](fz_context* c, fz_device* self) { fz_end_tile(c, Out(self)); };
}

// Draws the paths of the figure's area painted over its picture into a PNG with transparency; false
// when it could not.
bool SaveFigure(fz_context* ctx, fz_display_list* list, const Painting& painting, const Area& area, int turns,
                const std::string& path, fz_cookie* cookie)
{
    const fz_rect figure = area.rect;
    const fz_matrix ctm = AreaPictureMatrix(figure, turns);
    fz_pixmap* pixmap = nullptr;
    fz_device* draw = nullptr;
    PathsOnly* filter = nullptr;
    bool saved = false;
    fz_var(pixmap);
    fz_var(draw);
    fz_var(filter);
    fz_var(saved);
    fz_try(ctx)
    {
        pixmap = NewAreaPicture(ctx, figure, ctm);
        draw = fz_new_draw_device(ctx, fz_identity, pixmap);
        filter = fz_new_derived_device(ctx, PathsOnly);
        filter->out = draw;
        filter->inMask = 0;
        filter->over = &painting.over;
        filter->picture = area.over;
        InstallPathsOnly(filter);
        fz_run_display_list(ctx, list, &filter->super, ctm, fz_transform_rect(figure, ctm), cookie);
        fz_close_device(ctx, &filter->super);
        fz_close_device(ctx, draw);
        fz_save_pixmap_as_png(ctx, pixmap, path.c_str());
        saved = true;
    }
    fz_always(ctx)
    {
        if (filter)
            fz_drop_device(ctx, &filter->super);
        fz_drop_device(ctx, draw);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx)
    {
        saved = false;
    }
    if (!saved)
        std::remove(path.c_str());
    return saved;
}

// The figures of some size, at most most of them: the largest, in their order.
std::vector<Area> Largest(std::vector<Area> figures, int most)
{
    figures.erase(std::remove_if(figures.begin(), figures.end(),
                                 [](const Area& a) { return a.rect.x1 - a.rect.x0 < 1 && a.rect.y1 - a.rect.y0 < 1; }),
                  figures.end());
    if (figures.size() <= static_cast<size_t>(most))
        return figures;
    std::vector<size_t> order(figures.size());
    std::iota(order.begin(), order.end(), 0);
    auto area = [&](size_t k) {
        const fz_rect& r = figures[k].rect;
        return (r.x1 - r.x0) * (r.y1 - r.y0);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) > area(b); });
    order.resize(static_cast<size_t>(most));
    std::sort(order.begin(), order.end());
    std::vector<Area> kept;
    for (size_t k : order)
        kept.push_back(figures[k]);
    return kept;
}

FloatRect FigureRect(const fz_rect& rect)
{
    return {rect.x0, rect.y0, rect.x1, rect.y1};
}

}  // namespace
}  // namespace orvend::engine

int PDSDK_SavePageDrawings(IPD_Page* page, const std::string& pathStem, int maxDrawings,
                           std::vector<PD_PagePicture>& drawings, int turns)
{
    using namespace orvend::engine;
    drawings.clear();
    if (maxDrawings <= 0)
        return PageImpl::From(page) && PageImpl::From(page)->FzPage() && ThreadContext() ? PD_OK : PD_ERROR;
    bool overBound = false;
    const int status = RunOnPageContent(page, overBound, [&](fz_context* ctx, PageImpl* impl, fz_display_list* list,
                                                             fz_rect bounds, BoundedWork& work) {
        const Painting painting = PaintingOf(ctx, list, bounds, work.Cookie());
        const std::vector<Area> figures = Largest(Figures(painting.areas), maxDrawings);
        const fz_matrix toPage = ToPageSpace(ctx, impl->FzPage());
        for (const Area& figure : figures) {
            if (work.OverBound())
                break;
            const std::string name = pathStem + std::to_string(drawings.size() + 1) + ".png";
            if (!SaveFigure(ctx, list, painting, figure, turns, name, work.Cookie()))
                continue;
            const FloatRect placed = FigureRect(fz_transform_rect(figure.rect, toPage));
            drawings.push_back({name, placed, placed, PD_FigureLayer(figure.over)});
        }
    });
    if (status != PD_OK)
        return status;
    return overBound ? PD_OVER_BOUND : PD_OK;
}
