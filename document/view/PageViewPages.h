#pragma once
// CPageViewPages: the page view's page wrappers and the list of pages in view.
//
// A wrapper (CViewPage) is made for a page when something first asks for it: a file may hold
// millions of pages, and nothing is made per page up front. The viewer reports which pages come
// into view and leave it; the list stays ascending.
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "document/view/ContentIdPool.h"

class COrvEdt_PDFView;
class CViewPage;
class IPage;
class IPD_Page;

class CPageViewPages {
public:
    explicit CPageViewPages(COrvEdt_PDFView& view);
    ~CPageViewPages();

    // The wrapper of the page (made on first request, its engine page loaded); null outside the
    // document's pages.
    IPage* GetPage(int index);
    // The wrapper of the page, made when missing, without loading its engine page.
    CViewPage* PageObject(int index);
    // The wrapper of the page when one exists.
    CViewPage* ExistingPage(int index) const;
    int GetPageCount() const { return m_pageCount; }
    // How many page wrappers exist now (those of the pages something asked for).
    int CountPageObjects() const { return static_cast<int>(m_pages.size()); }
    int IndexOfPage(const CViewPage* page) const;
    // The wrappers of the pages in view (made when they came into view) and of every page made
    // so far, in index order.
    QList<IPage*> GetVisiblePages() const;
    QList<IPage*> GetMadePages() const;
    CViewPage* FindPageById(int handle);
    // Counts the document's pages; the wrappers made stay.
    void CountDocumentPages();
    // Lets go of every wrapper and counts the document's pages again.
    void RebuildPages();
    void DeletePages(int first, int count);
    void ResetPage(int index, IPD_Page* page);
    void ResetAllPages();
    // Lets go of the engine pages of the wrappers more than margin pages away from every page in
    // view that hold nothing of them (CViewPage::ReleaseUnusedEnginePage), while the document is
    // unchanged: a reader paging through a book would otherwise keep every page it passed, with
    // the objects parsed for it. How many went.
    int ReleaseFarEnginePages(int margin);
    // Lets go of every wrapper for good: the view closes.
    void Close();

    // ---- pages in view, ascending, as the viewer reports them
    void AddVisiblePage(unsigned index);
    void RemoveVisiblePage(unsigned index);
    int GetVisiblePageCount() const { return static_cast<int>(m_visiblePages.size()); }
    unsigned GetVisiblePage(int i) const { return m_visiblePages.at(static_cast<size_t>(i)); }
    const std::vector<unsigned>& VisibleIndexes() const { return m_visiblePages; }
    // The viewer's notice that a page came into view or left it.
    void OnPageVisibilityChanged(int index, int visible);

    // Every wrapper made so far, by page index.
    const std::map<int, std::unique_ptr<CViewPage>>& Made() const { return m_pages; }
    // The text selected on every page, in page order, a line break between two pages' parts: a
    // selection dragged over pages is a run of pages each holding its own part.
    QString SelectedTextOfPages() const;
    // The numbers that content inserted into this view's document is tagged with.
    CContentIdPool& ContentIds() { return m_contentIds; }

    // The engine found that the document ends before the count it had (a page the file does not
    // hold): the wrappers, the current page, the page bar and the viewer follow. Runs outside
    // any viewer call; the check is cheap.
    void ScheduleFollowDocumentEnd();

private:
    int EngineCount() const;
    void FollowDocumentEnd();

    COrvEdt_PDFView& m_view;
    // Page wrappers by page index; only pages something asked for have one.
    std::map<int, std::unique_ptr<CViewPage>> m_pages;
    std::vector<unsigned> m_visiblePages;
    CContentIdPool m_contentIds;
    int m_pageCount = 0;
    bool m_followEndScheduled = false;
    bool m_closed = false;
};
