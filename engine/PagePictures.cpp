#include "engine/PDSDK_PagePictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/AnnotDrawing.h"
#include "engine/AreaPicture.h"
#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageContentWork.h"
#include "engine/PageImpl.h"
#include "engine/PaintFilter.h"
#include "engine/TextLayout.h"
#include "engine/content/ImageFiles.h"

namespace orvend::engine {
namespace {

// One picture as the content draws it, in MuPDF's page space.
struct Drawn {
    fz_image* image;
    fz_matrix ctm;
    fz_rect placed;
    fz_rect shown;
    float colour[3];
    float alpha;  // the share of it that shows (the page's constant alpha)
    int order;
    bool shaped;  // drawn through a clip of another shape than an upright rectangle: text, a turned or curved path
    std::string clipped;  // that picture as the clip shows it, written
};

// A device that notes the pictures drawn and where; every other call of the content is left out.
struct PictureProbe {
    fz_device super;
    std::vector<Drawn>* drawn;
    size_t limit;
    int inMask;  // inside a soft mask's own content: what it draws only makes the mask
    int painted;  // paths, shadings and pictures painted so far (PD_PagePicture::order)
    std::vector<bool> clips;  // the clips in force, innermost last: whether each cuts a shape
};

void PushClip(fz_device* device, bool shape)
{
    reinterpret_cast<PictureProbe*>(device)->clips.push_back(shape);
}

// The points of a path as the page places them; curved: whether it has curves.
struct PathPoints {
    fz_matrix ctm;
    std::vector<fz_point> points;
    bool curved = false;
};

// Whether the path, placed by ctm, is a rectangle upright on the page: each of its points lies on
// a side of its box.
bool UprightRectangle(fz_context* ctx, const fz_path* path, fz_matrix ctm)
{
    fz_path_walker walker{};
    walker.moveto = [](fz_context*, void* arg, float x, float y) {
        auto& look = *static_cast<PathPoints*>(arg);
        look.points.push_back(fz_transform_point_xy(x, y, look.ctm));
    };
    walker.lineto = walker.moveto;
    walker.curveto = [](fz_context*, void* arg, float, float, float, float, float, float) {
        static_cast<PathPoints*>(arg)->curved = true;
    };
    PathPoints look;
    look.ctm = ctm;
    fz_walk_path(ctx, path, &walker, &look);
    if (look.curved || look.points.empty())
        return !look.curved;
    fz_rect box = fz_empty_rect;
    for (const fz_point& point : look.points)
        box = fz_include_point_in_rect(box, point);
    const float near = 0.01f;
    return std::all_of(look.points.begin(), look.points.end(), [&](const fz_point& p) {
        return (std::abs(p.x - box.x0) < near || std::abs(p.x - box.x1) < near) &&
               (std::abs(p.y - box.y0) < near || std::abs(p.y - box.y1) < near);
    });
}

void InstallClipProbe(fz_device& d)
{
    // A turned or curved clip shows a shape of the picture that no crop of it can: the pictures
    // turned on a page and clipped to their turned edges showed what lay beyond those edges.
    d.clip_path = [](fz_context* ctx, fz_device* self, const fz_path* path, int, fz_matrix ctm, fz_rect) {
        PushClip(self, !UprightRectangle(ctx, path, ctm));
    };
    d.clip_stroke_path = [](fz_context*, fz_device* self, const fz_path*, const fz_stroke_state*, fz_matrix, fz_rect) {
        PushClip(self, false);
    };
    d.clip_text = [](fz_context*, fz_device* self, const fz_text*, fz_matrix, fz_rect) { PushClip(self, true); };
    d.clip_stroke_text = [](fz_context*, fz_device* self, const fz_text*, const fz_stroke_state*, fz_matrix, fz_rect) {
        PushClip(self, true);
    };
    d.clip_image_mask = [](fz_context*, fz_device* self, fz_image*, fz_matrix, fz_rect) { PushClip(self, false); };
    d.pop_clip = [](fz_context*, fz_device* self) {
        auto& clips = reinterpret_cast<PictureProbe*>(self)->clips;
        if (!clips.empty())
            clips.pop_back();
    };
}

// Counts a path or shading painted: pictures are painted in order among them.
void CountPainted(fz_device* device)
{
    auto* probe = reinterpret_cast<PictureProbe*>(device);
    if (probe->inMask == 0)
        ++probe->painted;
}

void Note(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, const float colour[3], float alpha)
{
    auto* probe = reinterpret_cast<PictureProbe*>(device);
    if (probe->inMask > 0)
        return;
    const int order = probe->painted++;
    if (!image || probe->drawn->size() >= probe->limit)
        return;
    const fz_rect placed = fz_transform_rect(fz_unit_rect, ctm);
    const fz_rect shown = ShownPictureArea(ctx, device, ctm);
    if (fz_is_empty_rect(shown))
        return;
    const bool shaped = std::find(probe->clips.begin(), probe->clips.end(), true) != probe->clips.end();
    probe->drawn->push_back({fz_keep_image(ctx, image), ctm, placed, shown, {colour[0], colour[1], colour[2]},
                             std::clamp(alpha, 0.0f, 1.0f), order, shaped, {}});
}

void FillPicture(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, float alpha, fz_color_params)
{
    const float black[3] = {0, 0, 0};
    Note(ctx, device, image, ctm, black, alpha);
}

void FillPictureMask(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, fz_colorspace* space,
                   const float* colour, float alpha, fz_color_params params)
{
    float rgb[3] = {0, 0, 0};
    fz_try(ctx)
    {
        if (space && colour)
            fz_convert_color(ctx, space, colour, fz_device_rgb(ctx), rgb, nullptr, params);
    }
    fz_catch(ctx)
    {
        rgb[0] = rgb[1] = rgb[2] = 0;
    }
    Note(ctx, device, image, ctm, rgb, alpha);
}

void BeginPictureMask(fz_context*, fz_device* device, fz_rect, int, fz_colorspace*, const float*, fz_color_params)
{
    ++reinterpret_cast<PictureProbe*>(device)->inMask;
}

void EndPictureMask(fz_context*, fz_device* device)
{
    --reinterpret_cast<PictureProbe*>(device)->inMask;
    PushClip(device, false);  // the mask is in force until its clip is popped
}

// The pictures the content list draws within the page's bounds, in MuPDF's page space; painted
// is set to how many paths, shadings and pictures it paints.
std::vector<Drawn> DrawnPictures(fz_context* ctx, fz_display_list* list, fz_rect bounds, size_t limit,
                                 fz_cookie* cookie, int& painted)
{
    std::vector<Drawn> drawn;
    PictureProbe* probe = nullptr;
    fz_var(probe);
    fz_try(ctx)
    {
        probe = fz_new_derived_device(ctx, PictureProbe);
        new (&probe->clips) std::vector<bool>();
        probe->drawn = &drawn;
        probe->limit = limit;
        probe->inMask = 0;
        probe->painted = 0;
        probe->super.fill_path = [](fz_context*, fz_device* d, const fz_path*, int, fz_matrix, fz_colorspace*,
                                    const float*, float, fz_color_params) { CountPainted(d); };
        probe->super.stroke_path = [](fz_context*, fz_device* d, const fz_path*, const fz_stroke_state*, fz_matrix,
                                      fz_colorspace*, const float*, float, fz_color_params) { CountPainted(d); };
        probe->super.fill_shade = [](fz_context*, fz_device* d, fz_shade*, fz_matrix, float, fz_color_params) {
            CountPainted(d);
        };
        InstallClipProbe(probe->super);
        probe->super.begin_mask = BeginPictureMask;
        probe->super.end_mask = EndPictureMask;
        probe->super.fill_image = FillPicture;
        probe->super.fill_image_mask = FillPictureMask;
        fz_run_display_list(ctx, list, &probe->super, fz_identity, bounds, cookie);
        fz_close_device(ctx, &probe->super);
    }
    fz_always(ctx)
    {
        if (probe) {
            painted = probe->painted;
            probe->clips.~vector();
            fz_drop_device(ctx, &probe->super);
        }
    }
    fz_catch(ctx)
    {
        // What was met before the failure is kept.
    }
    for (Drawn& picture : drawn)
        picture.shown = fz_intersect_rect(picture.shown, bounds);
    return drawn;
}

// How a picture is turned, mirrored or skewed, whatever its size, and how much of it shows: the
// same image drawn alike is written once.
std::array<int, 5> Look(fz_matrix ctm, float alpha)
{
    auto step = [](float value) { return static_cast<int>(std::lround(value * 1000)); };
    if (content::IsUpright(ctm))
        return {1, 0, 0, 1, step(alpha)};
    const float across = std::max(1e-6f, std::hypot(ctm.a, ctm.b)), down = std::max(1e-6f, std::hypot(ctm.c, ctm.d));
    return {step(ctm.a / across), step(ctm.b / across), step(ctm.c / down), step(ctm.d / down), step(alpha)};
}

// Whether the annotation is shown as a picture of itself: not a form field whose value is text
// (the converter sets it as text), nor a popup or a link (never drawn as such).
bool ShownAsPicture(fz_context* ctx, pdf_annot* annot)
{
    switch (pdf_annot_type(ctx, annot)) {
    case PDF_ANNOT_POPUP:
    case PDF_ANNOT_LINK:
        return false;
    case PDF_ANNOT_WIDGET:
        switch (pdf_widget_type(ctx, annot)) {
        case PDF_WIDGET_TYPE_BUTTON:
        case PDF_WIDGET_TYPE_CHECKBOX:
        case PDF_WIDGET_TYPE_RADIOBUTTON:
        case PDF_WIDGET_TYPE_SIGNATURE:
            return true;
        default:
            return false;
        }
    default:
        return true;
    }
}

// Draws the annotation as the page shows it into a PNG with transparency of its area; false when
// it could not or it shows nothing.
bool SaveAnnotation(fz_context* ctx, pdf_page* page, pdf_annot* annot, fz_rect area, int turns, const std::string& path,
                    fz_cookie* cookie)
{
    return SaveAreaPicture(ctx, area, path, true, [&](fz_device* device, fz_matrix ctm) {
        RunAnnotation(ctx, page, pdf_to_num(ctx, pdf_annot_obj(ctx, annot)), device, ctm, kViewUsage, cookie);
    }, turns);
}

// The annotations the page shows (a stamp, a note's icon), each drawn as a picture of its area:
// readers draw their appearances over the page's content, images, drawings and words alike.
void SaveAnnotationPictures(fz_context* ctx, PageImpl* impl, fz_rect bounds, fz_matrix toPage, int turns,
                            const std::string& pathStem, size_t limit, int painted, std::vector<PD_PagePicture>& pictures,
                            fz_cookie* cookie)
{
    pdf_page* page = pdf_page_from_fz_page(ctx, impl->FzPage());
    if (!page)
        return;
    BringAppearancesUpToDate(ctx, page);
    int number = 0;
    auto save = [&](pdf_annot* annot) {
        fz_rect area = fz_empty_rect;
        fz_var(area);
        fz_try(ctx)
        {
            if (ShownAsPicture(ctx, annot))
                area = fz_intersect_rect(pdf_bound_annot(ctx, annot), bounds);
        }
        fz_catch(ctx)
        {
            area = fz_empty_rect;
        }
        if (area.x1 - area.x0 < 1 || area.y1 - area.y0 < 1)
            return;
        const std::string path = pathStem + "annotation" + std::to_string(++number) + ".png";
        if (!SaveAnnotation(ctx, page, annot, area, turns, path, cookie))
            return;
        const fz_rect placed = fz_transform_rect(area, toPage);
        pictures.push_back({path, {placed.x0, placed.y0, placed.x1, placed.y1}, {placed.x0, placed.y0, placed.x1, placed.y1},
                            painted + number, true});
    };
    for (pdf_annot* annot = pdf_first_annot(ctx, page); annot && pictures.size() < limit; annot = pdf_next_annot(ctx, annot))
        save(annot);
    // MuPDF keeps form fields apart from the other annotations.
    for (pdf_annot* widget = pdf_first_widget(ctx, page); widget && pictures.size() < limit;
         widget = pdf_next_widget(ctx, widget))
        save(widget);
}

// Each picture drawn through a clip of another shape than an upright rectangle, written as the
// page shows it: through text, its colours in the letters' shapes, transparent around them (whole,
// it is a bar of colour where the page shows words); through a turned or curved path, within it.
void SaveShapeClipped(fz_context* ctx, fz_display_list* list, fz_rect bounds, int turns, const std::string& pathStem,
                     std::vector<Drawn>& drawn, fz_cookie* cookie)
{
    int number = 0;
    for (Drawn& picture : drawn) {
        if (!picture.shaped)
            continue;
        PaintPick pick;
        pick.picture = picture.order;
        const std::string path = pathStem + "clipped" + std::to_string(++number) + ".png";
        if (SavePaintedArea(ctx, list, picture.placed, bounds, pick, path, cookie, turns))
            picture.clipped = path;
    }
}

FloatRect ToRect(const fz_rect& rect)
{
    return {rect.x0, rect.y0, rect.x1, rect.y1};
}

}  // namespace
}  // namespace orvend::engine

