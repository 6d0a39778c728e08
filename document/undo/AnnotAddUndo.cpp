#include "document/undo/AnnotAddUndo.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/items/AnnotDocItem.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"

#include <algorithm>
#include <limits>

namespace {

// The live page of a record: the page view's wrapper when the document is shown, else the engine
// page itself (held only for the step). Found by index, or by handle when the page has moved.
class AnnotUndoTarget {
public:
    AnnotUndoTarget(IDocument* document, int pageIndex, int pageHandle)
    {
        if (!document || !pageHandle)
            return;
        m_page = document->GetPage(pageIndex);
        if (m_page) {
            m_enginePage = m_page->GetEnginePage();
            if (m_enginePage && m_enginePage->GetHandle() != pageHandle) {
                if (IPage* moved = document->FindPageById(pageHandle)) {
                    m_page = moved;
                    m_enginePage = moved->GetEnginePage();
                }
            }
        } else {
            FindEnginePage(document->GetEngineDocument(), pageIndex, pageHandle);
        }
        m_list = m_enginePage ? m_enginePage->GetAnnotList() : nullptr;
    }
    AnnotUndoTarget(const AnnotUndoTarget&) = delete;
    AnnotUndoTarget& operator=(const AnnotUndoTarget&) = delete;

    bool HasPage() const { return m_enginePage != nullptr; }
    IPage* Page() const { return m_page; }
    IPD_AnnotList* List() const { return m_list; }
    IPD_Annot* Annot(int handle) const { return m_list ? m_list->GetAnnotByHandle(handle) : nullptr; }
    // The viewer draws the annotations into the page, so it is told what part of the page to
    // draw again; without a known rectangle the whole page.
    void Refresh(const FloatRect* changed) const
    {
        IPageView* view = m_page ? m_page->GetView() : nullptr;
        if (!view)
            return;
        // A rectangle that is not finite stands for the whole page.
        constexpr float kAll = std::numeric_limits<float>::infinity();
        view->InvalidateAnnot(m_page, changed ? *changed : FloatRect{-kAll, -kAll, kAll, kAll});
        view->Invalidate();
    }

private:
    void FindEnginePage(IPD_Document* engine, int pageIndex, int pageHandle)
    {
        if (!engine)
            return;
        EngineRef<IPD_Page> page(engine->GetPage(pageIndex));
        for (int i = 0; !(page && page->GetHandle() == pageHandle); ++i) {
            if (i >= engine->CountPages())
                return;
            page.reset(engine->GetPage(i));
        }
        m_ownedPage = std::move(page);
        m_enginePage = m_ownedPage.get();
    }

    IPage* m_page = nullptr;
    IPD_Page* m_enginePage = nullptr;
    EngineRef<IPD_Page> m_ownedPage;
    IPD_AnnotList* m_list = nullptr;
};

FloatRect UniteRects(const FloatRect& a, const FloatRect& b)
{
    return FloatRect{std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
                     std::max(a.top, b.top)};
}

}  // namespace

void CAnnotAddUndo::WithAnnot(const std::function<bool(IPD_Annot*)>& work, bool refreshAlways)
{
    if (!m_annotHandle)
        return;
    AnnotUndoTarget target(m_document, m_pageIndex, m_pageHandle);
    if (!target.HasPage())
        return;
    IPD_Annot* annot = target.Annot(m_annotHandle);
    FloatRect area = annot ? annot->GetRect() : FloatRect{};
    const bool changed = annot && work(annot);
    if (annot)
        area = UniteRects(area, annot->GetRect());
    if (changed || refreshAlways)
        target.Refresh(annot ? &area : nullptr);
}

void CAnnotAddUndo::TakeOut()
{
    if (!m_annotHandle)
        return;
    AnnotUndoTarget target(m_document, m_pageIndex, m_pageHandle);
    if (!target.HasPage())
        return;
    if (IPD_AnnotList* list = target.List()) {
        if (m_popupHandle)
            list->DetachAnnot(m_popupHandle);
        IPD_Annot* annot = target.Annot(m_annotHandle);
        IPageView* view = target.Page() ? target.Page()->GetView() : nullptr;
        if (annot && view)
            view->NotifyAnnotRemoved(target.Page(), annot);
        const FloatRect area = annot ? annot->GetRect() : FloatRect{};
        list->DetachAnnot(m_annotHandle);
        // The selection may hold the annotation that just left the page.
        m_document->ClearSelection();
        target.Refresh(annot ? &area : nullptr);
        return;
    }
    target.Refresh(nullptr);
}

void CAnnotAddUndo::PutBack()
{
    if (!m_annotHandle)
        return;
    AnnotUndoTarget target(m_document, m_pageIndex, m_pageHandle);
    if (!target.HasPage())
        return;
    if (IPD_AnnotList* list = target.List()) {
        const int count = list->Count();
        IPD_Annot* annot = list->InsertAnnotHandle(count, m_annotHandle);
        if (m_popupHandle)
            list->InsertAnnotHandle(count + 1, m_popupHandle);
        if (annot) {
            m_document->ClearSelection();
            // Only a page of the page view outlives this step, so only then is the item kept.
            if (IPage* page = target.Page()) {
                CAnnotDocItem item(annot, page);
                item.SetHandlerName(AnnotTypeToHandlerName(annot->GetSubtype()));
                m_document->AddSelection(&item);
                if (IPageView* view = page->GetView())
                    view->NotifyAnnotAdded(page, annot);
            }
            const FloatRect area = annot->GetRect();
            target.Refresh(&area);
            return;
        }
    }
    target.Refresh(nullptr);
}
