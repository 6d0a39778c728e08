/*
 * Reads, edits, hit-tests and draws one annotation through its PDF dictionary. The object keeps an
 * object number and no MuPDF pointer; Access turns it into a checked reference for one call.
 * Getters fall back to a default on errors, and setters run through Change, which reports them as
 * PD_ERROR. Resize, SetPoints, AddStroke and EraseRect remake the appearance themselves, while
 * setters of colour, border or text change the dictionary alone and need UpdateAppearance or
 * UpdateAppearances afterwards. Returned strings live in members and last until the same getter
 * runs again.
 */
#include "engine/AnnotImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/AnnotGeometry.h"
#include "engine/AnnotKinds.h"
#include "engine/AnnotListImpl.h"
#include "engine/AnnotXml.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_ProgressiveRenderer.h"
#include "engine/LinkActions.h"
#include "engine/MatrixImpl.h"
#include "engine/PageImpl.h"
#include "engine/PdfDestination.h"
#include "engine/RenderContextImpl.h"
#include "engine/XmlElementImpl.h"

namespace orvend::engine {
namespace {

// The order of these three tables is the numbering of the PD_BORDER_, PD_HIGHLIGHT_ and
// PD_LINE_END_ constants: setters index them by the constant and getters return the index found.
// Reordering a row would make both use the wrong names.
constexpr const char* kBorderStyleNames[] = {"S", "D", "B", "I", "U"};
constexpr const char* kHighlightModeNames[] = {"N", "I", "O", "P"};
constexpr const char* kLineEndingNames[] = {"None",        "Square", "Circle",     "Diamond",      "OpenArrow",
                                            "ClosedArrow", "Butt",   "ROpenArrow", "RClosedArrow", "Slash"};

// The index of the name in the table, or fallback.
template <size_t N>
int IndexOfName(fz_context* ctx, pdf_obj* name, const char* const (&names)[N], int fallback)
{
    // pdf_to_name gives an empty string for null or a non-name, which matches no row, so a missing
    // entry ends in fallback.
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(pdf_to_name(ctx, name), names[i]) == 0)
            return static_cast<int>(i);
    return fallback;
}

bool HasLineEndings(int kind)
{
    return kind == PD_ANNOT_LINE || kind == PD_ANNOT_POLYLINE;
}

// For these kinds the Name entry is an icon name; for the others GetIconName stays empty and
// SetIconName fails.
bool HasIcon(int kind)
{
    return kind == PD_ANNOT_TEXT || kind == PD_ANNOT_STAMP || kind == PD_ANNOT_FILE_ATTACHMENT ||
        kind == PD_ANNOT_SOUND;
}

// The kinds whose appearance MuPDF strokes with the border width.
bool IsStrokedKind(int kind)
{
    return kind == PD_ANNOT_SQUARE || kind == PD_ANNOT_CIRCLE || kind == PD_ANNOT_POLYGON ||
        kind == PD_ANNOT_POLYLINE || kind == PD_ANNOT_LINE || kind == PD_ANNOT_INK;
}

// MuPDF 1.21 strokes every border it synthesises solid; a dashed border style gets its dash set
// in front of the appearance stream MuPDF has just written.
void AddBorderDash(fz_context* ctx, pdf_document* doc, pdf_obj* annot, int kind)
{
    if (!IsStrokedKind(kind) || !pdf_name_eq(ctx, pdf_dict_getp(ctx, annot, "BS/S"), PDF_NAME(D)))
        return;
    // AP/N may also be a dictionary of states, which has no single content stream to put the dash
    // in front of.
    pdf_obj* form = pdf_dict_getp(ctx, annot, "AP/N");
    if (!pdf_is_stream(ctx, form))
        return;
    pdf_obj* dash = pdf_dict_getp(ctx, annot, "BS/D");
    fz_buffer* content = nullptr;
    fz_buffer* dashed = nullptr;
    // fz_try is built on setjmp: a local changed inside it and read in fz_always or fz_catch may
    // hold a stale value after an error unless fz_var marks it.
    fz_var(content);
    fz_var(dashed);
    fz_try(ctx)
    {
        dashed = fz_new_buffer(ctx, 256);
        fz_append_string(ctx, dashed, "[");
        if (pdf_array_len(ctx, dash) == 0)
            fz_append_string(ctx, dashed, "3");  // the dash of ISO 32000
        // Copies at most 16 lengths and raises negative ones to 0. A BS/D of [4 2] becomes the
        // operator line [4 2] 0 d.
        for (int i = 0; i < pdf_array_len(ctx, dash) && i < 16; ++i)
            fz_append_printf(ctx, dashed, "%s%g", i ? " " : "", std::max(0.0f, pdf_array_get_real(ctx, dash, i)));
        fz_append_string(ctx, dashed, "] 0 d\n");
        content = pdf_load_stream(ctx, form);
        // The dash applies to what is painted after it, so the old content must follow. Each run
        // adds another dash line, hence this may run only once for each appearance MuPDF writes.
        fz_append_buffer(ctx, dashed, content);
        // The 0 says that the bytes are not compressed, which fits the decoded data
        // pdf_load_stream returns.
        pdf_update_stream(ctx, doc, form, dashed, 0);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, content);
        fz_drop_buffer(ctx, dashed);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// An appearance that draws nothing, for an ink whose strokes were all erased (MuPDF would make
// no sensible rectangle for it).
void WriteEmptyAppearance(fz_context* ctx, pdf_document* doc, pdf_obj* annot)
{
    fz_buffer* nothing = nullptr;
    fz_var(nothing);
    fz_try(ctx)
    {
        nothing = fz_new_buffer(ctx, 1);
        // The form has the size of Rect and no content. Putting a new AP dictionary also discards
        // any rollover or down appearance the old one had.
        pdf_obj* form =
            pdf_new_xobject(ctx, doc, pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect)), fz_identity, nullptr, nothing);
        pdf_dict_put_drop(ctx, pdf_dict_put_dict(ctx, annot, PDF_NAME(AP), 1), PDF_NAME(N), form);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, nothing);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// Sorts the sides first, so the corners may come in any order: left 8 and right 2 widened by 1
// give 1 to 9.
FloatRect Widened(const FloatRect& r, float by)
{
    return FloatRect{std::min(r.left, r.right) - by, std::min(r.bottom, r.top) - by, std::max(r.left, r.right) + by,
                     std::max(r.bottom, r.top) + by};
}

// Clamping comes before scaling, so an out-of-range value cannot spill into the neighbouring byte
// of ColorRef. 0.5 becomes lround(127.5) = 128.
int Channel(float value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// Red goes into the low byte and blue into the third: pure red is 0x0000FF, pure blue 0xFF0000.
int ColorRef(float r, float g, float b)
{
    return Channel(r) | Channel(g) << 8 | Channel(b) << 16;
}

bool IsArrowEnding(fz_context* ctx, pdf_obj* ending)
{
    return pdf_name_eq(ctx, ending, PDF_NAME(OpenArrow)) || pdf_name_eq(ctx, ending, PDF_NAME(ClosedArrow)) ||
        pdf_name_eq(ctx, ending, PDF_NAME(ROpenArrow)) || pdf_name_eq(ctx, ending, PDF_NAME(RClosedArrow));
}

}  // namespace

// The annotation's dictionary for one call: the context, the document and a reference to the
// object, valid when the handle still names an annotation dictionary of the open document.
class AnnotImpl::Access {
public:
    // Looks the object up again on every call, so a closed document or a handle that no longer
    // names an annotation gives an Access that tests false.
    explicit Access(const AnnotImpl& annot) : ctx(ThreadContext())
    {
        DocumentImpl* document = annot.m_list->Document();
        doc = document ? document->PdfDocument() : nullptr;
        if (!ctx || !doc)
            return;
        fz_try(ctx)
        {
            // Object 0 heads the free list of a PDF and is never a real object; the upper bound
            // keeps the number inside the cross-reference table.
            if (annot.m_handle > 0 && annot.m_handle < pdf_xref_len(ctx, doc)) {
                obj = pdf_new_indirect(ctx, doc, annot.m_handle, 0);
                // A number may have come to name some other object, so the target must be a
                // dictionary with a Subtype before it is used.
                if (!pdf_is_dict(ctx, obj) || !pdf_dict_get(ctx, obj, PDF_NAME(Subtype)))
                    Drop();
                else
                    kind = KindOfSubtype(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)));
            }
        }
        // MuPDF errors travel by longjmp. Caught here, they end as an empty Access and do not
        // leave the constructor.
        fz_catch(ctx)
        {
            Drop();
        }
    }
    ~Access() { Drop(); }
    // obj stands for one reference; a copy would drop it a second time.
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    explicit operator bool() const { return obj != nullptr; }

    fz_context* ctx;
    pdf_document* doc = nullptr;
    pdf_obj* obj = nullptr;
    int kind = PD_ANNOT_UNKNOWN;