int PDSDK_SavePagePictures(IPD_Page* page, const std::string& pathStem, int maxPictures,
                           std::vector<PD_PagePicture>& pictures, int turns)
{
    using namespace orvend::engine;
    pictures.clear();
    if (maxPictures <= 0)
        return PageImpl::From(page) && PageImpl::From(page)->FzPage() && ThreadContext() ? PD_OK : PD_ERROR;
    std::vector<Drawn> drawn;
    std::vector<PD_PagePicture> annotations;
    fz_matrix toPage = fz_identity;
    bool overBound = false;
    const int status = RunOnPageContent(page, overBound, [&](fz_context* c, PageImpl* impl, fz_display_list* list,
                                                             fz_rect bounds, BoundedWork& work) {
        int painted = 0;
        drawn = DrawnPictures(c, list, bounds, static_cast<size_t>(maxPictures), work.Cookie(), painted);
        SaveShapeClipped(c, list, bounds, turns, pathStem, drawn, work.Cookie());
        toPage = ToPageSpace(c, impl->FzPage());
        SaveAnnotationPictures(c, impl, bounds, toPage, turns, pathStem, static_cast<size_t>(maxPictures) - drawn.size(),
                               painted, annotations, work.Cookie());
    });
    if (status != PD_OK)
        return status;
    fz_context* ctx = ThreadContext();
    std::map<std::pair<fz_image*, std::array<int, 5>>, std::string> written;
    for (const Drawn& picture : drawn) {
        if (!picture.clipped.empty()) {
            pictures.push_back({picture.clipped, ToRect(fz_transform_rect(picture.placed, toPage)),
                                ToRect(fz_transform_rect(picture.shown, toPage)), picture.order});
            continue;
        }
        const fz_matrix ctm = fz_concat(picture.ctm, QuarterTurns(turns));
        std::string& path = written[{picture.image, Look(ctm, picture.alpha)}];
        if (path.empty()) {
            const std::string name = pathStem + std::to_string(written.size()) +
                content::DrawnImageExtension(ctx, picture.image, ctm, picture.alpha);
            if (content::SaveDrawnImage(ctx, picture.image, picture.colour, ctm, name, picture.alpha))
                path = name;
        }
        if (!path.empty() && !fz_is_empty_rect(picture.shown))
            pictures.push_back({path, ToRect(fz_transform_rect(picture.placed, toPage)),
                                ToRect(fz_transform_rect(picture.shown, toPage)), picture.order});
    }
    for (const Drawn& picture : drawn)
        fz_drop_image(ctx, picture.image);
    pictures.insert(pictures.end(), annotations.begin(), annotations.end());
    return overBound ? PD_OVER_BOUND : PD_OK;
}
