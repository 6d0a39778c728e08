/*
 * Remembers an annotation by handles and looks the live objects up again on each call. The
 * constructor records the view, page index, page handle and annotation handle; Page() finds the
 * page from these, and Annot() asks that page's list for the annotation. Once the view is gone,
 * both give null.
 */
#include "annotations/panes/AnnotRef.h"

#include "contracts/IPage.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"

namespace {

int PageHandleOf(IPage* page)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    return engine ? engine->GetHandle() : 0;
}

}  // namespace

CAnnotRef::CAnnotRef(IPage* page, IPD_Annot* annot)
{
    auto* view = page ? CPageViewFacade::ViewOf(page->GetView()) : nullptr;
    // Returning here leaves the annotation handle 0, so IsSet() is false and Page() gives null.
    if (!view || !annot)
        return;
    m_view = view;
    m_pageIndex = view->PageView().GetPageIndex(page);
    m_pageHandle = PageHandleOf(page);
    m_annotHandle = annot->GetHandle();
}

COrvEdt_PDFView* CAnnotRef::View() const
{
    return m_view.data();
}

IPage* CAnnotRef::Page() const
{
    COrvEdt_PDFView* view = m_view.data();
    if (!view || !m_annotHandle)
        return nullptr;
    // The page is where it was unless pages were inserted, deleted or moved since.
    if (m_pageIndex >= 0 && m_pageIndex < view->GetPageCount()) {
        IPage* page = view->GetPage(m_pageIndex);
        // An index in range is not proof: after a page is inserted in front, index 3 holds another
        // page, so the handle decides.
        if (PageHandleOf(page) == m_pageHandle)
            return page;
    }
    CViewPage* moved = view->FindPageById(m_pageHandle);
    // Caches the new index, so the next call succeeds without the search.
    if (moved)
        m_pageIndex = view->IndexOfPage(moved);
    return moved;
}

IPD_Annot* CAnnotRef::Annot() const
{
    IPage* page = Page();
    IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
    return list ? list->GetAnnotByHandle(m_annotHandle) : nullptr;
}

bool CAnnotRef::Refers(IPage* page, IPD_Annot* annot) const
{
    if (!page || !annot || !m_view || annot->GetHandle() != m_annotHandle)
        return false;
    return page->GetView() == (m_view ? &m_view->PageView() : nullptr) && PageHandleOf(page) == m_pageHandle;
}
