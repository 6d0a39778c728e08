/*
 * Works out where a page object shows, moves it, and tells whether two objects draw the same
 * thing. OwnBounds picks a measure by kind, and ObjectBounds cuts its result down by the object's
 * clips, which are already in page space and so take no ctm. TransformObject applies a page-space
 * matrix to the ctm and to whatever is placed independently of it: clips, soft masks and patterns.
 * Clip lists and graphics parameters may be shared between objects, so it changes copies and swaps
 * them in. MuPDF errors are caught here and become a fallback box or a null reference.
 */
#include "engine/content/ObjectGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineContext.h"
#include "engine/content/GlyphLayout.h"

namespace orvend::engine::content {
namespace {

bool Strokes(const ObjectData& object)
{
    const std::string& op = object.paintOp;
    return op == "S" || op == "s" || op == "B" || op == "B*" || op == "b" || op == "b*";
}

// An empty box may still have coordinates, such as (0, 0, 0, 0), and a plain union would then
// stretch the result to the origin. Empty sides are therefore left out.
fz_rect Union(const fz_rect& a, const fz_rect& b)
{
    if (fz_is_empty_rect(a))
        return b;
    if (fz_is_empty_rect(b))
        return a;
    return fz_union_rect(a, b);
}

// A clip with text runs is measured by its glyphs alone and its path is ignored. The runs' text
// matrices already lead to page space, hence the identity.
fz_rect ClipBounds(const ClipEntry& clip)
{
    if (clip.text.empty())
        return clip.path.Bounds(fz_identity);
    fz_rect bounds = fz_empty_rect;
    for (const ClipText& run : clip.text)
        bounds = Union(bounds, ShowBounds(run.params, run.show, fz_identity));
    return bounds;
}

// The form's bounding box goes through the form's own matrix first and the object's ctm second. A
// missing or unreadable form gives a box without area.
fz_rect FormBounds(fz_context* ctx, const ObjectData& object)
{
    fz_rect box = fz_empty_rect;
    pdf_obj* form = object.resource.ref.Obj();
    if (!form)
        return box;
    fz_try(ctx)
    {
        box = fz_transform_rect(pdf_xobject_bbox(ctx, form), pdf_xobject_matrix(ctx, form));
    }
    fz_catch(ctx)
    {
        box = fz_empty_rect;
    }
    return fz_transform_rect(box, object.ctm);
}

// A shading may have no limits of its own, so the page box bounds it. One that is missing or fails
// to load stays infinite and so counts as covering the whole page.
fz_rect ShadingBounds(fz_context* ctx, const ObjectData& object, const fz_rect& pageBox)
{
    fz_rect box = fz_infinite_rect;
    fz_shade* shade = nullptr;
    fz_var(shade);
    fz_try(ctx)
    {
        if (object.resource.ref) {
            shade = pdf_load_shading(ctx, object.resource.ref.Doc(), object.resource.ref.Obj());
            box = fz_bound_shade(ctx, shade, object.ctm);
        }
    }
    fz_always(ctx)
    {
        fz_drop_shade(ctx, shade);
    }
    fz_catch(ctx)
    {
        box = fz_infinite_rect;
    }
    return fz_is_infinite_rect(box) ? pageBox : fz_intersect_rect(box, pageBox);
}

// The tolerance is relative for large values and absolute below 1: 600 and 600.5 match (limit
// about 0.6), 0 and 0.01 do not (limit 0.001).
bool Near(float a, float b)
{
    return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

bool NearMatrix(const fz_matrix& a, const fz_matrix& b)
{
    return Near(a.a, b.a) && Near(a.b, b.b) && Near(a.c, b.c) && Near(a.d, b.d) && Near(a.e, b.e) && Near(a.f, b.f);
}

// The same resource, also across a save and reload (which keeps object numbers).
bool SameResource(const NamedRes& a, const NamedRes& b)
{
    if (a.ref == b.ref)
        return true;
    fz_context* ctx = ThreadContext();
    // When both are indirect the object numbers decide alone: equal names with different numbers
    // are different resources. Names count only when this test cannot be made.
    if (ctx && a.ref && b.ref && pdf_is_indirect(ctx, a.ref.Obj()) && pdf_is_indirect(ctx, b.ref.Obj()))
        return pdf_to_num(ctx, a.ref.Obj()) == pdf_to_num(ctx, b.ref.Obj());
    return !a.name.empty() && a.name == b.name;
}

// A copy of a pattern whose pattern space moves by m: a pattern is placed in the page's space,
// not the object's, so it would otherwise stay behind when its object moves. Null on failure
// (the object then keeps the old pattern).
PdfRef MovedPattern(const PdfRef& pattern, const fz_matrix& m)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = pattern.Doc();
    if (!ctx || !doc || !pattern)
        return {};
    pdf_obj* copy = nullptr;
    pdf_obj* ref = nullptr;
    fz_buffer* raw = nullptr;
    fz_var(copy);
    fz_var(ref);
    fz_var(raw);
    fz_try(ctx)
    {
        pdf_obj* dict = pdf_resolve_indirect(ctx, pattern.Obj());
        const fz_matrix matrix = pdf_dict_get_matrix(ctx, dict, PDF_NAME(Matrix));
        copy = pdf_copy_dict(ctx, dict);
        // The pattern's matrix applies first, then m, as m is given in page space. The copy
        // becomes a new object, so other users of the old pattern stay where they are.
        pdf_dict_put_matrix(ctx, copy, PDF_NAME(Matrix), fz_concat(matrix, m));
        if (pdf_is_stream(ctx, pattern.Obj())) {
            // The stream is copied still encoded, and the final 1 to pdf_add_stream says so,
            // because the copied dictionary keeps the filter entries that describe these bytes.
            raw = pdf_load_raw_stream(ctx, pattern.Obj());
            ref = pdf_add_stream(ctx, doc, raw, copy, 1);
        } else {
            ref = pdf_add_object(ctx, doc, copy);
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, copy);
        fz_drop_buffer(ctx, raw);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, ref);
        return {};
    }
    PdfRef moved(doc, ref);
    pdf_drop_obj(ctx, ref);
    return moved;
}

}  // namespace

