#include "document/view/PageViewDocFollower.h"

#include "contracts/IDocument.h"
#include "document/view/CurrentPageRule.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewPages.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Viewer.h"

#include <algorithm>

bool CPageViewDocFollower::IsMine(IDocument* document) const
{
    return document && document == m_view.GetDocument();
}

void CPageViewDocFollower::RefreshAndGoTo(int page)
{
    if (IPD_Viewer* viewer = m_view.GetViewer())
        viewer->RefreshPages();
    m_view.GoToPage(page, 1);
}

void CPageViewDocFollower::AfterPageStructureChange(int goToPage)
{
    m_view.RebuildPages();
    m_view.UpdateScrollBars();
    RefreshAndGoTo(goToPage);
    m_view.viewport()->update();
}

void CPageViewDocFollower::OnAfterInsertPages(IDocument* document, int position, int /*count*/)
{
    if (IsMine(document))
        AfterPageStructureChange(position);
}

void CPageViewDocFollower::OnBeforeDeletePages(IDocument* document, int first, int count)
{
    if (!IsMine(document))
        return;
    // Only a page something asked for can hold edits: the others are not made for the question.
    for (int i = first; i < first + count; ++i) {
        IPage* page = m_view.Pages().ExistingPage(i);
        if (!page || !(page->GetFlags() & kPageContentChanged))
            continue;
        if (IPD_Page* engine = page->GetEnginePage())
            engine->UpdateContent();
        if (IDocument* owner = page->GetDocument())
            owner->RebindUndoItems();
    }
}

void CPageViewDocFollower::OnAfterDeletePages(IDocument* document, int first, int count)
{
    if (!IsMine(document))
        return;
    m_view.DeletePages(first, count);
    CPageViewLayout& layout = m_view.Layout();
    layout.SetCurrentPage(
        CCurrentPageRule::AfterDeletion(layout.GetCurrentPageIndex(), first, count, m_view.GetPageCount()));
    m_view.UpdateScrollBars();
    RefreshAndGoTo(layout.GetCurrentPageIndex());
}

void CPageViewDocFollower::OnBeforeReplacePages(IDocument* document, int position, IPD_Document* /*source*/,
                                                const QList<int>* sourcePages)
{
    OnBeforeDeletePages(document, position, sourcePages ? static_cast<int>(sourcePages->size()) : 0);
}

void CPageViewDocFollower::OnAfterReplacePages(IDocument* document, int position, IPD_Document* /*source*/,
                                               const QList<int>* /*sourcePages*/)
{
    if (IsMine(document))
        AfterPageStructureChange(position);
}

void CPageViewDocFollower::OnAfterPageOp16(IDocument* document, int /*first*/, int /*second*/)
{
    if (!IsMine(document))
        return;
    m_view.ResetAllPages();
    m_view.PageView().RefreshView();
    m_view.viewport()->update();
}

void CPageViewDocFollower::OnAfterRotatePage(IDocument* document, int page, int /*rotation*/)
{
    if (!IsMine(document))
        return;
    m_view.Layout().SetCurrentPage(page);
    // The engine turns the pages it handed out in place: the wrapper keeps its page, and with it
    // the paragraphs read from it and the undo steps of their edits.
    RefreshAndGoTo(page);
    document->SetModified(1);
}

void CPageViewDocFollower::OnBeforeSetPageBoxes(IDocument* document, int page, const FloatRect&, const FloatRect&)
{
    if (!IsMine(document))
        return;
    if (IPage* wrapper = m_view.GetPage(page))
        wrapper->SetTextSelection(-1, -1);
}

void CPageViewDocFollower::OnAfterSetPageBoxes(IDocument* document, int, const FloatRect&, const FloatRect&)
{
    if (!IsMine(document))
        return;
    m_view.ResetAllPages();
    RefreshAndGoTo(m_view.GetCurrentPageIndex());
}

void CPageViewDocFollower::OnAfterMovePages(IDocument* document, int position, const QList<int>* pages)
{
    if (!IsMine(document))
        return;
    int low = position, high = position;
    if (pages)
        for (int page : *pages) {
            low = std::min(low, page);
            high = std::max(high, page);
        }
    high = std::min(high, m_view.GetPageCount() - 1);
    for (int i = std::max(low, 0); i <= high; ++i)
        m_view.ResetPage(i, nullptr);
    RefreshAndGoTo(position);
}