private:
    // Resets obj, so that the destructor does nothing after the constructor has already dropped
    // it.
    void Drop()
    {
        if (obj)
            pdf_drop_obj(ctx, obj);
        obj = nullptr;
    }
};

// Runs edit on the open dictionary. An invalid annotation, an edit that returns false and a MuPDF
// error all come back as PD_ERROR. Nothing is rolled back, so an edit has to refuse before its
// first write.
template <typename Edit>
int AnnotImpl::Change(Edit edit)
{
    Access a(*this);
    if (!a)
        return PD_ERROR;
    int status = PD_OK;
    fz_var(edit);
    fz_try(a.ctx)
    {
        if (!edit(a))
            status = PD_ERROR;
    }
    fz_catch(a.ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

// Finds MuPDF's own object for the handle, which the appearance functions need in place of the
// dictionary. A null page means the list's page. The pointer belongs to the page and no reference
// is taken.
pdf_annot* AnnotImpl::LiveAnnot(fz_context* ctx, pdf_page* page) const
{
    if (!page && m_list->Page())
        page = m_list->Page()->PdfPage();
    if (!ctx || !page || m_handle <= 0)
        return nullptr;
    for (pdf_annot* a = pdf_first_annot(ctx, page); a; a = pdf_next_annot(ctx, a))
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, a)) == m_handle)
            return a;
    // MuPDF keeps form widgets in a list of their own, so the walk over the annotations does not
    // meet them.
    for (pdf_annot* a = pdf_first_widget(ctx, page); a; a = pdf_next_widget(ctx, a))
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, a)) == m_handle)
            return a;
    return nullptr;
}

int AnnotImpl::GetSubtype()
{
    Access a(*this);
    return a ? a.kind : PD_ANNOT_UNKNOWN;
}

// Differs from GetSubtype for lines alone: PDF has no arrow subtype, so a line with an arrow at
// either end, as its LE entry tells, is reported as PD_ANNOT_ID_ARROW.
int AnnotImpl::GetId()
{
    Access a(*this);
    if (!a)
        return PD_ANNOT_UNKNOWN;
    if (a.kind != PD_ANNOT_LINE)
        return a.kind;
    bool arrow = false;
    fz_var(arrow);
    fz_try(a.ctx)
    {
        pdf_obj* endings = pdf_dict_get(a.ctx, a.obj, PDF_NAME(LE));
        arrow = IsArrowEnding(a.ctx, pdf_array_get(a.ctx, endings, 0)) ||
            IsArrowEnding(a.ctx, pdf_array_get(a.ctx, endings, 1));
    }
    fz_catch(a.ctx)
    {
        arrow = false;
    }
    return arrow ? PD_ANNOT_ID_ARROW : a.kind;
}

// An invalid annotation and a read error both give a default FloatRect, so the result cannot tell
// them apart.
FloatRect AnnotImpl::GetRect()
{
    Access a(*this);
    FloatRect rect;
    if (a) {
        fz_try(a.ctx)
        {
            rect = ReadAnnotRect(a.ctx, a.obj);
        }
        fz_catch(a.ctx)
        {
            rect = FloatRect{};
        }
    }
    return rect;
}

