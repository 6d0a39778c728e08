#include "document/view/PageViewPages.h"

#include "contracts/IDocument.h"
#include "contracts/PluginInterfaces.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewInput.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewPainter.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Viewer.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>

CPageViewPages::CPageViewPages(COrvEdt_PDFView& view) : m_view(view)
{
}

CPageViewPages::~CPageViewPages() = default;

int CPageViewPages::EngineCount() const
{
    IDocument* document = m_view.GetDocument();
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    return engine ? std::max(engine->CountPages(), 0) : 0;
}

void CPageViewPages::CountDocumentPages()
{
    m_pageCount = EngineCount();
}

void CPageViewPages::RebuildPages()
{
    m_pages.clear();
    CountDocumentPages();
}

void CPageViewPages::Close()
{
    m_closed = true;
    m_pages.clear();
}

void CPageViewPages::ScheduleFollowDocumentEnd()
{
    if (m_followEndScheduled || m_closed)
        return;
    IDocument* document = m_view.GetDocument();
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    if (!engine || engine->CountPages() >= m_pageCount)
        return;
    m_followEndScheduled = true;
    QTimer::singleShot(0, &m_view, [this] {
        m_followEndScheduled = false;
        FollowDocumentEnd();
    });
}

void CPageViewPages::FollowDocumentEnd()
{
    const int count = EngineCount();
    if (m_closed || count >= m_pageCount)
        return;
    DeletePages(count, m_pageCount - count);
    m_view.Painter().HideCaret();
    if (IPD_Viewer* viewer = m_view.GetViewer())
        viewer->UpdateLayout();
    CPageViewLayout& layout = m_view.Layout();
    layout.SetCurrentPage(std::clamp(layout.GetCurrentPageIndex(), 0, std::max(0, count - 1)));
    layout.UpdateScrollBars();
    layout.UpdateCurrentPage();
    layout.ShowPageAndZoom(false);
    m_view.viewport()->update();
}

CViewPage* CPageViewPages::ExistingPage(int index) const
{
    const auto at = m_pages.find(index);
    return at != m_pages.end() ? at->second.get() : nullptr;
}

CViewPage* CPageViewPages::PageObject(int index)
{
    auto& slot = m_pages[index];
    if (!slot) {
        slot = std::make_unique<CViewPage>(m_view.GetDocument());
        slot->SetView(&m_view);
        slot->SetIndexInView(index);
    }
    return slot.get();
}

IPage* CPageViewPages::GetPage(int index)
{
    // The engine's count may already include pages inserted before the view was told.
    IDocument* document = m_view.GetDocument();
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    const int count = std::max(m_pageCount, engine ? engine->CountPages() : 0);
    if (index < 0 || index >= count)
        return nullptr;
    CViewPage* page = PageObject(index);
    // GetEnginePage loads the page from the engine document on first need. A page the file
    // turns out not to hold ends the document there.
    if (!page->GetEnginePage() && engine && index >= engine->CountPages()) {
        ScheduleFollowDocumentEnd();
        return nullptr;
    }
    return page;
}

int CPageViewPages::IndexOfPage(const CViewPage* page) const
{
    // Asked for every page a tool or paint touches: a walk of the wrappers made a long book's
    // start quadratic. The wrapper knows its slot; the slot confirms it.
    if (!page)
        return -1;
    const int index = page->IndexInView();
    return index >= 0 && ExistingPage(index) == page ? index : -1;
}

QList<IPage*> CPageViewPages::GetVisiblePages() const
{
    QList<IPage*> pages;
    for (unsigned index : m_visiblePages)
        if (CViewPage* page = ExistingPage(static_cast<int>(index)); page && page->IsVisible())
            pages.append(page);
    return pages;
}

QList<IPage*> CPageViewPages::GetMadePages() const
{
    QList<IPage*> pages;
    pages.reserve(static_cast<qsizetype>(m_pages.size()));
    for (const auto& [index, wrapper] : m_pages)
        pages.append(wrapper.get());
    return pages;
}

CViewPage* CPageViewPages::FindPageById(int handle)
{
    for (const auto& [index, wrapper] : m_pages) {
        IPD_Page* engine = wrapper->GetEnginePage();
        if (engine && engine->GetHandle() == handle)
            return wrapper.get();
    }
    // A page nothing asked for yet: its wrapper is made only when it is the one.
    IDocument* document = m_view.GetDocument();
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    for (int index = 0; engine && index < m_pageCount; ++index) {
        if (m_pages.count(index))
            continue;
        EngineRef<IPD_Page> page(engine->GetPage(index));
        if (page && page->GetHandle() == handle) {
            CViewPage* wrapper = PageObject(index);
            wrapper->SetEnginePage(page.release());
            return wrapper;
        }
    }
    return nullptr;
}

