#include "pages/DesignPageRange.h"

QList<int> PagesOfRange(const DesignRange& range, int pageCount)
{
    QList<int> pages;
    int first = 0, last = pageCount - 1;
    if (range.first >= 0 && range.last >= 0) {
        first = range.first;
        last = qMin(range.last, pageCount - 1);
    }
    int step = 1;
    if (range.odd && !range.even) {
        step = 2;
        if (first % 2 == 1)
            ++first;  // index 0, 2, 4 …: odd page numbers
    } else if (range.even && !range.odd) {
        step = 2;
        if (first % 2 == 0)
            ++first;
    }
    for (int i = qMax(first, 0); i <= last; i += step)
        pages.append(i);
    return pages;
}
