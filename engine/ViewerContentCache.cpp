#include "engine/ViewerContentCache.h"

#include <mupdf/pdf.h>

#include "engine/AnnotDrawing.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"

namespace orvend::engine {
namespace {

void DropList(fz_display_list* list)
{
    if (list)
        fz_drop_display_list(ThreadContext(), list);
}

}  // namespace

ViewerContentCache::~ViewerContentCache()
{
    Clear();
}

void ViewerContentCache::Release(PageContent& content)
{
    DropList(content.list);
    DropList(content.annots);
    content.list = content.annots = nullptr;
}

void ViewerContentCache::RefreshAnnotations(int pageIndex, IPD_Page* page, uint64_t annotRevision)
{
    auto found = m_entries.find(pageIndex);
    if (found == m_entries.end())
        return;
    PageContent& content = found->second.content;
    PageImpl* impl = PageImpl::From(page);
    if (content.page != page || !impl || !impl->PdfPage())
        return;  // recorded from another page object: the viewer records it all anew
    DropList(content.annots);
    content.annots = RecordPageAnnotations(ThreadContext(), impl->PdfPage());
    content.annotRevision = annotRevision;
}

const PageContent* ViewerContentCache::Get(int pageIndex, IPD_Page* page, int viewRotation, uint64_t annotRevision)
{
    auto found = m_entries.find(pageIndex);
    if (found != m_entries.end() && found->second.content.rotation == viewRotation && IsCurrent(pageIndex, page)) {
        found->second.lastUse = ++m_uses;
        return &found->second.content;
    }
    Drop(pageIndex);
    PageContent content;
    if (!Record(page, viewRotation, &content))
        return nullptr;
    content.annots = RecordPageAnnotations(ThreadContext(), PageImpl::From(page)->PdfPage());
    content.annotRevision = annotRevision;
    if (m_entries.size() >= kLimit)
        DropOldest();
    Entry& entry = m_entries[pageIndex];
    entry.content = content;
    entry.lastUse = ++m_uses;
    return &entry.content;
}

bool ViewerContentCache::Record(IPD_Page* page, int viewRotation, PageContent* out) const
{
    PageImpl* impl = PageImpl::From(page);
    fz_context* ctx = ThreadContext();
    if (!impl || !impl->FzPage() || !ctx)
        return false;
    fz_page* fzPage = impl->FzPage();
    fz_display_list* list = nullptr;
    fz_var(list);
    fz_try(ctx)
    {
        list = impl->ContentList() ? fz_keep_display_list(ctx, impl->ContentList())
                                   : fz_new_display_list_from_page_contents(ctx, fzPage);
        fz_matrix userToFz = fz_identity;
        if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, fzPage))
            pdf_page_transform(ctx, pdfPage, nullptr, &userToFz);
        out->toUnit = fz_concat(fz_invert_matrix(userToFz), impl->DisplayMatrix(0, 0, 1, 1, viewRotation));
    }
    fz_catch(ctx)
    {
        fz_drop_display_list(ctx, list);
        return false;
    }
    out->list = list;
    out->rotation = viewRotation;
    out->page = page;
    out->parsed = impl->ContentList();
    out->version = impl->ContentVersion();
    return true;
}

bool ViewerContentCache::IsCurrent(int pageIndex, IPD_Page* page) const
{
    auto found = m_entries.find(pageIndex);
    if (found == m_entries.end())
        return false;
    const PageContent& content = found->second.content;
    if (content.page != page)
        return false;
    PageImpl* impl = PageImpl::From(page);
    if (!impl || impl->ContentVersion() != content.version)
        return false;  // the content stream was rewritten (an object edit)
    return !content.parsed || impl->ContentList() == content.parsed;
}

void ViewerContentCache::Drop(int pageIndex)
{
    auto found = m_entries.find(pageIndex);
    if (found == m_entries.end())
        return;
    Release(found->second.content);
    m_entries.erase(found);
}

void ViewerContentCache::DropOldest()
{
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    }
    if (oldest != m_entries.end()) {
        Release(oldest->second.content);
        m_entries.erase(oldest);
    }
}

void ViewerContentCache::Clear()
{
    for (auto& [index, entry] : m_entries)
        Release(entry.content);
    m_entries.clear();
}

}  // namespace orvend::engine
