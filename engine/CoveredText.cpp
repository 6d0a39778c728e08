#include "engine/PDSDK_CoveredText.h"

#include <algorithm>
#include <cmath>

#include "engine/BoundedWork.h"
#include "engine/PageContentWork.h"
#include "engine/PageImpl.h"
#include "engine/TextLayout.h"

namespace orvend::engine {
namespace {

// Beyond this many comparisons of covers with the glyphs before them a page's later covers are
// not looked at: a page of many glyphs and many fills stays quick.
constexpr size_t kMostChecks = 20000000;

struct Glyph {
    fz_rect box;
    bool covered;
};

// A device that notes each glyph filled or stroked, and marks those an opaque rectangle painted
// later covers whole. What a soft mask's content draws, and what is drawn in a group that blends
// or is transparent, under a soft mask or in a tiling pattern, covers nothing.
struct CoverProbe {
    fz_device super;
    std::vector<Glyph>* glyphs;
    int inMask;
    int seeThrough;  // tiles open: a pattern's cell covers only where it repeats
    std::vector<bool>* open;  // the clips and groups open: whether each lets what lies under it show
    size_t checks;
};

CoverProbe* Probe(fz_device* device)
{
    return reinterpret_cast<CoverProbe*>(device);
}

bool Opaque(fz_device* device, float alpha)
{
    CoverProbe* probe = Probe(device);
    return alpha >= 1 && probe->inMask == 0 && probe->seeThrough == 0 &&
        std::none_of(probe->open->begin(), probe->open->end(), [](bool showsThrough) { return showsThrough; });
}

void NoteGlyphs(fz_context* ctx, fz_device* device, const fz_text* text, fz_matrix ctm, float alpha)
{
    CoverProbe* probe = Probe(device);
    if (probe->inMask > 0 || alpha <= 0)
        return;
    const fz_rect scissor = fz_device_current_scissor(ctx, device);
    for (const fz_text_span* span = text->head; span; span = span->next) {
        fz_matrix trm = span->trm;
        for (int i = 0; i < span->len; ++i) {
            const fz_text_item& item = span->items[i];
            if (item.gid < 0)
                continue;
            trm.e = item.x;
            trm.f = item.y;
            const fz_rect box = fz_intersect_rect(fz_transform_rect(fz_bound_glyph(ctx, span->font, item.gid, trm), ctm), scissor);
            if (!fz_is_empty_rect(box))
                probe->glyphs->push_back({box, false});
        }
    }
}

// Marks the glyphs noted so far that lie within the cover.
void Cover(fz_context* ctx, fz_device* device, fz_rect cover)
{
    CoverProbe* probe = Probe(device);
    cover = fz_intersect_rect(cover, fz_device_current_scissor(ctx, device));
    if (fz_is_empty_rect(cover) || probe->checks >= kMostChecks)
        return;
    probe->checks += probe->glyphs->size();
    for (Glyph& glyph : *probe->glyphs)
        if (!glyph.covered && fz_contains_rect(cover, glyph.box))
            glyph.covered = true;
}

// The points of a path, for telling a rectangle.
struct Corners {
    std::vector<fz_point> points;
    bool curved = false;
    int subpaths = 0;
};

const fz_path_walker kCornerWalker = {
    [](fz_context*, void* arg, float x, float y) {
        auto* corners = static_cast<Corners*>(arg);
        ++corners->subpaths;
        corners->points.push_back({x, y});
    },
    [](fz_context*, void* arg, float x, float y) { static_cast<Corners*>(arg)->points.push_back({x, y}); },
    [](fz_context*, void* arg, float, float, float, float, float, float) { static_cast<Corners*>(arg)->curved = true; },
    [](fz_context*, void*) {},
    nullptr, nullptr, nullptr,
    [](fz_context*, void* arg, float x0, float y0, float x1, float y1) {
        auto* corners = static_cast<Corners*>(arg);
        ++corners->subpaths;
        corners->points.insert(corners->points.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    },
};

// Whether the path, as ctm places it, is one rectangle upright on the page: every point a corner
// of the box around them.
bool Rectangle(fz_context* ctx, const fz_path* path, fz_matrix ctm, fz_rect& box)
{
    Corners corners;
    fz_walk_path(ctx, path, &kCornerWalker, &corners);
    if (corners.curved || corners.subpaths != 1 || corners.points.size() < 4)
        return false;
    for (fz_point& point : corners.points)
        point = fz_transform_point(point, ctm);
    box = fz_empty_rect;
    for (const fz_point& point : corners.points)
        box = fz_include_point_in_rect(box, point);
    auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
    return std::all_of(corners.points.begin(), corners.points.end(), [&](const fz_point& p) {
        return (near(p.x, box.x0) || near(p.x, box.x1)) && (near(p.y, box.y0) || near(p.y, box.y1));
    });
}

void Install(CoverProbe* probe)
{
    fz_device& d = probe->super;
    d.fill_path = [](fz_context* c, fz_device* self, const fz_path* p, int, fz_matrix m, fz_colorspace*, const float*, float a,
                     fz_color_params) {
        fz_rect box;
        if (Opaque(self, a) && Rectangle(c, p, m, box))
            Cover(c, self, box);
    };
    d.fill_text = [](fz_context* c, fz_device* self, const fz_text* t, fz_matrix m, fz_colorspace*, const float*, float a,
                     fz_color_params) { NoteGlyphs(c, self, t, m, a); };
    d.stroke_text = [](fz_context* c, fz_device* self, const fz_text* t, const fz_stroke_state*, fz_matrix m, fz_colorspace*,
                       const float*, float a, fz_color_params) { NoteGlyphs(c, self, t, m, a); };
    d.fill_image = [](fz_context* c, fz_device* self, fz_image* image, fz_matrix m, float a, fz_color_params) {
        if (Opaque(self, a) && !image->mask && !image->use_colorkey && !image->imagemask && fz_is_rectilinear(m))
            Cover(c, self, fz_transform_rect(fz_unit_rect, m));
    };
    d.clip_path = [](fz_context*, fz_device* self, const fz_path*, int, fz_matrix, fz_rect) { Probe(self)->open->push_back(false); };
    d.clip_stroke_path = [](fz_context*, fz_device* self, const fz_path*, const fz_stroke_state*, fz_matrix, fz_rect) {
        Probe(self)->open->push_back(false);
    };
    d.clip_text = [](fz_context*, fz_device* self, const fz_text*, fz_matrix, fz_rect) { Probe(self)->open->push_back(false); };
    d.clip_stroke_text = [](fz_context*, fz_device* self, const fz_text*, const fz_stroke_state*, fz_matrix, fz_rect) {
        Probe(self)->open->push_back(false);
    };
    d.clip_image_mask = [](fz_context*, fz_device* self, fz_image*, fz_matrix, fz_rect) { Probe(self)->open->push_back(true); };
    d.pop_clip = [](fz_context*, fz_device* self) {
        if (!Probe(self)->open->empty())
            Probe(self)->open->pop_back();
    };
    d.begin_mask = [](fz_context*, fz_device* self, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
        ++Probe(self)->inMask;
    };
    d.end_mask = [](fz_context*, fz_device* self) {
        --Probe(self)->inMask;
        Probe(self)->open->push_back(true);  // what is drawn until this clip is popped shows through the mask
    };
    d.begin_group = [](fz_context*, fz_device* self, fz_rect, fz_colorspace*, int, int, int blend, float alpha) {
        Probe(self)->open->push_back(blend != FZ_BLEND_NORMAL || alpha < 1);
    };
    d.end_group = [](fz_context*, fz_device* self) {
        if (!Probe(self)->open->empty())
            Probe(self)->open->pop_back();
    };
    d.begin_tile = [](fz_context*, fz_device* self, fz_rect, fz_rect, float, float, fz_matrix, int) {
        ++Probe(self)->seeThrough;
        return 0;
    };
    d.end_tile = [](fz_context*, fz_device* self) { --Probe(self)->seeThrough; };
}

std::vector<Glyph> CoveredGlyphs(fz_context* ctx, fz_display_list* list, fz_rect bounds, fz_cookie* cookie)
{
    std::vector<Glyph> glyphs;
    std::vector<bool> open;
    CoverProbe* probe = nullptr;
    fz_var(probe);
    fz_try(ctx)
        probe = fz_new_derived_device(ctx, CoverProbe);
    fz_catch(ctx)
        return glyphs;
    probe->glyphs = &glyphs;
    probe->open = &open;
    probe->inMask = 0;
    probe->seeThrough = 0;
    probe->checks = 0;
    Install(probe);
    RunProbe(ctx, list, &probe->super, bounds, cookie);
    glyphs.erase(std::remove_if(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return !g.covered; }), glyphs.end());
    return glyphs;
}

}  // namespace
}  // namespace orvend::engine

int PDSDK_GetCoveredGlyphs(IPD_Page* page, std::vector<FloatRect>& covered)
{
    using namespace orvend::engine;
    covered.clear();
    bool overBound = false;
    const int status = RunOnPageContent(page, overBound, [&](fz_context* ctx, PageImpl* impl, fz_display_list* list,
                                                             fz_rect bounds, BoundedWork& work) {
        const fz_matrix toPage = ToPageSpace(ctx, impl->FzPage());
        for (const Glyph& glyph : CoveredGlyphs(ctx, list, bounds, work.Cookie())) {
            const fz_rect box = fz_transform_rect(glyph.box, toPage);
            covered.push_back({box.x0, box.y0, box.x1, box.y1});
        }
    });
    if (status != PD_OK)
        return status;
    return overBound ? PD_OVER_BOUND : PD_OK;
}