void CPageViewPages::DeletePages(int first, int count)
{
    const int size = m_pageCount;
    const int begin = std::clamp(first, 0, size);
    const int end = std::clamp(first + count, begin, size);
    // Wrappers of the pages after the range move up with their pages.
    std::map<int, std::unique_ptr<CViewPage>> moved;
    for (auto& [index, wrapper] : m_pages) {
        if (index < begin) {
            moved.emplace(index, std::move(wrapper));
        } else if (index >= end) {
            wrapper->SetIndexInView(index - (end - begin));
            moved.emplace(index - (end - begin), std::move(wrapper));
        }
    }
    m_pages.swap(moved);
    moved.clear();
    m_pageCount = size - (end - begin);
    // Pages after the range move up: their entries in the visible list follow them, so that the
    // list never names a page that no longer exists.
    std::vector<unsigned> kept;
    for (unsigned index : m_visiblePages) {
        if (static_cast<int>(index) < begin)
            kept.push_back(index);
        else if (static_cast<int>(index) >= end)
            kept.push_back(index - static_cast<unsigned>(end - begin));
    }
    m_visiblePages = kept;
}

void CPageViewPages::ResetPage(int index, IPD_Page* page)
{
    CViewPage* wrapper = ExistingPage(index);
    if (!wrapper || !wrapper->GetEnginePage()) {
        // Nothing holds the old page: the replacement is not needed either.
        EngineRef<IPD_Page> unused(page);
        return;
    }
    wrapper->ReleaseAnnotList();
    // The wrapper gives back its old page as it takes the new one.
    wrapper->SetEnginePage(page);
}

int CPageViewPages::ReleaseFarEnginePages(int margin)
{
    IDocument* document = m_view.GetDocument();
    if (!document || document->IsModified() || m_visiblePages.empty())
        return 0;
    const int first = static_cast<int>(m_visiblePages.front()) - margin;
    const int last = static_cast<int>(m_visiblePages.back()) + margin;
    IPD_Viewer* viewer = m_view.GetViewer();
    int released = 0;
    for (const auto& [index, wrapper] : m_pages) {
        // A page over its work bound is known by its page object: loaded anew, it would be
        // recorded again, at the cost of its bound.
        if ((index >= first && index <= last) || (viewer && viewer->IsPageOverBound(index)))
            continue;
        if (wrapper->ReleaseUnusedEnginePage())
            ++released;
    }
    return released;
}

void CPageViewPages::ResetAllPages()
{
    for (const auto& [index, wrapper] : m_pages)
        ResetPage(index, nullptr);
}

void CPageViewPages::AddVisiblePage(unsigned index)
{
    auto at = std::lower_bound(m_visiblePages.begin(), m_visiblePages.end(), index);
    if (at != m_visiblePages.end() && *at == index)
        return;
    m_visiblePages.insert(at, index);
}

void CPageViewPages::RemoveVisiblePage(unsigned index)
{
    auto at = std::find(m_visiblePages.begin(), m_visiblePages.end(), index);
    if (at != m_visiblePages.end())
        m_visiblePages.erase(at);
}

void CPageViewPages::OnPageVisibilityChanged(int index, int visible)
{
    if (index < 0 || index >= m_pageCount)
        return;
    if (!visible) {
        if (CViewPage* page = ExistingPage(index))
            page->SetVisible(0);
        RemoveVisiblePage(static_cast<unsigned>(index));
        return;
    }
    CViewPage* page = PageObject(index);
    page->SetVisible(1);
    AddVisiblePage(static_cast<unsigned>(index));
    // The paragraph editor finds the paragraphs of every page that comes into view.
    ITool* tool = m_view.Input().CurrentTool();
    if (tool && qstrcmp(tool->GetName(), "EditPara") == 0)
        page->GetStructAnalyser();
}

QString CPageViewPages::SelectedTextOfPages() const
{
    // Only a page with a wrapper can hold a selection.
    QStringList parts;
    for (const auto& [index, page] : m_pages) {
        int from = -1, to = -1;
        page->GetTextSelection(&from, &to);
        if (from < 0 || to < 0)
            continue;
        QString text;
        page->GetSelectedText(&text);
        // One line break between two pages' parts, whether or not a part ends with its line's.
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char('\n'));
}
