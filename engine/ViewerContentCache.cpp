#include "engine/ViewerContentCache.h"

#include <mupdf/pdf.h>

#include <algorithm>

#include "engine/AnnotDrawing.h"
#include "engine/BoundedWork.h"
#include "engine/DisplayListImages.h"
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
    content.annots = RecordAnnotations(pageIndex, impl->PdfPage());
    content.annotRevision = annotRevision;
}

fz_display_list* ViewerContentCache::RecordAnnotations(int pageIndex, pdf_page* page)
{
    BoundedWork work(WorkKind::Page);
    fz_display_list* annots = RecordPageAnnotations(ThreadContext(), page, work.Cookie());
    m_annotsOverBound.erase(pageIndex);
    if (!work.OverBound())
        return annots;
    DropList(annots);
    m_annotsOverBound.insert(pageIndex);
    return nullptr;
}

const PageContent* ViewerContentCache::Get(int pageIndex, IPD_Page* page, int viewRotation, uint64_t annotRevision)
{
    auto found = m_entries.find(pageIndex);
    if (found != m_entries.end() && found->second.content.rotation == viewRotation && IsCurrent(pageIndex, page)) {
        found->second.lastUse = ++m_uses;
        return &found->second.content;
    }
    Drop(pageIndex);
    auto overBound = m_overBound.find(pageIndex);
    if (overBound != m_overBound.end() && overBound->second == page)
        return nullptr;  // recording it again would run into the bound again
    PageContent content;
    bool tooMuch = false;
    if (!Record(page, viewRotation, &content, &tooMuch)) {
        if (tooMuch)
            m_overBound[pageIndex] = page;
        return nullptr;
    }
    m_overBound.erase(pageIndex);
    content.annots = RecordAnnotations(pageIndex, PageImpl::From(page)->PdfPage());
    content.annotRevision = annotRevision;
    while (m_entries.size() >= m_limit)
        DropOldest();
    Entry& entry = m_entries[pageIndex];
    entry.content = content;
    entry.lastUse = ++m_uses;
    return &entry.content;
}

void ViewerContentCache::SetLimit(size_t pages)
{
    m_limit = std::max(pages, kMinLimit);
    while (m_entries.size() > m_limit)
        DropOldest();
}

bool ViewerContentCache::Record(IPD_Page* page, int viewRotation, PageContent* out, bool* overBound) const
{
    PageImpl* impl = PageImpl::From(page);
    fz_context* ctx = ThreadContext();
    if (!impl || !impl->FzPage() || !ctx)
        return false;
    fz_page* fzPage = impl->FzPage();
    fz_display_list* list = nullptr;
    BoundedWork work(WorkKind::Page);
    fz_var(list);
    fz_try(ctx)
    {
        list = impl->ContentList() ? fz_keep_display_list(ctx, impl->ContentList())
                                   : RecordPageContents(ctx, fzPage, work.Cookie());
        fz_matrix userToFz = fz_identity;
        if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, fzPage))
            pdf_page_transform(ctx, pdfPage, nullptr, &userToFz);
        out->toUnit = fz_concat(fz_invert_matrix(userToFz), impl->DisplayMatrix(0, 0, 1, 1, viewRotation));
    }
    fz_catch(ctx)
    {
        fz_drop_display_list(ctx, list);
        *overBound = work.OverBound();
        return false;
    }
    if (work.OverBound()) {  // a recording cut short is not the page
        fz_drop_display_list(ctx, list);
        *overBound = true;
        return false;
    }
    out->list = list;
    out->largestImage = LargestImagePixels(ctx, list, work.Cookie());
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
    m_overBound.clear();
    m_annotsOverBound.clear();
}

}  // namespace orvend::engine
