#include "navigation/ParaReplaceUndo.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"

CParaReplaceUndo::CParaReplaceUndo(IDocument* document, IPage* page) : m_document(document)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    m_pageIndex = page ? page->GetIndex() : -1;
    m_pageHandle = engine ? engine->GetHandle() : 0;
}

IPD_ParaUndoItem* CParaReplaceUndo::NewItem()
{
    IPD_ParaUndoItem* item = PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_DELETE);
    if (item)
        m_items.emplace_back(item);
    return item;
}

bool CParaReplaceUndo::HasChange() const
{
    for (const auto& item : m_items)
        if (item->HasChange())
            return true;
    return false;
}

void CParaReplaceUndo::DropUnused()
{
    std::erase_if(m_items, [](const EngineRef<IPD_ParaUndoItem>& item) { return !item->HasChange(); });
}

IPage* CParaReplaceUndo::FindPage() const
{
    if (!m_document || !m_pageHandle)
        return nullptr;
    IPage* page = m_document->GetPage(m_pageIndex);
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (engine && engine->GetHandle() == m_pageHandle)
        return page;
    page = m_document->FindPageById(m_pageHandle);
    return page && page->GetEnginePage() ? page : nullptr;
}

void CParaReplaceUndo::Undo()
{
    IPage* page = FindPage();
    IPD_LogicalStructAnalyser* analyser = page ? page->GetStructAnalyser() : nullptr;
    if (!analyser)
        return;
    // The paragraphs were changed in this order, so they go back in the reverse one.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        (*it)->Undo(analyser);
    AfterChange(page);
}

void CParaReplaceUndo::Redo()
{
    IPage* page = FindPage();
    IPD_LogicalStructAnalyser* analyser = page ? page->GetStructAnalyser() : nullptr;
    if (!analyser)
        return;
    for (auto& item : m_items)
        item->Redo(analyser);
    AfterChange(page);
}

void CParaReplaceUndo::AfterChange(IPage* page)
{
    // The engine wrote the paragraphs into the page; the page's text and the view follow.
    page->ReloadTextPage();
    if (IPageView* view = page->GetView()) {
        view->RefreshView();
        view->Invalidate();
    }
}
