#pragma once
// Which page the page view calls current: the page under the centre of the client area, else the
// page with the largest visible area; and which page stays current after pages were deleted.
#include <QRect>

#include <functional>
#include <vector>

class CCurrentPageRule {
public:
    // Of the pages in view (ascending indexes), the page containing the client centre; else the
    // page whose intersection with the client rectangle is largest (an earlier page wins a tie);
    // else current unchanged. pageRect(i) gives page i's rectangle in view pixels. Only those
    // pages are asked: a centre between two pages must not have every page of a book measured.
    static int Pick(const QRect& client, const std::vector<unsigned>& pagesInView,
                    const std::function<QRect(int)>& pageRect, int current);

    // The current page after count pages from first were deleted, in the new numbering and
    // always an existing page (0 for a document left empty): a page before the range stays, a
    // page after it keeps showing the same page, and a page inside the range gives way to the
    // page that followed the range, or to the new last page when the range ended the document.
    static int AfterDeletion(int current, int first, int count, int newPageCount);
};
