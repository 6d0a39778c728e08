#include "engine/AnnotImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/AnnotGeometry.h"
#include "engine/AnnotKinds.h"
#include "engine/AnnotListImpl.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_ProgressiveRenderer.h"
#include "engine/MatrixImpl.h"
#include "engine/PageImpl.h"
#include "engine/RenderContextImpl.h"

namespace orvend::engine {
namespace {

constexpr const char* kBorderStyleNames[] = {"S", "D", "B", "I", "U"};
constexpr const char* kHighlightModeNames[] = {"N", "I", "O", "P"};

int Channel(float value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

int ColorRef(float r, float g, float b)
{
    return Channel(r) | Channel(g) << 8 | Channel(b) << 16;
}

bool IsArrowEnding(fz_context* ctx, pdf_obj* ending)
{
    return pdf_name_eq(ctx, ending, PDF_NAME(OpenArrow)) || pdf_name_eq(ctx, ending, PDF_NAME(ClosedArrow)) ||
        pdf_name_eq(ctx, ending, PDF_NAME(ROpenArrow)) || pdf_name_eq(ctx, ending, PDF_NAME(RClosedArrow));
}

struct DestinationName {
    int kind;
    const char* name;
    int valueCount;
};

// PDF's destination types in the order of PD_DestinationKind, with how many numbers follow.
constexpr DestinationName kDestinationNames[] = {
    {PD_DEST_XYZ, "XYZ", 3},   {PD_DEST_FIT, "Fit", 0},   {PD_DEST_FITH, "FitH", 1},   {PD_DEST_FITV, "FitV", 1},
    {PD_DEST_FITR, "FitR", 4}, {PD_DEST_FITB, "FitB", 0}, {PD_DEST_FITBH, "FitBH", 1}, {PD_DEST_FITBV, "FitBV", 1},
};

const DestinationName* DestinationNameOf(int kind)
{
    for (const DestinationName& row : kDestinationNames)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// The page index and place of an explicit destination array; false for anything else. A null
// coordinate (keep the current one) reads as NaN.
bool ReadExplicitDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dest, PD_Destination* out)
{
    if (!pdf_is_array(ctx, dest))
        return false;
    const int page = pdf_lookup_page_number(ctx, doc, pdf_array_get(ctx, dest, 0));
    if (page < 0)
        return false;
    PD_Destination result;
    result.pageIndex = page;
    const char* type = pdf_to_name(ctx, pdf_array_get(ctx, dest, 1));
    for (const DestinationName& row : kDestinationNames) {
        if (std::strcmp(row.name, type) != 0)
            continue;
        result.kind = row.kind;
        for (int i = 0; i < row.valueCount; ++i) {
            pdf_obj* value = pdf_array_get(ctx, dest, 2 + i);
            result.values[i] = pdf_is_number(ctx, value) ? pdf_to_real(ctx, value) : NAN;
        }
    }
    *out = result;
    return true;
}

}  // namespace

// The annotation's dictionary for one call: the context, the document and a reference to the
// object, valid when the handle still names an annotation dictionary of the open document.
class AnnotImpl::Access {
public:
    explicit Access(const AnnotImpl& annot) : ctx(ThreadContext())
    {
        PageImpl* page = annot.m_list->Page();
        DocumentImpl* document = page ? page->Document() : nullptr;
        doc = document ? document->PdfDocument() : nullptr;
        if (!ctx || !doc)
            return;
        fz_try(ctx)
        {
            if (annot.m_handle > 0 && annot.m_handle < pdf_xref_len(ctx, doc)) {
                obj = pdf_new_indirect(ctx, doc, annot.m_handle, 0);
                if (!pdf_is_dict(ctx, obj) || !pdf_dict_get(ctx, obj, PDF_NAME(Subtype)))
                    Drop();
                else
                    kind = KindOfSubtype(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)));
            }
        }
        fz_catch(ctx)
        {
            Drop();
        }
    }
    ~Access() { Drop(); }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    explicit operator bool() const { return obj != nullptr; }

    fz_context* ctx;
    pdf_document* doc = nullptr;
    pdf_obj* obj = nullptr;
    int kind = PD_ANNOT_UNKNOWN;

private:
    void Drop()
    {
        if (obj)
            pdf_drop_obj(ctx, obj);
        obj = nullptr;
    }
};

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

pdf_annot* AnnotImpl::LiveAnnot(fz_context* ctx, pdf_page* page) const
{
    if (!page)
        page = m_list->Page()->PdfPage();
    if (!ctx || !page)
        return nullptr;
    for (pdf_annot* a = pdf_first_annot(ctx, page); a; a = pdf_next_annot(ctx, a))
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, a)) == m_handle)
            return a;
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

