#pragma once
// The printer's paper that comes closest to a page's own size, in either orientation: the paper
// chosen for a page when the paper follows the page size.
#include <QList>
#include <QSizeF>

namespace PaperChoice {

// page: the page's size in points; papers: the printer's papers (width, length) in tenths of a
// millimetre, in the printer's order. The index of the chosen paper, or -1 when there is none.
// The longer sides are compared with each other. A paper the same size as the page (to the
// millimetre) wins at once; otherwise the nearest of the papers at least as large on both sides
// (or larger on one and equal on the other); when every paper is smaller both ways, the nearest
// of those by their exact sizes. On equal distances the earlier paper wins.
int Choose(const QSizeF& page, const QList<QSizeF>& papers);

// A length in points in tenths of a millimetre, rounded to whole millimetres.
double PageTenths(double points);

}  // namespace PaperChoice