// Changes Rect alone; the points and the appearance stay as they were. Resize scales the points
// along with it.
int AnnotImpl::SetRect(const FloatRect& rect)
{
    return Change([&](Access& a) {
        pdf_dict_put_rect(a.ctx, a.obj, PDF_NAME(Rect),
                          fz_make_rect(std::min(rect.left, rect.right), std::min(rect.bottom, rect.top),
                                       std::max(rect.left, rect.right), std::max(rect.bottom, rect.top)));
        return true;
    });
}

// No new appearance is needed: the size of Rect stays the same, and PDF fits the appearance's box
// onto Rect, so the drawing moves along.
int AnnotImpl::MoveBy(float dx, float dy)
{
    return Change([&](Access& a) {
        MapAnnotGeometry(a.ctx, a.obj, [&](PointF p) { return PointF{p.x + dx, p.y + dy}; });
        return true;
    });
}

// Scales the points from the old rectangle to the new one. From 0..10 to 20..40 across, sx is 2
// and x = 5 lands on 20 + 5 * 2 = 30.
int AnnotImpl::Resize(const FloatRect& rect)
{
    return RemakeAppearance(Change([&](Access& a) {
        const FloatRect old = ReadAnnotRect(a.ctx, a.obj);
        const FloatRect target{std::min(rect.left, rect.right), std::min(rect.bottom, rect.top),
                               std::max(rect.left, rect.right), std::max(rect.bottom, rect.top)};
        // A side of length zero has no scale; 1 avoids the division and merely shifts the points.
        const float sx = old.Width() > 0 ? target.Width() / old.Width() : 1;
        const float sy = old.Height() > 0 ? target.Height() / old.Height() : 1;
        MapAnnotGeometry(a.ctx, a.obj, [&](PointF p) {
            return PointF{target.left + (p.x - old.left) * sx, target.bottom + (p.y - old.bottom) * sy};
        });
        // Sets the exact target, since the mapped Rect can be off by rounding and would keep a
        // zero side at zero.
        pdf_dict_put_rect(a.ctx, a.obj, PDF_NAME(Rect),
                          fz_make_rect(target.left, target.bottom, target.right, target.top));
        return true;
    }));
}

int AnnotImpl::SetPoints(const PointF* points, int count, int /*reserved*/)
{
    if (!points || count <= 0)
        return PD_ERROR;
    const std::vector<PointF> list(points, points + count);
    // At least 1, so that a border width of 0 still leaves Rect a little larger than the points.
    const float margin = static_cast<float>(std::max(GetBorderWidth(), 1));
    return RemakeAppearance(Change([&](Access& a) { return WriteAnnotPoints(a.ctx, a.obj, a.kind, list, margin); }));
}

// Gives the buffer size GetPoints needs for the full list; kinds without a point array count the
// two corners of Rect.
int AnnotImpl::CountPoints()
{
    Access a(*this);
    if (!a)
        return 0;
    int count = 0;
    fz_try(a.ctx)
    {
        count = static_cast<int>(ReadAnnotPoints(a.ctx, a.obj, a.kind).size());
    }
    fz_catch(a.ctx)
    {
        count = 0;
    }
    return count;
}

// Copies at most count points and returns how many, so a short buffer receives the first ones.
int AnnotImpl::GetPoints(PointF* out, int count)
{
    Access a(*this);
    if (!a || !out || count <= 0)
        return 0;
    std::vector<PointF> points;
    fz_try(a.ctx)
    {
        points = ReadAnnotPoints(a.ctx, a.obj, a.kind);
    }
    fz_catch(a.ctx)
    {
        points.clear();
    }
    const int written = std::min(count, static_cast<int>(points.size()));
    std::copy_n(points.begin(), written, out);
    return written;
}

// Gives the middle of the first quad's left side and of the last quad's right side, the two ends
// of the marked text. Left corners (10, 20) and (10, 8) give (10, 14).
int AnnotImpl::GetMarkupEnds(PointF* first, PointF* last)
{
    if (!first || !last || GetSubtype() < PD_ANNOT_HIGHLIGHT || GetSubtype() > PD_ANNOT_STRIKE_OUT)
        return 0;
    std::vector<PointF> quads(static_cast<size_t>(std::max(CountPoints(), 0)));
    // With fewer than four points there is no quad, and the unsigned size / 4 - 1 below would wrap
    // around.
    if (quads.size() < 4 || GetPoints(quads.data(), static_cast<int>(quads.size())) < 4)
        return 0;
    // Quads run upper left, upper right, lower left, lower right.
    const size_t lastQuad = (quads.size() / 4 - 1) * 4;
    *first = {(quads[0].x + quads[2].x) / 2, (quads[0].y + quads[2].y) / 2};
    *last = {(quads[lastQuad + 1].x + quads[lastQuad + 3].x) / 2, (quads[lastQuad + 1].y + quads[lastQuad + 3].y) / 2};
    return 1;
}

// Counts the entries of InkList, empty strokes included, so each index below the count names a
// stroke for GetStroke.
int AnnotImpl::CountStrokes()
{
    Access a(*this);
    if (!a || a.kind != PD_ANNOT_INK)
        return 0;
    int count = 0;
    fz_var(count);
    fz_try(a.ctx)
    {
        count = pdf_array_len(a.ctx, pdf_dict_get(a.ctx, a.obj, PDF_NAME(InkList)));
    }
    fz_catch(a.ctx)
    {
        count = 0;
    }
    return count;
}

// With a null out it returns the stroke's number of points, so a caller can size a buffer and call
// again. 0 means an empty stroke as well as a missing one or an error.
int AnnotImpl::GetStroke(int stroke, PointF* out, int count)
{
    Access a(*this);
    if (!a || a.kind != PD_ANNOT_INK || stroke < 0)
        return 0;
    InkStrokes strokes;
    fz_var(strokes);
    fz_try(a.ctx)
    {
        strokes = ReadInkStrokes(a.ctx, a.obj);
    }
    fz_catch(a.ctx)
    {
        strokes.clear();
    }
    if (stroke >= static_cast<int>(strokes.size()))
        return 0;
    const std::vector<PointF>& points = strokes[static_cast<size_t>(stroke)];
    if (!out)
        return static_cast<int>(points.size());
    // The lower bound turns a negative count into 0, which copies nothing.
    const int written = std::clamp(count, 0, static_cast<int>(points.size()));
    std::copy_n(points.begin(), written, out);
    return written;
}

