/*
 * Keeps one entry per page index, each owning a reference to its display lists. Get answers from
 * Kept when the entry still fits, and otherwise drops it, records the page and passes the result
 * to Adopt, the one place where entries are made. Changed annotations are only marked by
 * RefreshAnnotations and recorded when Kept next hands the entry out. The over-bound marks live
 * apart from the entries: dropping an entry leaves them, Clear empties them. Entries are aged by a
 * counter that grows with each use.
 */
#include "engine/ViewerContentCache.h"

#include <mupdf/pdf.h>

#include <algorithm>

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

// Gives back both references and nulls them, so that releasing the same content twice does no
// harm.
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
    Entry& entry = found->second;
    PageImpl* impl = PageImpl::From(page);
    if (entry.content.page != page || !impl || !impl->PdfPage())
        return;  // recorded from another page object: the viewer records it all anew
    // Later calls overwrite the revision: changes 5, 6 and 7 before the next Kept lead to one
    // recording, marked 7.
    entry.annotsPending = true;
    entry.pendingRevision = annotRevision;
}

void ViewerContentCache::RecordAnnotations(int pageIndex, Entry& entry)
{
    // Cleared before the early return, so a page that gives no PDF page is not tried again at each
    // Kept.
    entry.annotsPending = false;
    PageContent& content = entry.content;
    PageImpl* impl = PageImpl::From(const_cast<IPD_Page*>(content.page));
    if (!impl || !impl->PdfPage())
        return;
    DropList(content.annots);
    bool overBound = false;
    content.annots = RecordAnnotationsWithinBound(ThreadContext(), impl->PdfPage(), {}, &overBound);
    content.annotRevision = entry.pendingRevision;
    if (overBound)
        m_annotsOverBound.insert(pageIndex);
    else
        m_annotsOverBound.erase(pageIndex);
}

const PageContent* ViewerContentCache::Kept(int pageIndex, IPD_Page* page, int viewRotation)
{
    auto found = m_entries.find(pageIndex);
    if (found == m_entries.end() || found->second.content.rotation != viewRotation || !IsCurrent(pageIndex, page))
        return nullptr;
    found->second.lastUse = ++m_uses;
    if (found->second.annotsPending)
        RecordAnnotations(pageIndex, found->second);
    // Points into the map: good until this entry is dropped, which adding another page or lowering
    // the limit can also do.
    return &found->second.content;
}

bool ViewerContentCache::IsOverBoundFor(int pageIndex, const IPD_Page* page) const
{
    auto overBound = m_overBound.find(pageIndex);
    return overBound != m_overBound.end() && overBound->second == page;
}

const PageContent* ViewerContentCache::Get(int pageIndex, IPD_Page* page, int viewRotation, uint64_t annotRevision)
{
    if (const PageContent* kept = Kept(pageIndex, page, viewRotation))
        return kept;
    // Dropped before the bound is checked, so outdated content goes even when null is returned.
    Drop(pageIndex);
    if (IsOverBoundFor(pageIndex, page))
        return nullptr;  // recording it again would run into the bound again
    PageImpl* impl = PageImpl::From(page);
    if (!impl || !impl->FzPage())
        return nullptr;
    return Adopt(pageIndex, page, viewRotation, annotRevision,
                 RecordPage(ThreadContext(), impl->FzPage(), impl->ContentList(), {}));
}

const PageContent* ViewerContentCache::Adopt(int pageIndex, IPD_Page* page, int viewRotation, uint64_t annotRevision,
                                             PageRecording recording)
{
    PageImpl* impl = PageImpl::From(page);
    PageContent content;
    // Noted before the list is checked, because a recording over its bound may come without one;
    // the mark is erased below once content is adopted.
    if (recording.overBound)
        m_overBound[pageIndex] = page;
    // The recording belongs to this method from the call on, so it is dropped on failure; content
    // kept earlier stays in the map.
    if (!recording.list || !impl || !Place(impl, viewRotation, &content)) {
        DropRecording(ThreadContext(), recording);
        return nullptr;
    }
    Drop(pageIndex);
    m_overBound.erase(pageIndex);
    if (recording.annotsOverBound)
        m_annotsOverBound.insert(pageIndex);
    else
        m_annotsOverBound.erase(pageIndex);
    content.list = recording.list;
    content.annots = recording.annots;
    content.largestImage = recording.largestImage;
    content.page = page;
    // Set only when the list is the page's own. The entry's reference keeps that list alive, so
    // its address cannot pass to a new list and IsCurrent can compare pointers.
    content.parsed = recording.list == impl->ContentList() ? recording.list : nullptr;
    content.version = impl->ContentVersion();
    content.annotRevision = annotRevision;
    // Makes room before adding: at a limit of 32 with 32 entries, one goes and the new page is the
    // 32nd.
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

bool ViewerContentCache::Place(PageImpl* impl, int viewRotation, PageContent* out)
{
    fz_context* ctx = ThreadContext();
    if (!impl->FzPage() || !ctx)
        return false;
    // No return inside the block: leaving fz_try that way would skip the unwinding of MuPDF's
    // exception stack.
    fz_try(ctx)
    {
        fz_matrix userToFz = fz_identity;
        if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, impl->FzPage()))
            pdf_page_transform(ctx, pdfPage, nullptr, &userToFz);
        // The left matrix applies first: back from MuPDF's page space to user space, then onto the
        // unit square. For a page that is not PDF the first step is the identity.
        out->toUnit = fz_concat(fz_invert_matrix(userToFz), impl->DisplayMatrix(0, 0, 1, 1, viewRotation));
    }
    fz_catch(ctx)
    {
        return false;
    }
    out->rotation = viewRotation;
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
    // Content with a list of its own has nothing to compare here and rests on the version check
    // above.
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

void ViewerContentCache::DropWhere(const std::function<bool(int pageIndex)>& far)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (far(it->first)) {
            Release(it->second.content);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ViewerContentCache::DropOldest()
{
    // In an empty map this is end() and nothing is dropped.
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
