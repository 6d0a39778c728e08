#include "engine/BookmarkImpl.h"

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PdfDestination.h"

namespace orvend::engine {

void BookmarkImpl::Release()
{
    delete this;
}

bool BookmarkImpl::IsOwnDocument(IPD_Document* document) const
{
    return !document || DocumentImpl::From(document) == m_tree->Document();
}

const char* BookmarkImpl::GetTitle()
{
    m_title.clear();
    fz_context* ctx = ThreadContext();
    pdf_obj* item = m_tree->KeepItem(ctx, m_node);
    if (!item)
        return m_title.c_str();
    fz_try(ctx)
    {
        m_title = pdf_dict_get_text_string(ctx, item, PDF_NAME(Title));
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, item);
    }
    fz_catch(ctx)
    {
        m_title.clear();
    }
    return m_title.c_str();
}

int BookmarkImpl::SetTitle(const char* title)
{
    fz_context* ctx = ThreadContext();
    pdf_obj* item = title ? m_tree->KeepItem(ctx, m_node) : nullptr;
    if (!item)
        return PD_ERROR;
    int status = PD_OK;
    fz_var(status);
    fz_try(ctx)
    {
        pdf_dict_put_text_string(ctx, item, PDF_NAME(Title), title);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, item);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

int BookmarkImpl::GetDestination(PD_Destination* out, IPD_Document* document)
{
    fz_context* ctx = ThreadContext();
    pdf_obj* item = out && IsOwnDocument(document) ? m_tree->KeepItem(ctx, m_node) : nullptr;
    if (!item)
        return PD_ERROR;
    bool found = false;
    fz_var(found);
    fz_try(ctx)
    {
        found = ReadDestination(ctx, m_tree->Document()->PdfDocument(), item, out);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, item);
    }
    fz_catch(ctx)
    {
        found = false;
    }
    return found ? PD_OK : PD_ERROR;
}

int BookmarkImpl::SetDestination(const PD_Destination& destination, IPD_Document* document)
{
    fz_context* ctx = ThreadContext();
    pdf_obj* item = IsOwnDocument(document) ? m_tree->KeepItem(ctx, m_node) : nullptr;
    if (!item)
        return PD_ERROR;
    bool written = false;
    fz_var(written);
    fz_try(ctx)
    {
        written = WriteDestination(ctx, m_tree->Document()->PdfDocument(), item, destination);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, item);
    }
    fz_catch(ctx)
    {
        written = false;
    }
    return written ? PD_OK : PD_ERROR;
}

int BookmarkImpl::IsOpen()
{
    return m_tree->IsLive(m_node) && m_node->open && !m_node->children.empty() ? 1 : 0;
}

}  // namespace orvend::engine
