#pragma once
// The page wrappers of the page view that shows a document. The document's page look-ups go
// through it; the container view registers itself with its document when it is created.
#include <QList>

class IPage;

class IDocumentPageSource {
public:
    // The wrapper of the page at index (made on first use), or null.
    virtual IPage* GetPage(int index) = 0;
    // The first page, in index order, whose engine page has the handle, or null.
    virtual IPage* FindPageById(int handle) = 0;
    // The wrappers of the pages in view / of every page made so far, in index order.
    virtual QList<IPage*> GetVisiblePages() = 0;
    virtual QList<IPage*> GetMadePages() = 0;
    // The page view's current page index.
    virtual int GetCurrentPageIndex() = 0;

protected:
    virtual ~IDocumentPageSource() = default;
};