// Writes the whole list back with the new stroke at its end, so that Rect is fitted around old and
// new strokes together. One point is accepted and makes a dot.
int AnnotImpl::AddStroke(const PointF* points, int count)
{
    if (!points || count <= 0)
        return PD_ERROR;
    const std::vector<PointF> stroke(points, points + count);
    const float margin = static_cast<float>(std::max(GetBorderWidth(), 1));
    return RemakeAppearance(Change([&](Access& a) {
        if (a.kind != PD_ANNOT_INK)
            return false;
        InkStrokes strokes = ReadInkStrokes(a.ctx, a.obj);
        strokes.push_back(stroke);
        WriteInkStrokes(a.ctx, a.obj, strokes, margin);
        return true;
    }));
}

// Widens the rectangle by half the border width in place of the strokes, so that touching the
// painted edge counts: a width of 4 adds 2 on each side.
int AnnotImpl::HitTestRect(const FloatRect& rect)
{
    const FloatRect reach = Widened(rect, static_cast<float>(GetBorderWidth()) / 2);
    Access a(*this);
    if (!a || a.kind != PD_ANNOT_INK)
        return 0;
    bool hit = false;
    fz_var(hit);
    fz_try(a.ctx)
    {
        hit = StrokesTouchRect(ReadInkStrokes(a.ctx, a.obj), reach);
    }
    fz_catch(a.ctx)
    {
        hit = false;
    }
    return hit ? 1 : 0;
}

// Uses the same widened rectangle as HitTestRect, so both agree on what is touched.
int AnnotImpl::EraseRect(const FloatRect& rect)
{
    const int width = GetBorderWidth();
    const FloatRect reach = Widened(rect, static_cast<float>(width) / 2);
    bool changed = false;
    const int status = Change([&](Access& a) {
        if (a.kind != PD_ANNOT_INK)
            return false;
        const InkStrokes before = ReadInkStrokes(a.ctx, a.obj);
        const InkStrokes after = EraseFromStrokes(before, reach);
        // When nothing was cut, neither the dictionary nor the appearance is touched, yet the
        // status is still PD_OK.
        changed = after != before;
        if (changed)
            WriteInkStrokes(a.ctx, a.obj, after, static_cast<float>(std::max(width, 1)));
        return true;
    });
    // If the last stroke is gone, UpdateAppearance gives the ink its empty appearance.
    return changed ? RemakeAppearance(status) : status;
}

// The point is in page space like the stored coordinates; an error counts as a miss.
int AnnotImpl::HitTest(float x, float y)
{
    const float width = static_cast<float>(GetBorderWidth());
    Access a(*this);
    if (!a)
        return 0;
    bool hit = false;
    fz_try(a.ctx)
    {
        hit = HitTestAnnot(a.ctx, a.obj, a.kind, width, PointF{x, y});
    }
    fz_catch(a.ctx)
    {
        hit = false;
    }
    return hit ? 1 : 0;
}

int AnnotImpl::ReadColorEntry(pdf_obj* key, int* out)
{
    Access a(*this);
    if (!a || !out)
        return 0;
    int found = 0;
    fz_var(found);
    fz_try(a.ctx)
    {
        pdf_obj* c = pdf_dict_get(a.ctx, a.obj, key);
        auto at = [&](int i) { return pdf_array_get_real(a.ctx, c, i); };
        // The length of the array tells the colour space: one number is grey, three are RGB, four
        // CMYK. Any other length, a missing entry included, returns 0 and leaves out alone.
        switch (pdf_array_len(a.ctx, c)) {
        case 1:
            *out = ColorRef(at(0), at(0), at(0));
            found = 1;
            break;
        case 3:
            *out = ColorRef(at(0), at(1), at(2));
            found = 1;
            break;
        // Each channel is (1 - ink) * (1 - black). For 0, 1, 1, 0.5 red is 1 * 0.5, green and blue
        // are 0, and the result is 0x000080.
        case 4:
            *out = ColorRef((1 - at(0)) * (1 - at(3)), (1 - at(1)) * (1 - at(3)), (1 - at(2)) * (1 - at(3)));
            found = 1;
            break;
        default: break;
        }
    }
    fz_catch(a.ctx)
    {
        found = 0;
    }
    return found;
}

// A negative colorref removes the entry, which in PDF means no colour. Otherwise the bytes are
// unpacked in the order of ColorRef, so 0x0000FF is written as 1, 0, 0. The new array replaces the
// old one, which turns a grey or CMYK entry into RGB.
int AnnotImpl::WriteColorEntry(pdf_obj* key, int colorref)
{
    return Change([&](Access& a) {
        if (colorref < 0) {
            pdf_dict_del(a.ctx, a.obj, key);
            return true;
        }
        pdf_obj* c = pdf_dict_put_array(a.ctx, a.obj, key, 3);
        pdf_array_push_real(a.ctx, c, (colorref & 0xFF) / 255.0);
        pdf_array_push_real(a.ctx, c, ((colorref >> 8) & 0xFF) / 255.0);
        pdf_array_push_real(a.ctx, c, ((colorref >> 16) & 0xFF) / 255.0);
        return true;
    });
}

int AnnotImpl::GetColor(int* out)
{
    return ReadColorEntry(PDF_NAME(C), out);
}
int AnnotImpl::SetColor(int colorref)
{
    // The mask clears the sign, so a negative value does not delete C: -1 is written as white.
    // SetInteriorColor passes its value unmasked and can delete IC.
    return WriteColorEntry(PDF_NAME(C), colorref & 0xFFFFFF);
}
int AnnotImpl::GetInteriorColor(int* out)
{
    return ReadColorEntry(PDF_NAME(IC), out);
}
int AnnotImpl::SetInteriorColor(int colorref)
{
    return WriteColorEntry(PDF_NAME(IC), colorref);
}