int AnnotImpl::SetRect(const FloatRect& rect)
{
    return Change([&](Access& a) {
        pdf_dict_put_rect(a.ctx, a.obj, PDF_NAME(Rect),
                          fz_make_rect(std::min(rect.left, rect.right), std::min(rect.bottom, rect.top),
                                       std::max(rect.left, rect.right), std::max(rect.bottom, rect.top)));
        return true;
    });
}

int AnnotImpl::MoveBy(float dx, float dy)
{
    return Change([&](Access& a) {
        MapAnnotGeometry(a.ctx, a.obj, [&](PointF p) { return PointF{p.x + dx, p.y + dy}; });
        return true;
    });
}

int AnnotImpl::Resize(const FloatRect& rect)
{
    return Change([&](Access& a) {
        const FloatRect old = ReadAnnotRect(a.ctx, a.obj);
        const FloatRect target{std::min(rect.left, rect.right), std::min(rect.bottom, rect.top),
                               std::max(rect.left, rect.right), std::max(rect.bottom, rect.top)};
        const float sx = old.Width() > 0 ? target.Width() / old.Width() : 1;
        const float sy = old.Height() > 0 ? target.Height() / old.Height() : 1;
        MapAnnotGeometry(a.ctx, a.obj, [&](PointF p) {
            return PointF{target.left + (p.x - old.left) * sx, target.bottom + (p.y - old.bottom) * sy};
        });
        pdf_dict_put_rect(a.ctx, a.obj, PDF_NAME(Rect),
                          fz_make_rect(target.left, target.bottom, target.right, target.top));
        return true;
    });
}

int AnnotImpl::SetPoints(const PointF* points, int count, int /*reserved*/)
{
    if (!points || count <= 0)
        return PD_ERROR;
    const std::vector<PointF> list(points, points + count);
    const float margin = static_cast<float>(std::max(GetBorderWidth(), 1));
    return Change([&](Access& a) { return WriteAnnotPoints(a.ctx, a.obj, a.kind, list, margin); });
}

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

int AnnotImpl::GetMarkupEnds(PointF* first, PointF* last)
{
    if (!first || !last || GetSubtype() < PD_ANNOT_HIGHLIGHT || GetSubtype() > PD_ANNOT_STRIKE_OUT)
        return 0;
    std::vector<PointF> quads(static_cast<size_t>(std::max(CountPoints(), 0)));
    if (quads.size() < 4 || GetPoints(quads.data(), static_cast<int>(quads.size())) < 4)
        return 0;
    // Quads run upper left, upper right, lower left, lower right.
    const size_t lastQuad = (quads.size() / 4 - 1) * 4;
    *first = {(quads[0].x + quads[2].x) / 2, (quads[0].y + quads[2].y) / 2};
    *last = {(quads[lastQuad + 1].x + quads[lastQuad + 3].x) / 2, (quads[lastQuad + 1].y + quads[lastQuad + 3].y) / 2};
    return 1;
}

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
        switch (pdf_array_len(a.ctx, c)) {
        case 1:
            *out = ColorRef(at(0), at(0), at(0));
            found = 1;
            break;
        case 3:
            *out = ColorRef(at(0), at(1), at(2));
            found = 1;
            break;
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
    if (!std::isfinite(opacity))
        return PD_ERROR;
    return Change([&](Access& a) {
        pdf_dict_put_real(a.ctx, a.obj, PDF_NAME(CA), std::clamp(opacity, 0.0f, 1.0f));
        return true;
    });
}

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
    return static_cast<int>(width);
}

int AnnotImpl::SetBorderWidth(int width)
{
    if (width < 0)
        return PD_ERROR;
    return Change([&](Access& a) {
        pdf_obj* bs = pdf_dict_get(a.ctx, a.obj, PDF_NAME(BS));
        if (!pdf_is_dict(a.ctx, bs))
            bs = pdf_dict_put_dict(a.ctx, a.obj, PDF_NAME(BS), 2);
        pdf_dict_put_int(a.ctx, bs, PDF_NAME(W), width);
        pdf_dict_del(a.ctx, a.obj, PDF_NAME(Border));  // /BS wins, but keep one answer
        return true;
    });
}

