#pragma once
// The pages a page-design element goes on (the popup in which the user chooses them is
// CPagerangeDlg).
#include <QList>

// A page-design element's page range: zero-based first and last (-1, -1 all pages) and parity.
struct DesignRange {
    int first = -1, last = -1, odd = 1, even = 1;
};

// The zero-based pages of the range in a document of pageCount pages, in ascending order: one
// parity only walks in steps of two; no parity at all counts as every page.
QList<int> PagesOfRange(const DesignRange& range, int pageCount);
