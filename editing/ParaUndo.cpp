#include "editing/ParaUndo.h"

#include <algorithm>
#include <cstring>

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/PluginInterfaces.h"
#include "editing/ParagraphCommit.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"

IPage* FindUndoPage(IDocument* document, int pageIndex, int pageHandle)
{
    if (!document || !pageHandle)
        return nullptr;
    IPage* page = document->GetPage(pageIndex);
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (engine && engine->GetHandle() == pageHandle)
        return page;
    page = document->FindPageById(pageHandle);
    return page && page->GetEnginePage() ? page : nullptr;
}

void RepaintUndoPage(IPage* page)
{
    if (IPageView* view = page ? page->GetView() : nullptr) {
        view->RefreshView();
        view->Invalidate();
    }
    // The page differs from the file again (a step taken back after a save): the next save
    // writes it, and closing asks.
    if (IDocument* document = page ? page->GetDocument() : nullptr)
        document->SetModified(1);
}

namespace {

void RememberPage(IPage* page, int* index, int* handle)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    *index = page ? page->GetIndex() : -1;
    *handle = engine ? engine->GetHandle() : 0;
}

}  // namespace

CParaEditUndo::CParaEditUndo(IDocument* document, IPage* page) : m_document(document)
{
    RememberPage(page, &m_pageIndex, &m_pageHandle);
}

IPD_ParaUndoItem* CParaEditUndo::GetEngineItem(int changeType)
{
    return m_items.empty() ? AddEngineItem(changeType) : m_items.front().get();
}

IPD_ParaUndoItem* CParaEditUndo::AddEngineItem(int changeType)
{
    EngineRef<IPD_ParaUndoItem> item(PDSDK_CreateParaUndoItem(changeType));
    if (!item)
        return nullptr;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

int CParaEditUndo::HasChange() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const auto& item) { return item->HasChange() != 0; })
        ? 1
        : 0;
}

void CParaEditUndo::Apply(bool undo)
{
    if (m_items.empty())
        return;
    IPage* page = FindUndoPage(m_document, m_pageIndex, m_pageHandle);
    IPD_LogicalStructAnalyser* analyser = page ? page->GetStructAnalyser() : nullptr;
    if (!analyser)
        return;
    // Undo goes from the last edit back to the first, redo the other way.
    bool applied = false;
    const auto apply = [&](const EngineRef<IPD_ParaUndoItem>& item) {
        if (item->HasChange() && (undo ? item->Undo(analyser) : item->Redo(analyser)) == 0)
            applied = true;
    };
    if (undo)
        std::for_each(m_items.rbegin(), m_items.rend(), apply);
    else
        std::for_each(m_items.begin(), m_items.end(), apply);
    if (!applied)
        return;
    page->HideCaret();
    page->SetFlags(page->GetFlags() | kPageTextChanged);
    ParagraphCommit::CommitPage(page);
    page->ReloadTextPage();
    RepaintUndoPage(page);
}

CParaAddUndo::CParaAddUndo(IDocument* document, IPage* page) : m_document(document)
{
    RememberPage(page, &m_pageIndex, &m_pageHandle);
}

void CParaAddUndo::SetParagraph(ITool* tool, const PointF& point, int index, float minWidth, float fontSize)
{
    m_tool = tool;
    m_point = point;
    m_index = index;
    m_minWidth = minWidth;
    m_fontSize = fontSize;
}

void CParaAddUndo::Undo()
{
    IPage* page = FindUndoPage(m_document, m_pageIndex, m_pageHandle);
    IPD_LogicalStructAnalyser* analyser = page ? page->GetStructAnalyser() : nullptr;
    IPD_Paragraph* paragraph = analyser ? analyser->GetParagraph(m_index) : nullptr;
    if (!paragraph)
        return;
    // The tool stops editing the paragraph before it goes.
    if (m_tool && std::strcmp(m_tool->GetName(), "EditPara") == 0)
        m_tool->ForgetObject(paragraph, page);
    m_removal.reset(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_DELETE_PARAGRAPH));
    if (analyser->DeleteParagraph(paragraph, m_removal.get()) != 0)
        return;
    page->SetFlags(page->GetFlags() | kPageTextChanged);
    ParagraphCommit::CommitPage(page);
    page->ReloadTextPage();
    RepaintUndoPage(page);
}

void CParaAddUndo::Redo()
{
    IPage* page = FindUndoPage(m_document, m_pageIndex, m_pageHandle);
    IPD_LogicalStructAnalyser* analyser = page ? page->GetStructAnalyser() : nullptr;
    if (!analyser)
        return;
    // The same paragraph comes back (later steps typed into it find it); a record whose removal
    // was lost (the page analysed anew) makes a new empty one at the same point.
    if (!m_removal || m_removal->Undo(analyser) != 0) {
        if (!analyser->NewParagraph(&m_point, m_minWidth, m_fontSize))
            return;
    }
    m_removal.reset();
    page->SetFlags(page->GetFlags() | kPageTextChanged);
    ParagraphCommit::CommitPage(page);
    page->ReloadTextPage();
    RepaintUndoPage(page);
}