int AnnotImpl::SetBorderStyle(int style)
{
    if (style < PD_BORDER_SOLID || style > PD_BORDER_UNDERLINE)
        return PD_ERROR;
    return Change([&](Access& a) {
        pdf_obj* bs = pdf_dict_get(a.ctx, a.obj, PDF_NAME(BS));
        if (!pdf_is_dict(a.ctx, bs))
            bs = pdf_dict_put_dict(a.ctx, a.obj, PDF_NAME(BS), 2);
        pdf_dict_put_name(a.ctx, bs, PDF_NAME(S), kBorderStyleNames[style]);
        if (style == PD_BORDER_DASHED && !pdf_dict_get(a.ctx, bs, PDF_NAME(D))) {
            pdf_obj* dash = pdf_dict_put_array(a.ctx, bs, PDF_NAME(D), 1);
            pdf_array_push_int(a.ctx, dash, 3);
        }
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

int AnnotImpl::SetFlags(int flags)
{
    return Change([&](Access& a) {
        pdf_dict_put_int(a.ctx, a.obj, PDF_NAME(F), flags);
        return true;
    });
}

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

const char* AnnotImpl::GetDate(int which)
{
    if (which != 0 && which != 1)
        return "";
    return ReadText(which == 0 ? "M" : "CreationDate", m_dates[which]);
}

int AnnotImpl::SetDate(const char* pdfDate, int which)
{
    if (which != 0 && which != 1)
        return PD_ERROR;
    return WriteText(which == 0 ? "M" : "CreationDate", pdfDate);
}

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

IPD_Annot* AnnotImpl::GetPopup()
{
    Access a(*this);
    if (!a)
        return nullptr;
    int popup = 0;
    fz_try(a.ctx)
    {
        pdf_obj* ref = pdf_dict_get(a.ctx, a.obj, PDF_NAME(Popup));
        if (pdf_is_indirect(a.ctx, ref) && pdf_is_dict(a.ctx, ref))
            popup = pdf_to_num(a.ctx, ref);
    }
    fz_catch(a.ctx)
    {
        popup = 0;
    }
    return popup > 0 ? m_list->Wrapper(popup) : nullptr;
}

int AnnotImpl::SetPopup(IPD_Annot* popup)
{
    const int handle = popup ? popup->GetHandle() : 0;
    return Change([&](Access& a) {
        if (handle <= 0) {
            pdf_dict_del(a.ctx, a.obj, PDF_NAME(Popup));
            return true;
        }
        pdf_dict_put_drop(a.ctx, a.obj, PDF_NAME(Popup), pdf_new_indirect(a.ctx, a.doc, handle, 0));
        return true;
    });
}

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

int AnnotImpl::GetGoToDestination(PD_Destination* out)
{
    Access a(*this);
    if (!a || !out)
        return 0;
    bool found = false;
    fz_var(found);
    fz_try(a.ctx)
    {
        pdf_obj* dest = pdf_dict_get(a.ctx, a.obj, PDF_NAME(Dest));
        pdf_obj* action = pdf_dict_get(a.ctx, a.obj, PDF_NAME(A));
        if (!dest && pdf_name_eq(a.ctx, pdf_dict_get(a.ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            dest = pdf_dict_get(a.ctx, action, PDF_NAME(D));
        if (pdf_is_name(a.ctx, dest) || pdf_is_string(a.ctx, dest))
            dest = pdf_lookup_dest(a.ctx, a.doc, dest);  // named destination
        found = ReadExplicitDestination(a.ctx, a.doc, dest, out);
    }
    fz_catch(a.ctx)
    {
        found = false;
    }
    return found ? 1 : 0;
}

int AnnotImpl::SetGoToDestination(const PD_Destination& destination)
{
    const DestinationName* type = DestinationNameOf(destination.kind);
    if (!type)
        return PD_ERROR;
    return Change([&](Access& a) {
        if (destination.pageIndex < 0 || destination.pageIndex >= pdf_count_pages(a.ctx, a.doc))
            return false;
        pdf_obj* dest = pdf_dict_put_array(a.ctx, a.obj, PDF_NAME(Dest), 2 + type->valueCount);
        pdf_array_push(a.ctx, dest, pdf_lookup_page_obj(a.ctx, a.doc, destination.pageIndex));
        pdf_array_push_name(a.ctx, dest, type->name);
        for (int i = 0; i < type->valueCount; ++i) {
            if (std::isnan(destination.values[i]))
                pdf_array_push(a.ctx, dest, PDF_NULL);
            else
                pdf_array_push_real(a.ctx, dest, destination.values[i]);
        }
        pdf_dict_del(a.ctx, a.obj, PDF_NAME(A));
        return true;
    });
}

const char* AnnotImpl::GetURI()
{
    m_uri.clear();
    Access a(*this);
    if (a) {
        fz_try(a.ctx)
        {
            pdf_obj* action = pdf_dict_get(a.ctx, a.obj, PDF_NAME(A));
            if (pdf_name_eq(a.ctx, pdf_dict_get(a.ctx, action, PDF_NAME(S)), PDF_NAME(URI)))
                m_uri = pdf_dict_get_text_string(a.ctx, action, PDF_NAME(URI));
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
    if (!uri)
        return PD_ERROR;
    return Change([&](Access& a) {
        pdf_obj* action = pdf_dict_put_dict(a.ctx, a.obj, PDF_NAME(A), 2);
        pdf_dict_put(a.ctx, action, PDF_NAME(S), PDF_NAME(URI));
        // URIs are 7-bit ASCII byte strings, not text strings.
        pdf_dict_put_string(a.ctx, action, PDF_NAME(URI), uri, std::strlen(uri));
        pdf_dict_del(a.ctx, a.obj, PDF_NAME(Dest));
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
            pdf_obj* action = pdf_dict_get(a.ctx, a.obj, PDF_NAME(A));
            if (pdf_name_eq(a.ctx, pdf_dict_get(a.ctx, action, PDF_NAME(S)), PDF_NAME(Launch))) {
                pdf_obj* file = pdf_dict_get(a.ctx, action, PDF_NAME(F));
                if (pdf_is_dict(a.ctx, file))
                    file = pdf_dict_get(a.ctx, file, PDF_NAME(UF)) ? pdf_dict_get(a.ctx, file, PDF_NAME(UF))
                                                                   : pdf_dict_get(a.ctx, file, PDF_NAME(F));
                m_launchPath = pdf_to_text_string(a.ctx, file);
            }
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
        pdf_obj* action = pdf_dict_put_dict(a.ctx, a.obj, PDF_NAME(A), 2);
        pdf_dict_put(a.ctx, action, PDF_NAME(S), PDF_NAME(Launch));
        pdf_obj* file = pdf_dict_put_dict(a.ctx, action, PDF_NAME(F), 3);
        pdf_dict_put(a.ctx, file, PDF_NAME(Type), PDF_NAME(Filespec));
        pdf_dict_put_text_string(a.ctx, file, PDF_NAME(F), path);
        pdf_dict_put_text_string(a.ctx, file, PDF_NAME(UF), path);
        pdf_dict_del(a.ctx, a.obj, PDF_NAME(Dest));
        return true;
    });
}

int AnnotImpl::SetHighlightMode(int mode)
{
    if (mode < PD_HIGHLIGHT_NONE || mode > PD_HIGHLIGHT_PUSH)
        return PD_ERROR;
    return Change([&](Access& a) {
        pdf_dict_put_name(a.ctx, a.obj, PDF_NAME(H), kHighlightModeNames[mode]);
        return true;
    });
}

int AnnotImpl::UpdateAppearance()
{
    fz_context* ctx = ThreadContext();
    pdf_annot* live = LiveAnnot(ctx, nullptr);
    if (!live)
        return PD_ERROR;
    int status = PD_OK;
    fz_try(ctx)
    {
        pdf_dirty_annot(ctx, live);
        pdf_update_annot(ctx, live);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    // The page's parsed content does not include annotations; nothing else to refresh.
    return status;
}

int AnnotImpl::AppendToRenderContext(IPD_Page* page, IPD_RenderContext* context, const IPD_Matrix* matrix,
                                     int /*reserved*/)
{
    PageImpl* pageImpl = PageImpl::From(page);
    pdf_annot* live = LiveAnnot(ThreadContext(), pageImpl ? pageImpl->PdfPage() : nullptr);
    if (!live || !context || !matrix)
        return PD_ERROR;
    return RenderContextImpl::From(context)->AppendAnnotation(live, ToFzMatrix(matrix));
}

int AnnotImpl::Draw(IPD_Page* page, IPD_Device* device, const IPD_Matrix* matrix, int /*reserved*/,
                    const PD_RenderOptions* options)
{
    if (!device)
        return PD_ERROR;
    IPD_RenderContext* context = PDSDK_NewRenderContext();
    IPD_ProgressiveRenderer* renderer = PDSDK_NewProgressiveRenderer();
    int status = context && renderer ? AppendToRenderContext(page, context, matrix, 0) : PD_ERROR;
    if (status == PD_OK) {
        int progress = renderer->Start(context, device, options, nullptr);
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

}  // namespace orvend::engine