fz_rect OwnBounds(const ObjectData& object, const fz_rect& pageBox)
{
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return fz_empty_rect;
    switch (object.kind) {
    case ObjectKind::Text: return ShowBounds(object.text, object.show, object.ctm);
    case ObjectKind::Path: {
        fz_rect box = object.path.Bounds(object.ctm);
        // A stroked straight line has a box without area, but its stroke covers one.
        if (Strokes(object) && fz_is_valid_rect(box)) {
            // Widths under 1 count as 1, so a hairline still gets a box that can be hit. With a
            // width of 0.2 and a ctm scaling by 2, the box grows by 1 * 0.5 * 2 = 1 on every side.
            const float half = std::max(object.params->lineWidth, 1.0f) * 0.5f * fz_matrix_expansion(object.ctm);
            box = fz_expand_rect(box, half);
        }
        return box;
    }
    case ObjectKind::Image: return fz_transform_rect(fz_unit_rect, object.ctm);
    case ObjectKind::Form: return FormBounds(ctx, object);
    case ObjectKind::Shading: return ShadingBounds(ctx, object, pageBox);
    case ObjectKind::MarkPoint: return fz_empty_rect;
    }
    return fz_empty_rect;
}

fz_rect ObjectBounds(const ObjectData& object, const fz_rect& pageBox)
{
    fz_rect box = OwnBounds(object, pageBox);
    if (fz_is_empty_rect(box))
        return fz_empty_rect;
    for (const auto& clip : *object.clips) {
        box = fz_intersect_rect(box, ClipBounds(*clip));
        if (fz_is_empty_rect(box))
            return fz_empty_rect;
    }
    return box;
}

// m is in page space and applies after the object's ctm. The test for the identity is exact, so
// even a tiny move is carried out.
void TransformObject(ObjectData& object, const fz_matrix& m)
{
    if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0)
        return;  // nothing moves (the page is still written again)
    object.ctm = fz_concat(object.ctm, m);
    bool ownClips = false;
    for (const auto& clip : *object.clips)
        ownClips = ownClips || clip->sharers <= 1 || clip->crop;
    if (ownClips) {
        auto clips = std::make_shared<ClipList>();
        for (const auto& clip : *object.clips) {
            // A clip that other objects share stays in place and this object moves beneath it. A
            // crop belongs to its object and moves along whatever its sharers count.
            if (clip->sharers > 1 && !clip->crop) {
                clips->push_back(clip);
                continue;
            }
            auto moved = std::make_shared<ClipEntry>(*clip);
            moved->path = clip->path.Transformed(m);
            // Clip text has no ctm of its own, so its text matrix takes the move.
            for (ClipText& run : moved->text)
                run.show.tm = fz_concat(run.show.tm, m);
            clips->push_back(std::move(moved));
        }
        object.clips = std::move(clips);
    }
    bool softMasks = false;
    for (const ExtGState& gs : object.params->gs)
        softMasks = softMasks || gs.softMask;
    const bool patterns = object.params->fill.pattern.ref || object.params->stroke.pattern.ref;
    if (softMasks || patterns) {
        auto params = std::make_shared<GraphicsParams>(*object.params);
        for (ExtGState& gs : params->gs)
            if (gs.softMask)
                gs.ctm = fz_concat(gs.ctm, m);
        for (Colour* colour : {&params->fill, &params->stroke}) {
            if (!colour->pattern.ref)
                continue;
            // The name stays while the reference changes to the moved copy, so the name alone no
            // longer tells which pattern is meant.
            if (PdfRef moved = MovedPattern(colour->pattern.ref, m))
                colour->pattern = NamedRes{colour->pattern.name, std::move(moved)};
        }
        object.params = std::move(params);
    }
}

// The rectangle is in page space and stored as origin and size: corners (10, 20) and (110, 70)
// become 10, 20, 100, 50. The crop flag makes TransformObject move it with its object.
std::shared_ptr<const ClipEntry> CropClip(const fz_rect& rect)
{
    auto clip = std::make_shared<ClipEntry>();
    clip->path.ops = {'r'};
    clip->path.coords = {rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0};
    clip->sharers = 1;
    clip->crop = true;
    return clip;
}

// Matches objects by kind, nearly equal ctm and a content key for the kind. Colours, clips and
// other graphics parameters play no part, so a match does not mean that two objects look alike.
bool SameDrawing(const ObjectData& a, const ObjectData& b)
{
    if (a.kind != b.kind || !NearMatrix(a.ctm, b.ctm))
        return false;
    switch (a.kind) {
    // Only the path's operators are compared, not its coordinates; the position comes in through
    // the ctm alone.
    case ObjectKind::Path: return a.paintOp == b.paintOp && a.path.ops == b.path.ops;
    case ObjectKind::Text: return a.show.items == b.show.items;
    case ObjectKind::Image:
    case ObjectKind::Form:
    case ObjectKind::Shading: return SameResource(a.resource, b.resource);
    case ObjectKind::MarkPoint: return a.point.tag == b.point.tag;
    }
    return false;
}

}  // namespace orvend::engine::content
