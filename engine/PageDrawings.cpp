#include "engine/PDSDK_PageDrawings.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/AreaPicture.h"
#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageContentWork.h"
#include "engine/PageImpl.h"
#include "engine/PaintFilter.h"
#include "engine/TextLayout.h"

namespace orvend::engine {
namespace {

// Paths this close (points) belong to one figure: the bars of a chart, a box and its rules.
constexpr float kFigureGap = 3;
// Beyond this many paths a page is more pattern than figures; the later ones are left out.
constexpr size_t kMostPaths = 20000;
// Beyond this many comparisons of white fills with what lies under them a page's white fills are
// taken as over bare paper: a page of many white fills over many paths stays quick.
constexpr size_t kMostCoverChecks = 4000000;

// A path filled or stroked or a shading, in MuPDF's page space, and where it is painted.
struct PathArea {
    fz_rect area;
    int order;
};

// A device that notes the area of every path filled or stroked and every shading, in MuPDF's page
// space, and where each picture is painted over them; everything else is left out.
struct PathProbe {
    fz_device super;
    std::vector<PathArea>* areas;
    std::vector<PathArea>* pictures;
    int inMask;  // inside a soft mask's own content: what it draws only makes the mask
    int painted;  // paths, shadings and pictures painted so far (PD_PagePicture::order)
    fz_rect under;  // the box around the areas and pictures noted so far
    size_t coverChecks;  // areas a white fill was compared with so far
};

bool Overlap(const fz_rect& a, const fz_rect& b)
{
    const fz_rect shared = fz_intersect_rect(a, b);
    return shared.x1 - shared.x0 >= 1 && shared.y1 - shared.y0 >= 1;
}

// The area as the current clip lets it show.
fz_rect Scissored(fz_context* ctx, fz_device* device, fz_rect area)
{
    return fz_intersect_rect(area, fz_device_current_scissor(ctx, device));
}

// Counts a path, shading or picture painted; its order, -1 for what a soft mask's content draws.
int Painted(fz_device* device)
{
    auto* probe = reinterpret_cast<PathProbe*>(device);
    return probe->inMask > 0 ? -1 : probe->painted++;
}

void NoteArea(fz_context* ctx, fz_device* device, fz_rect area, int order)
{
    auto* probe = reinterpret_cast<PathProbe*>(device);
    if (order < 0 || probe->areas->size() >= kMostPaths)
        return;
    area = Scissored(ctx, device, area);
    if (!fz_is_empty_rect(area) && !fz_is_infinite_rect(area)) {
        probe->areas->push_back({area, order});
        probe->under = fz_union_rect(probe->under, area);
    }
}

void NotePicture(fz_context* ctx, fz_device* device, fz_matrix ctm)
{
    auto* probe = reinterpret_cast<PathProbe*>(device);
    const int order = Painted(device);
    if (order < 0 || probe->pictures->size() >= kMostPaths)
        return;
    const fz_rect area = Scissored(ctx, device, fz_transform_rect(fz_unit_rect, ctm));
    if (!fz_is_empty_rect(area)) {
        probe->pictures->push_back({area, order});
        probe->under = fz_union_rect(probe->under, area);
    }
}

// Whether a path, shading or picture noted before lies under the area: a white fill there covers
// it (a poster's white panels over its coloured ground) and shows as white; over bare paper it
// shows nothing. Past kMostCoverChecks comparisons on a page, white fills count as over paper.
bool CoversPainted(fz_device* device, const fz_rect& area)
{
    auto* probe = reinterpret_cast<PathProbe*>(device);
    if (probe->coverChecks >= kMostCoverChecks || !Overlap(probe->under, area))
        return false;
    probe->coverChecks += probe->areas->size() + probe->pictures->size();
    auto under = [&](const PathArea& a) { return Overlap(a.area, area); };
    // The latest first: what a panel covers was mostly painted just before it.
    return std::any_of(probe->areas->rbegin(), probe->areas->rend(), under) ||
        std::any_of(probe->pictures->rbegin(), probe->pictures->rend(), under);
}

// Whether the colour is the paper's: white.
bool PaperWhite(fz_context* ctx, fz_colorspace* space, const float* colour, fz_color_params params)
{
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
    const int order = Painted(device);
    if (alpha <= 0 || order < 0)
        return;
    const fz_rect area = fz_bound_path(ctx, path, nullptr, ctm);
    if (!PaperWhite(ctx, space, colour, params) || CoversPainted(device, Scissored(ctx, device, area)))
        NoteArea(ctx, device, area, order);
}

void StrokePathArea(fz_context* ctx, fz_device* device, const fz_path* path, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_colorspace*, const float*, float alpha, fz_color_params)
{
    const int order = Painted(device);
    if (alpha > 0)
        NoteArea(ctx, device, fz_bound_path(ctx, path, stroke, ctm), order);
}

void ShadeArea(fz_context* ctx, fz_device* device, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params)
{
    const int order = Painted(device);
    if (alpha > 0)
        NoteArea(ctx, device, fz_bound_shade(ctx, shade, ctm), order);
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

void BeginDrawingMask(fz_context*, fz_device* device, fz_rect, int, fz_colorspace*, const float*, fz_color_params)
{
    ++reinterpret_cast<PathProbe*>(device)->inMask;
}

void EndDrawingMask(fz_context*, fz_device* device)
{
    --reinterpret_cast<PathProbe*>(device)->inMask;
}

// What the content list paints within the page's bounds: the paths' and shadings' areas, and
// the pictures'.
struct Painting {
    std::vector<PathArea> areas, pictures;
};

Painting PathAreas(fz_context* ctx, fz_display_list* list, fz_rect bounds, fz_cookie* cookie)
{
    Painting painting;
    PathProbe* probe = nullptr;
    fz_var(probe);
    fz_try(ctx)
    {
        probe = fz_new_derived_device(ctx, PathProbe);
        probe->areas = &painting.areas;
        probe->pictures = &painting.pictures;
        probe->inMask = 0;
        probe->painted = 0;
        probe->under = fz_empty_rect;
        probe->coverChecks = 0;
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
    for (PathArea& area : painting.areas)
        area.area = fz_intersect_rect(area.area, bounds);
    painting.areas.erase(std::remove_if(painting.areas.begin(), painting.areas.end(),
                                        [](const PathArea& a) { return fz_is_empty_rect(a.area); }),
                         painting.areas.end());
    return painting;
}

bool WithinFigureGap(const fz_rect& a, const fz_rect& b)
{
    return a.x0 <= b.x1 + kFigureGap && b.x0 <= a.x1 + kFigureGap && a.y0 <= b.y1 + kFigureGap &&
        b.y0 <= a.y1 + kFigureGap;
}

// A figure: the box around its paths and which areas they are.
struct Figure {
    fz_rect box;
    std::vector<size_t> members;
};

// The areas gathered into figures: each figure the box around areas that touch or lie near one
// another, also through other areas; in the order of each figure's first area.
std::vector<Figure> Figures(const std::vector<PathArea>& areas)
{
    std::vector<Figure> figures;
    for (size_t a = 0; a < areas.size(); ++a) {
        Figure grown{areas[a].area, {a}};
        size_t at = figures.size();  // the first figure it joins; the others it reaches join that one
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t k = 0; k < figures.size() && !merged; ++k) {
                if (k == at || !WithinFigureGap(figures[k].box, grown.box))
                    continue;
                grown.box = fz_union_rect(grown.box, figures[k].box);
                grown.members.insert(grown.members.end(), figures[k].members.begin(), figures[k].members.end());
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
            figures.push_back(std::move(grown));
        else
            figures[at] = std::move(grown);
    }
    return figures;
}

// A figure, or the part of one painted between two pictures that lie over it: the paths painted
// from first to last (all paths within its box when it is whole).
struct FigurePart {
    fz_rect box;
    int first, last;
    bool whole;
};

// Each figure parted where a picture painted between two of its paths lies over it (a chart's
// frame, then its gradient picture, then its bars): one picture of the whole would lie either
// under the gradient, hiding the bars, or over it, hiding the gradient. In painting order.
std::vector<FigurePart> Parted(const std::vector<Figure>& figures, const Painting& painting)
{
    std::vector<FigurePart> parts;
    for (const Figure& figure : figures) {
        std::vector<size_t> members = figure.members;
        std::sort(members.begin(), members.end(),
                  [&](size_t a, size_t b) { return painting.areas[a].order < painting.areas[b].order; });
        const size_t start = parts.size();
        for (size_t m = 0; m < members.size(); ++m) {
            const PathArea& area = painting.areas[members[m]];
            const bool between = m > 0 && std::any_of(painting.pictures.begin(), painting.pictures.end(), [&](const PathArea& p) {
                return p.order > painting.areas[members[m - 1]].order && p.order < area.order && Overlap(p.area, figure.box);
            });
            if (m == 0 || between)
                parts.push_back({area.area, area.order, area.order, false});
            FigurePart& part = parts.back();
            part.box = fz_union_rect(part.box, area.area);
            part.last = area.order;
        }
        if (parts.size() == start + 1)
            parts.back() = {figure.box, parts.back().first, parts.back().last, true};
    }
    std::stable_sort(parts.begin(), parts.end(), [](const FigurePart& a, const FigurePart& b) { return a.first < b.first; });
    return parts;
}

// Draws the paths of the figure's area into a PNG with transparency; false when it could not. A
// part draws only its own paths: the content is run over the whole page, as it was counted.
bool SaveFigure(fz_context* ctx, fz_display_list* list, const FigurePart& part, fz_rect bounds, int turns, bool drawing,
                const std::string& path, fz_cookie* cookie)
{
    PaintPick pick;
    pick.firstPath = part.whole ? -1 : part.first;
    pick.lastPath = part.last;
    const fz_rect run = part.whole ? part.box : bounds;
    return drawing ? SavePaintedDrawing(ctx, list, part.box, run, pick, path, cookie, turns)
                   : SavePaintedArea(ctx, list, part.box, run, pick, path, cookie, turns);
}

// The figures of some size, at most most of them: the largest, in their order.
std::vector<FigurePart> Largest(std::vector<FigurePart> figures, int most)
{
    figures.erase(std::remove_if(figures.begin(), figures.end(),
                                 [](const FigurePart& f) { return f.box.x1 - f.box.x0 < 1 && f.box.y1 - f.box.y0 < 1; }),
                  figures.end());
    if (figures.size() <= static_cast<size_t>(most))
        return figures;
    std::vector<size_t> order(figures.size());
    std::iota(order.begin(), order.end(), 0);
    auto area = [&](size_t k) {
        const fz_rect& box = figures[k].box;
        return (box.x1 - box.x0) * (box.y1 - box.y0);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) > area(b); });
    order.resize(static_cast<size_t>(most));
    std::sort(order.begin(), order.end());
    std::vector<FigurePart> kept;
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
                           std::vector<PD_PagePicture>& drawings, int turns, bool asDrawings)
{
    using namespace orvend::engine;
    drawings.clear();
    if (maxDrawings <= 0)
        return PageImpl::From(page) && PageImpl::From(page)->FzPage() && ThreadContext() ? PD_OK : PD_ERROR;
    bool overBound = false;
    const int status = RunOnPageContent(page, overBound, [&](fz_context* ctx, PageImpl* impl, fz_display_list* list,
                                                             fz_rect bounds, BoundedWork& work) {
        const Painting painting = PathAreas(ctx, list, bounds, work.Cookie());
        const std::vector<FigurePart> figures = Largest(Parted(Figures(painting.areas), painting), maxDrawings);
        const fz_matrix toPage = ToPageSpace(ctx, impl->FzPage());
        for (const FigurePart& figure : figures) {
            if (work.OverBound())
                break;
            const std::string name = pathStem + std::to_string(drawings.size() + 1) + (asDrawings ? ".svg" : ".png");
            if (!SaveFigure(ctx, list, figure, bounds, turns, asDrawings, name, work.Cookie()))
                continue;
            const FloatRect placed = FigureRect(fz_transform_rect(figure.box, toPage));
            drawings.push_back({name, placed, placed, figure.first});
        }
    });
    if (status != PD_OK)
        return status;
    return overBound ? PD_OVER_BOUND : PD_OK;
}