float AnnotImpl::GetOpacity()
{
    Access a(*this);
    if (!a)
        return 1.0f;
    float opacity = 1.0f;
    fz_try(a.ctx)
    {
        pdf_obj* ca = pdf_dict_get(a.ctx, a.obj, PDF_NAME(CA));
        // A missing CA means opaque in PDF; pdf_to_real alone would read it as 0, fully
        // transparent.
        opacity = pdf_is_number(a.ctx, ca) ? pdf_to_real(a.ctx, ca) : 1.0f;
    }
    fz_catch(a.ctx)
    {
        opacity = 1.0f;
    }
    return std::clamp(opacity, 0.0f, 1.0f);
}

int AnnotImpl::SetOpacity(float opacity)
{
    // NaN would pass through std::clamp, as every comparison with it is false.
    if (!std::isfinite(opacity))
        return PD_ERROR;
    return Change([&](Access& a) {
        pdf_dict_put_real(a.ctx, a.obj, PDF_NAME(CA), std::clamp(opacity, 0.0f, 1.0f));
        return true;
    });
}

// BS/W comes first, then the third number of the old Border array, then the default.
int AnnotImpl::GetBorderWidth()
{
    Access a(*this);
    if (!a)
        return 0;
    float width = 1.0f;  // the default of ISO 32000 for /BS and /Border
    fz_try(a.ctx)
    {
        pdf_obj* w = pdf_dict_getp(a.ctx, a.obj, "BS/W");
        pdf_obj* border = pdf_dict_get(a.ctx, a.obj, PDF_NAME(Border));
        if (pdf_is_number(a.ctx, w))
            width = pdf_to_real(a.ctx, w);
        else if (pdf_array_len(a.ctx, border) >= 3)
            width = pdf_array_get_real(a.ctx, border, 2);
    }
    fz_catch(a.ctx)
    {
        width = 1.0f;
    }
    // The fraction is cut off, so 1.5 reads as 1 and 0.5 as 0.
    return static_cast<int>(width);
}

int AnnotImpl::SetBorderWidth(int width)
{
    if (width < 0)
        return PD_ERROR;
    return Change([&](Access& a) {
        // An existing BS is kept, so that the style and dash array in it survive a change of
        // width.
        pdf_obj* bs = pdf_dict_get(a.ctx, a.obj, PDF_NAME(BS));
        if (!pdf_is_dict(a.ctx, bs))
            bs = pdf_dict_put_dict(a.ctx, a.obj, PDF_NAME(BS), 2);
        pdf_dict_put_int(a.ctx, bs, PDF_NAME(W), width);
        pdf_dict_del(a.ctx, a.obj, PDF_NAME(Border));  // /BS wins, but keep one answer
        return true;
    });
}

// A BS dictionary decides alone, and one without S reads as solid. Without BS, a Border such as [0
// 0 1 [3 2]] counts as dashed because its fourth element is an array.
int AnnotImpl::GetBorderStyle()
{
    Access a(*this);
    if (!a)
        return PD_BORDER_SOLID;
    int style = PD_BORDER_SOLID;
    fz_var(style);
    fz_try(a.ctx)
    {
        pdf_obj* bs = pdf_dict_get(a.ctx, a.obj, PDF_NAME(BS));
        if (pdf_is_dict(a.ctx, bs))
            style = IndexOfName(a.ctx, pdf_dict_get(a.ctx, bs, PDF_NAME(S)), kBorderStyleNames, PD_BORDER_SOLID);
        else if (pdf_is_array(a.ctx, pdf_array_get(a.ctx, pdf_dict_get(a.ctx, a.obj, PDF_NAME(Border)), 3)))
            style = PD_BORDER_DASHED;  // the old /Border form carries a dash array
    }
    fz_catch(a.ctx)
    {
        style = PD_BORDER_SOLID;
    }
    return style;
}

int AnnotImpl::SetBorderStyle(int style)
{
    if (style < PD_BORDER_SOLID || style > PD_BORDER_UNDERLINE)
        return PD_ERROR;
    return Change([&](Access& a) {
        // Border is left in place: once BS exists GetBorderStyle no longer looks at it, but
        // GetBorderWidth still does while BS has no W.
        pdf_obj* bs = pdf_dict_get(a.ctx, a.obj, PDF_NAME(BS));
        if (!pdf_is_dict(a.ctx, bs))
            bs = pdf_dict_put_dict(a.ctx, a.obj, PDF_NAME(BS), 2);
        pdf_dict_put_name(a.ctx, bs, PDF_NAME(S), kBorderStyleNames[style]);
        // A dash array already present is kept; the new one means 3 units on and 3 off.
        if (style == PD_BORDER_DASHED && !pdf_dict_get(a.ctx, bs, PDF_NAME(D))) {
            pdf_obj* dash = pdf_dict_put_array(a.ctx, bs, PDF_NAME(D), 1);
            pdf_array_push_int(a.ctx, dash, 3);
        }
        return true;
    });
}

