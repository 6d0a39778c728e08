#include "engine/PageImpl.h"

#include <cmath>

#include "engine/AnnotListImpl.h"
#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_Matrix.h"
#include "engine/TextPageImpl.h"
#include "engine/content/PageObjectList.h"

namespace orvend::engine {
namespace {

// Readers show a page without a usable media box as US Letter.
constexpr fz_rect kDefaultMediaBox = {0, 0, 612, 792};

FloatRect ToFloatRect(const fz_rect& r)
{
    return FloatRect{r.x0, r.y0, r.x1, r.y1};
}

// The inheritable box of the page object, normalised; empty when absent or degenerate.
fz_rect InheritedBox(fz_context* ctx, pdf_obj* pageObj, pdf_obj* key)
{
    pdf_obj* value = pdf_dict_get_inheritable(ctx, pageObj, key);
    if (!pdf_is_array(ctx, value))
        return fz_empty_rect;
    const fz_rect box = pdf_to_rect(ctx, value);  // pdf_to_rect orders the corners
    if (fz_is_empty_rect(box))
        return fz_empty_rect;
    return box;
}

int NormalisedQuarterTurns(int turns)
{
    return ((turns % 4) + 4) % 4;
}

}  // namespace

PageImpl::PageImpl(DocumentImpl* document, pdf_page* page)
    : m_document(document), m_page(page), m_link(std::make_shared<PageLink>(PageLink{this}))
{
    if (m_document)
        m_document->AttachPage(this);
}

PageImpl::~PageImpl()
{
    m_link->page = nullptr;
    DropContent();
    if (fz_context* ctx = ThreadContext())
        fz_drop_page(ctx, FzPage());
}

PageImpl* PageImpl::From(IPD_Page* page)
{
    return static_cast<PageImpl*>(page);
}

void PageImpl::DropContent()
{
    if (m_content)
        fz_drop_display_list(ThreadContext(), m_content);
    m_content = nullptr;
    m_contentStale = false;
}

fz_display_list* PageImpl::ContentList() const
{
    if (m_contentStale)
        const_cast<PageImpl*>(this)->Parse();
    return m_content;
}

void PageImpl::Rebind(pdf_page* page, bool keepContent)
{
    TakeOfferedReading();
    if (!keepContent || !page)
        DropContent();
    fz_drop_page(ThreadContext(), FzPage());
    m_page = page;
}

void PageImpl::Orphan()
{
    if (m_objects)
        m_objects->Orphan();
    Rebind(nullptr);
    m_document = nullptr;
}

void PageImpl::Release()
{
    DocumentImpl* document = m_document;
    if (document)
        document->DetachPage(this);
    delete this;
    // What was parsed for the page and is held by nothing else now goes, after everything the
    // page held (its MuPDF page, its objects, its content) has let go of it.
    if (document)
        document->PageDoneWith();
}

int PageImpl::GetHandle()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_page)
        return 0;
    return pdf_to_num(ctx, m_page->obj);
}

fz_rect PageImpl::VisibleBox() const
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_page)
        return fz_empty_rect;
    fz_rect box = fz_empty_rect;
    fz_try(ctx)
    {
        box = InheritedBox(ctx, m_page->obj, PDF_NAME(MediaBox));
        if (fz_is_empty_rect(box))
            box = kDefaultMediaBox;
        const fz_rect crop = InheritedBox(ctx, m_page->obj, PDF_NAME(CropBox));
        if (!fz_is_empty_rect(crop)) {
            const fz_rect visible = fz_intersect_rect(box, crop);
            if (!fz_is_empty_rect(visible))
                box = visible;
        }
    }
    fz_catch(ctx)
    {
        box = fz_empty_rect;
    }
    return box;
}

float PageImpl::GetWidth()
{
    const fz_rect box = VisibleBox();
    return fz_is_empty_rect(box) ? 0.0f : box.x1 - box.x0;
}

float PageImpl::GetHeight()
{
    const fz_rect box = VisibleBox();
    return fz_is_empty_rect(box) ? 0.0f : box.y1 - box.y0;
}

int PageImpl::GetRotation()
{
    return Rotation();
}

int PageImpl::Rotation() const
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_page)
        return 0;
    int degrees = 0;
    fz_try(ctx)
    {
        degrees = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, m_page->obj, PDF_NAME(Rotate)));
    }
    fz_catch(ctx)
    {
        degrees = 0;
    }
    // /Rotate should be a multiple of 90; round anything else to the nearest quarter turn.
    const int turns = static_cast<int>(std::lround((degrees % 360) / 90.0));
    return NormalisedQuarterTurns(turns);
}

