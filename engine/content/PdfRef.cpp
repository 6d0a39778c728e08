#include "engine/content/PdfRef.h"

#include <utility>

#include "engine/EngineContext.h"

namespace orvend::engine::content {

PdfRef::PdfRef(pdf_document* doc, pdf_obj* obj)
{
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return;
    if (doc)
        m_doc = reinterpret_cast<pdf_document*>(fz_keep_document(ctx, &doc->super));
    m_obj = pdf_keep_obj(ctx, obj);
}

PdfRef::PdfRef(const PdfRef& other) : PdfRef(other.m_doc, other.m_obj)
{
}

PdfRef& PdfRef::operator=(const PdfRef& other)
{
    if (this != &other) {
        PdfRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PdfRef::PdfRef(PdfRef&& other) noexcept
    : m_doc(std::exchange(other.m_doc, nullptr)), m_obj(std::exchange(other.m_obj, nullptr))
{
}

PdfRef& PdfRef::operator=(PdfRef&& other) noexcept
{
    if (this != &other) {
        Drop();
        m_doc = std::exchange(other.m_doc, nullptr);
        m_obj = std::exchange(other.m_obj, nullptr);
    }
    return *this;
}

PdfRef::~PdfRef()
{
    Drop();
}

void PdfRef::Drop()
{
    fz_context* ctx = ThreadContext();
    if (ctx) {
        // The object before its document: dropping a direct object may look at the document.
        pdf_drop_obj(ctx, m_obj);
        if (m_doc)
            fz_drop_document(ctx, &m_doc->super);
    }
    m_obj = nullptr;
    m_doc = nullptr;
}

bool PdfRef::SameAs(const PdfRef& other) const
{
    if (m_doc != other.m_doc)
        return false;
    if (m_obj == other.m_obj)
        return true;
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_obj || !other.m_obj)
        return false;
    const bool indirect = pdf_is_indirect(ctx, m_obj);
    if (indirect != (pdf_is_indirect(ctx, other.m_obj) != 0))
        return false;
    if (indirect)
        return pdf_to_num(ctx, m_obj) == pdf_to_num(ctx, other.m_obj) &&
            pdf_to_gen(ctx, m_obj) == pdf_to_gen(ctx, other.m_obj);
    int different = 1;
    fz_try(ctx)
    {
        different = pdf_objcmp(ctx, m_obj, other.m_obj);
    }
    fz_catch(ctx)
    {
        different = 1;
    }
    return different == 0;
}

FontRef::FontRef(pdf_font_desc* font)
{
    if (fz_context* ctx = ThreadContext())
        m_font = pdf_keep_font(ctx, font);
}

FontRef::FontRef(const FontRef& other) : FontRef(other.m_font)
{
}

FontRef& FontRef::operator=(const FontRef& other)
{
    if (this != &other) {
        fz_context* ctx = ThreadContext();
        if (ctx) {
            pdf_font_desc* kept = pdf_keep_font(ctx, other.m_font);
            pdf_drop_font(ctx, m_font);
            m_font = kept;
        }
    }
    return *this;
}

FontRef::~FontRef()
{
    if (fz_context* ctx = ThreadContext())
        pdf_drop_font(ctx, m_font);
}

ImageRef::ImageRef(fz_image* image)
{
    if (fz_context* ctx = ThreadContext())
        m_image = fz_keep_image(ctx, image);
}

ImageRef::ImageRef(const ImageRef& other) : ImageRef(other.m_image)
{
}

ImageRef& ImageRef::operator=(const ImageRef& other)
{
    if (this != &other) {
        fz_context* ctx = ThreadContext();
        if (ctx) {
            fz_image* kept = fz_keep_image(ctx, other.m_image);
            fz_drop_image(ctx, m_image);
            m_image = kept;
        }
    }
    return *this;
}

ImageRef::~ImageRef()
{
    if (fz_context* ctx = ThreadContext())
        fz_drop_image(ctx, m_image);
}

}  // namespace orvend::engine::content