// Kinds without line endings give PD_ERROR, while a missing or unknown name on a line or polyline
// reads as PD_LINE_END_NONE.
int AnnotImpl::GetLineEndings(int* start, int* end)
{
    Access a(*this);
    if (!a || !HasLineEndings(a.kind) || !start || !end)
        return PD_ERROR;
    int status = PD_OK;
    fz_var(status);
    fz_try(a.ctx)
    {
        pdf_obj* endings = pdf_dict_get(a.ctx, a.obj, PDF_NAME(LE));
        *start = IndexOfName(a.ctx, pdf_array_get(a.ctx, endings, 0), kLineEndingNames, PD_LINE_END_NONE);
        *end = IndexOfName(a.ctx, pdf_array_get(a.ctx, endings, 1), kLineEndingNames, PD_LINE_END_NONE);
    }
    fz_catch(a.ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

int AnnotImpl::SetLineEndings(int start, int end)
{
    // Both values index kLineEndingNames below, so they must lie within the table.
    const auto valid = [](int ending) { return ending >= PD_LINE_END_NONE && ending <= PD_LINE_END_SLASH; };
    if (!valid(start) || !valid(end))
        return PD_ERROR;
    return Change([&](Access& a) {
        if (!HasLineEndings(a.kind))
            return false;
        pdf_obj* endings = pdf_dict_put_array(a.ctx, a.obj, PDF_NAME(LE), 2);
        pdf_array_push_name(a.ctx, endings, kLineEndingNames[start]);
        pdf_array_push_name(a.ctx, endings, kLineEndingNames[end]);
        return true;
    });
}

int AnnotImpl::GetFlags()
{
    Access a(*this);
    if (!a)
        return 0;
    int flags = 0;
    fz_try(a.ctx)
    {
        flags = pdf_dict_get_int(a.ctx, a.obj, PDF_NAME(F));
    }
    fz_catch(a.ctx)
    {
        flags = 0;
    }
    return flags;
}

// Replaces the whole set of bits; to change one flag, combine it with what GetFlags returns.
int AnnotImpl::SetFlags(int flags)
{
    return Change([&](Access& a) {
        pdf_dict_put_int(a.ctx, a.obj, PDF_NAME(F), flags);
        return true;
    });
}

// Copies the text into a string of this object, because MuPDF's own pointer belongs to the
// dictionary entry and may go with the next edit. A missing entry or an error gives an empty
// string, not null.
const char* AnnotImpl::ReadText(const char* key, std::string& store)
{
    store.clear();
    Access a(*this);
    if (a) {
        fz_try(a.ctx)
        {
            store = pdf_to_text_string(a.ctx, pdf_dict_gets(a.ctx, a.obj, key));
        }
        fz_catch(a.ctx)
        {
            store.clear();
        }
    }
    return store.c_str();
}

// Null deletes the entry, whereas an empty string is stored as an empty text. pdf_new_text_string
// takes UTF-8 and picks the PDF encoding.
int AnnotImpl::WriteText(const char* key, const char* text)
{
    return Change([&](Access& a) {
        if (text)
            pdf_dict_puts_drop(a.ctx, a.obj, key, pdf_new_text_string(a.ctx, text));
        else
            pdf_dict_dels(a.ctx, a.obj, key);
        return true;
    });
}

// 0 selects the modification date and 1 the creation date. Each has its own buffer, so a caller
// can hold both pointers at once.
const char* AnnotImpl::GetDate(int which)
{
    if (which != 0 && which != 1)
        return "";
    return ReadText(which == 0 ? "M" : "CreationDate", m_dates[which]);
}

// The text is stored as given, without a check that it has the form of a PDF date.
int AnnotImpl::SetDate(const char* pdfDate, int which)
{
    if (which != 0 && which != 1)
        return PD_ERROR;
    return WriteText(which == 0 ? "M" : "CreationDate", pdfDate);
}

// PDF keeps the author of a markup annotation under T. This and the text properties that follow
// differ only in their key and buffer.
const char* AnnotImpl::GetAuthor()
{
    return ReadText("T", m_author);
}
int AnnotImpl::SetAuthor(const char* author)
{
    return WriteText("T", author);
}
const char* AnnotImpl::GetSubject()
{
    return ReadText("Subj", m_subject);
}
int AnnotImpl::SetSubject(const char* subject)
{
    return WriteText("Subj", subject);
}
const char* AnnotImpl::GetName()
{
    return ReadText("NM", m_name);
}
int AnnotImpl::SetName(const char* name)
{
    return WriteText("NM", name);
}
const char* AnnotImpl::GetContents()
{
    return ReadText("Contents", m_contents);
}
int AnnotImpl::SetContents(const char* text, int /*reserved*/)
{
    return WriteText("Contents", text);
}

const char* AnnotImpl::GetIconName()
{
    m_icon.clear();
    Access a(*this);
    if (a && HasIcon(a.kind)) {
        fz_try(a.ctx)
        {
            m_icon = pdf_to_name(a.ctx, pdf_dict_get(a.ctx, a.obj, PDF_NAME(Name)));
        }
        fz_catch(a.ctx)
        {
            m_icon.clear();
        }
    }
    return m_icon.c_str();
}

int AnnotImpl::SetIconName(const char* icon)
{
    return Change([&](Access& a) {
        if (!HasIcon(a.kind))
            return false;
        // Null and an empty string both remove Name, which leaves the choice of icon to the
        // default of the kind.
        if (icon && *icon)
            pdf_dict_put_name(a.ctx, a.obj, PDF_NAME(Name), icon);
        else
            pdf_dict_del(a.ctx, a.obj, PDF_NAME(Name));
        return true;
    });
}

IPD_Annot* AnnotImpl::GetPopup()
{
    Access a(*this);
    if (!a)
        return nullptr;
    int popup = 0;
    fz_try(a.ctx)
    {
        pdf_obj* ref = pdf_dict_get(a.ctx, a.obj, PDF_NAME(Popup));
        // The wrapper is found by object number, which a dictionary written directly into the
        // entry does not have, so only a reference counts.
        if (pdf_is_indirect(a.ctx, ref) && pdf_is_dict(a.ctx, ref))
            popup = pdf_to_num(a.ctx, ref);
    }
    fz_catch(a.ctx)
    {
        popup = 0;
    }
    return popup > 0 ? m_list->Wrapper(popup) : nullptr;
}

// Links both ways: Popup here and Parent in the popup's dictionary. A null popup removes this
// annotation's Popup entry.
int AnnotImpl::SetPopup(IPD_Annot* popup)
{
    const int handle = popup ? popup->GetHandle() : 0;
    return Change([&](Access& a) {
        if (handle <= 0) {
            pdf_dict_del(a.ctx, a.obj, PDF_NAME(Popup));
            return true;
        }
        pdf_obj* popupObj = pdf_new_indirect(a.ctx, a.doc, handle, 0);
        // The dictionary takes over the reference and keeps popupObj alive for the lines below.
        pdf_dict_put_drop(a.ctx, a.obj, PDF_NAME(Popup), popupObj);
        // A popup whose parent is not this annotation would show another one's text.
        if (pdf_name_eq(a.ctx, pdf_dict_get(a.ctx, popupObj, PDF_NAME(Subtype)), PDF_NAME(Popup)))
            pdf_dict_put(a.ctx, popupObj, PDF_NAME(Parent), a.obj);
        return true;
    });
}

// Sets the popup's side of the link alone; SetPopup, called on the parent, writes both sides.
int AnnotImpl::SetPopupParent(IPD_Annot* parent)
{
    const int handle = parent ? parent->GetHandle() : 0;
    return Change([&](Access& a) {
        if (a.kind != PD_ANNOT_POPUP || handle <= 0)
            return false;
        pdf_dict_put_drop(a.ctx, a.obj, PDF_NAME(Parent), pdf_new_indirect(a.ctx, a.doc, handle, 0));
        return true;
    });
}

// Returns 1 when a destination was read; an invalid annotation, a null out and an error all give
// 0.
int AnnotImpl::GetGoToDestination(PD_Destination* out)
{
    Access a(*this);
    if (!a || !out)
        return 0;
    bool found = false;
    fz_var(found);
    fz_try(a.ctx)
    {
        found = ReadDestination(a.ctx, a.doc, a.obj, out);
    }
    fz_catch(a.ctx)
    {
        found = false;
    }
    return found ? 1 : 0;
}

// The answer of WriteDestination becomes the status, so a destination it refuses gives PD_ERROR.
int AnnotImpl::SetGoToDestination(const PD_Destination& destination)
{
    return Change([&](Access& a) { return WriteDestination(a.ctx, a.doc, a.obj, destination); });
}

const char* AnnotImpl::GetURI()
{
    m_uri.clear();
    Access a(*this);
    if (a) {
        fz_try(a.ctx)
        {
            m_uri = ReadUri(a.ctx, a.obj);
        }
        fz_catch(a.ctx)
        {
            m_uri.clear();
        }
    }
    return m_uri.c_str();
}

int AnnotImpl::SetURI(const char* uri)
{
    // Null is refused here, unlike in WriteText, where it deletes the entry.
    if (!uri)
        return PD_ERROR;
    return Change([&](Access& a) {
        WriteUri(a.ctx, a.obj, uri);
        return true;
    });
}

const char* AnnotImpl::GetLaunchPath()
{
    m_launchPath.clear();
    Access a(*this);
    if (a) {
        fz_try(a.ctx)
        {
            m_launchPath = ReadLaunchPath(a.ctx, a.obj);
        }
        fz_catch(a.ctx)
        {
            m_launchPath.clear();
        }
    }
    return m_launchPath.c_str();
}

int AnnotImpl::SetLaunchPath(const char* path)
{
    if (!path)
        return PD_ERROR;
    return Change([&](Access& a) {
        WriteLaunchPath(a.ctx, a.obj, path);
        return true;
    });
}

// Invert is the PDF default for a missing H and serves here for unknown names and errors too.
int AnnotImpl::GetHighlightMode()
{
    Access a(*this);
    if (!a)
        return PD_HIGHLIGHT_INVERT;
    int mode = PD_HIGHLIGHT_INVERT;
    fz_var(mode);
    fz_try(a.ctx)
    {
        mode = IndexOfName(a.ctx, pdf_dict_get(a.ctx, a.obj, PDF_NAME(H)), kHighlightModeNames, PD_HIGHLIGHT_INVERT);
    }
    fz_catch(a.ctx)
    {
        mode = PD_HIGHLIGHT_INVERT;
    }
    return mode;
}

int AnnotImpl::SetHighlightMode(int mode)
{
    // mode indexes kHighlightModeNames, so it must stay within the table.
    if (mode < PD_HIGHLIGHT_NONE || mode > PD_HIGHLIGHT_PUSH)
        return PD_ERROR;
    return Change([&](Access& a) {
        pdf_dict_put_name(a.ctx, a.obj, PDF_NAME(H), kHighlightModeNames[mode]);
        return true;
    });
}

// Builds the appearance anew from the dictionary: the annotation is marked dirty, MuPDF writes the
// stream, and the dash is put in front of it. The dash must come last, as MuPDF would overwrite
// it.
int AnnotImpl::UpdateAppearance()
{
    Access a(*this);
    if (!a || !m_list->FindAnnot(m_handle))
        return PD_ERROR;
    // A link's border is drawn from its properties and a popup is never drawn.
    if (a.kind == PD_ANNOT_LINK || a.kind == PD_ANNOT_POPUP)
        return PD_OK;
    pdf_annot* live = LiveAnnot(a.ctx, nullptr);
    if (!live)
        return PD_ERROR;
    int status = PD_OK;
    fz_var(status);
    fz_try(a.ctx)
    {
        if (a.kind == PD_ANNOT_INK && pdf_array_len(a.ctx, pdf_dict_get(a.ctx, a.obj, PDF_NAME(InkList))) == 0) {
            WriteEmptyAppearance(a.ctx, a.doc, a.obj);
        } else {
            pdf_dirty_annot(a.ctx, live);
            // The result tells whether the appearance changed. Only then is the stream fresh, and
            // an old one would get a second dash line.
            if (pdf_update_annot(a.ctx, live))
                AddBorderDash(a.ctx, a.doc, a.obj, a.kind);
        }
    }
    fz_catch(a.ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

namespace {

// Marks the annotation for a new appearance (an empty ink gets its empty one at once); true when
// MuPDF is to make it.
bool MarkForNewAppearance(fz_context* ctx, pdf_document* doc, pdf_obj* obj, int kind, pdf_annot* live)
{
    bool marked = false;
    fz_var(marked);
    fz_try(ctx)
    {
        // False covers two cases, an error and an empty ink that is already finished; neither
        // needs the MuPDF pass or a dash.
        if (kind == PD_ANNOT_INK && pdf_array_len(ctx, pdf_dict_get(ctx, obj, PDF_NAME(InkList))) == 0) {
            WriteEmptyAppearance(ctx, doc, obj);
        } else {
            pdf_dirty_annot(ctx, live);
            marked = true;
        }
    }
    fz_catch(ctx)
    {
        marked = false;
    }
    return marked;
}

// Every marked annotation of the open pages gets its appearance in one pass of MuPDF.
bool MakeMarkedAppearances(fz_context* ctx, pdf_annot* any)
{
    fz_try(ctx)
    {
        pdf_update_annot(ctx, any);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

// A failure leaves this one border solid and lets the loop in UpdateAppearances go on with the
// next annotation.
void AddBorderDashQuietly(fz_context* ctx, pdf_document* doc, pdf_obj* obj, int kind)
{
    fz_try(ctx)
    {
        AddBorderDash(ctx, doc, obj, kind);
    }
    fz_catch(ctx)
    {
    }
}

// The page's annotations by object number.
std::unordered_map<int, pdf_annot*> LiveAnnotsOf(fz_context* ctx, pdf_page* page)
{
    // One map replaces a walk along the page for each annotation, as LiveAnnot would do. Widgets
    // are not in it, so UpdateAppearances skips them.
    std::unordered_map<int, pdf_annot*> live;
    for (pdf_annot* a = pdf_first_annot(ctx, page); a; a = pdf_next_annot(ctx, a))
        live.emplace(pdf_to_num(ctx, pdf_annot_obj(ctx, a)), a);
    return live;
}

}  // namespace

// Batch form of UpdateAppearance: first marks the annotations, then lets MuPDF work once, then
// adds the dashes. The page of the first annotation serves for the whole list, so annotations of
// another page are not found and are skipped. Failures are not reported.
void AnnotImpl::UpdateAppearances(const std::vector<AnnotImpl*>& annots)
{
    fz_context* ctx = ThreadContext();
    if (annots.empty() || !ctx)
        return;
    pdf_page* page = annots.front()->m_list->Page() ? annots.front()->m_list->Page()->PdfPage() : nullptr;
    if (!page)
        return;
    const std::unordered_map<int, pdf_annot*> live = LiveAnnotsOf(ctx, page);
    std::vector<AnnotImpl*> marked;
    pdf_annot* any = nullptr;
    for (AnnotImpl* annot : annots) {
        Access a(*annot);
        const auto found = live.find(annot->m_handle);
        // A link's border is drawn from its properties and a popup is never drawn.
        if (!a || a.kind == PD_ANNOT_LINK || a.kind == PD_ANNOT_POPUP || found == live.end())
            continue;
        if (MarkForNewAppearance(a.ctx, a.doc, a.obj, a.kind, found->second)) {
            marked.push_back(annot);
            any = found->second;
        }
    }
    // any stays null when nothing was marked, for example when the list holds only links and empty
    // inks.
    if (!any || !MakeMarkedAppearances(ctx, any))
        return;
    for (AnnotImpl* annot : marked) {
        Access a(*annot);
        if (a)
            AddBorderDashQuietly(a.ctx, a.doc, a.obj, a.kind);
    }
}

// Lets an edit and its new appearance share one status. A failed edit is passed on without
// redrawing; after a good one PD_ERROR means that the appearance failed although the dictionary
// has changed.
int AnnotImpl::RemakeAppearance(int status)
{
    return status == PD_OK ? UpdateAppearance() : status;
}

int AnnotImpl::AppendToRenderContext(IPD_Page* page, IPD_RenderContext* context, const IPD_Matrix* matrix,
                                     int /*reserved*/)
{
    // A null page means the list's own page. Another page object is accepted if its handle is the
    // same, since the annotation is looked up there by number.
    PageImpl* pageImpl = page ? PageImpl::From(page) : m_list->Page();
    if (!pageImpl || !pageImpl->FzPage() || !context || !matrix || !m_list->Page() ||
        pageImpl->GetHandle() != m_list->Page()->GetHandle() || !m_list->FindAnnot(m_handle))
        return PD_ERROR;
    return RenderContextImpl::From(context)->AppendAnnotation(pageImpl->FzPage(), m_handle, ToFzMatrix(matrix));
}

// Draws this annotation alone through a temporary context and renderer, and returns when the
// drawing has finished or failed.
int AnnotImpl::Draw(IPD_Page* page, IPD_Device* device, const IPD_Matrix* matrix, int /*reserved*/,
                    const PD_RenderOptions* options)
{
    if (!device)
        return PD_ERROR;
    IPD_RenderContext* context = PDSDK_NewRenderContext();
    IPD_ProgressiveRenderer* renderer = PDSDK_NewProgressiveRenderer();
    // Either object may be null here, so both are checked before use and again before their
    // release.
    int status = context && renderer ? AppendToRenderContext(page, context, matrix, 0) : PD_ERROR;
    if (status == PD_OK) {
        int progress = renderer->Start(context, device, options, nullptr);
        // Keeps going while the renderer reports work left, which makes the progressive renderer
        // behave like a single blocking call.
        while (progress == PD_PROGRESS_TOBECONTINUED)
            progress = renderer->Continue(nullptr);
        status = progress == PD_PROGRESS_DONE ? PD_OK : PD_ERROR;
    }
    if (renderer)
        renderer->Release();
    if (context)
        context->Release();
    return status;
}

IPD_XmlElement* AnnotImpl::ExportXml()
{
    Access a(*this);
    if (!a)
        return nullptr;
    std::unique_ptr<XmlElementImpl> element;
    fz_var(element);
    fz_try(a.ctx)
    {
        element = ExportAnnotXml(a.ctx, a.doc, a.obj, a.kind);
    }
    fz_catch(a.ctx)
    {
        element.reset();
    }
    // The unique_ptr owns the element up to here; release() passes it to the caller. Null means an
    // invalid annotation or a failed export.
    return element.release();
}

}  // namespace orvend::engine