FloatRect PageImpl::GetPageBox()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_page)
        return FloatRect{};
    fz_rect box = fz_empty_rect;
    fz_try(ctx)
    {
        box = InheritedBox(ctx, m_page->obj, PDF_NAME(MediaBox));
    }
    fz_catch(ctx)
    {
        box = fz_empty_rect;
    }
    return ToFloatRect(fz_is_empty_rect(box) ? kDefaultMediaBox : box);
}

FloatRect PageImpl::GetCropBox()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_page)
        return FloatRect{};
    fz_rect box = fz_empty_rect;
    fz_try(ctx)
    {
        box = InheritedBox(ctx, m_page->obj, PDF_NAME(CropBox));
    }
    fz_catch(ctx)
    {
        box = fz_empty_rect;
    }
    return fz_is_empty_rect(box) ? FloatRect{} : ToFloatRect(box);
}

float PageImpl::GetUserUnit()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_page)
        return 1.0f;
    float unit = 1.0f;
    fz_try(ctx)
    {
        unit = pdf_dict_get_real(ctx, m_page->obj, PDF_NAME(UserUnit));
    }
    fz_catch(ctx)
    {
        unit = 1.0f;
    }
    return unit > 0 ? unit : 1.0f;
}

fz_matrix PageImpl::DisplayMatrix(int left, int top, int width, int height, int rotation) const
{
    const fz_rect box = VisibleBox();
    if (fz_is_empty_rect(box) || width <= 0 || height <= 0)
        return fz_identity;
    const int turns = NormalisedQuarterTurns(Rotation() + rotation);
    // Page space (y up) to a top-left origin with y down, then the clockwise turn.
    fz_matrix m = fz_concat(fz_translate(-box.x0, -box.y1), fz_scale(1, -1));
    m = fz_concat(m, fz_rotate(90.0f * static_cast<float>(turns)));
    const fz_rect turned = fz_transform_rect(box, m);
    m = fz_concat(m, fz_translate(-turned.x0, -turned.y0));
    // Fill the pixel rectangle exactly.
    m = fz_concat(m,
                  fz_scale(static_cast<float>(width) / (turned.x1 - turned.x0),
                           static_cast<float>(height) / (turned.y1 - turned.y0)));
    return fz_concat(m, fz_translate(static_cast<float>(left), static_cast<float>(top)));
}

int PageImpl::GetDisplayMatrix(IPD_Matrix* out, int left, int top, int width, int height, int rotation)
{
    if (!out || !m_page || width <= 0 || height <= 0)
        return PD_ERROR;
    const fz_matrix m = DisplayMatrix(left, top, width, height, rotation);
    out->Set(m.a, m.b, m.c, m.d, m.e, m.f);
    return PD_OK;
}

int PageImpl::Parse()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_page)
        return PD_ERROR;
    if (m_content)
        return PD_OK;
    m_contentStale = false;
    BoundedWork work(WorkKind::Page, {m_document ? m_document->PageWork() : nullptr});
    fz_display_list* list = nullptr;
    fz_try(ctx)
    {
        list = RecordPageContents(ctx, FzPage(), work.Cookie());
    }
    fz_catch(ctx)
    {
        return work.Status(PD_ERROR);
    }
    // A recording cut short is not the page's content.
    const int status = work.Status(PD_OK);
    if (status != PD_OK)
        fz_drop_display_list(ctx, list);
    else
        m_content = list;
    return status;
}

int PageImpl::IsParsed()
{
    return ContentList() ? 1 : 0;
}

int PageImpl::UpdateContent()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_page)
        return PD_ERROR;
    const bool wasParsed = m_content != nullptr || m_contentStale;
    fz_try(ctx)
    {
        pdf_update_page(ctx, m_page);
    }
    fz_catch(ctx)
    {
        return PD_ERROR;
    }
    DropContent();
    return wasParsed ? Parse() : PD_OK;
}

void PageImpl::OfferReading(const std::shared_ptr<PageTextReading>& reading)
{
    m_offered = reading;
    m_offeredVersion = m_contentVersion;
}

std::shared_ptr<PageTextReading> PageImpl::TakeOfferedReading()
{
    std::shared_ptr<PageTextReading> reading = m_offered.lock();
    m_offered.reset();
    return m_offeredVersion == m_contentVersion ? reading : nullptr;
}

IPD_TextPage* PageImpl::GetTextPage()
{
    if (!m_page || !ThreadContext())
        return nullptr;
    return new TextPageImpl(this);
}

IPD_AnnotList* PageImpl::GetAnnotList()
{
    if (!m_page)
        return nullptr;
    if (!m_annotList)
        m_annotList = std::make_unique<AnnotListImpl>(this);
    return m_annotList.get();
}

void PageImpl::ForgetAnnotList()
{
    m_annotList.reset();
}

}  // namespace orvend::engine
