#include "engine/content/PdfRef.h"

#include <utility>

#include "engine/EngineContext.h"

namespace orvend::engine::content {

PdfRef::PdfRef(pdf_document* doc, pdf_obj* obj)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || (!doc && !obj))
        return;
    auto held = std::make_shared<Held>();
    if (doc)
        held->doc = reinterpret_cast<pdf_document*>(fz_keep_document(ctx, &doc->super));
    held->obj = pdf_keep_obj(ctx, obj);
    m_held = std::move(held);
}

PdfRef::Held::~Held()
{
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return;
    // The object before its document: dropping a direct object may look at the document.
    pdf_drop_obj(ctx, obj);
    if (doc)
        fz_drop_document(ctx, &doc->super);
}

bool PdfRef::SameAs(const PdfRef& other) const
{
    if (Doc() != other.Doc())
        return false;
    pdf_obj* const mine = Obj();
    pdf_obj* const theirs = other.Obj();
    if (mine == theirs)
        return true;
    fz_context* ctx = ThreadContext();
    if (!ctx || !mine || !theirs)
        return false;
    const bool indirect = pdf_is_indirect(ctx, mine);
    if (indirect != (pdf_is_indirect(ctx, theirs) != 0))
        return false;
    if (indirect)
        return pdf_to_num(ctx, mine) == pdf_to_num(ctx, theirs) && pdf_to_gen(ctx, mine) == pdf_to_gen(ctx, theirs);
    int different = 1;
    fz_try(ctx)
    {
        different = pdf_objcmp(ctx, mine, theirs);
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
