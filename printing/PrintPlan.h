#pragma once
// Where every page of a run lands: the sheets in the order the printer receives them, copies
// included, each with the pages placed on it in points (origin top-left, y down).
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include "printing/PrintSettings.h"

struct PrintPlacement {
    int page = 0;  // 0-based page of the document
    QRectF rect;  // the page's box on the sheet, after turning
    int quarterTurns = 0;
    bool border = false;  // a frame is drawn around the page
    QRectF clip;  // what of the page shows; empty: all of rect
};

struct PrintSheet {
    QList<PrintPlacement> placements;
    QList<QLineF> marks;  // cut marks of a poster tile
};

namespace PrintPlan {

// The booklet order of pages (0-based, -1 a blank side): padded to a multiple of four and paired
// so that the folded sheets read in order; each pair is one side of a sheet, left then right.
QList<int> BookletOrder(const QList<int>& pages, bool leftBinding, int sides);

// sheet: the paper in points; printable: the part of it the printer reaches. pageSizes: every
// page's size in points as the view shows it (its own rotation applied). pages: the pages of the
// run in print order (PrintRange::Pages).
QList<PrintSheet> Build(const PrintSettings& settings, const QSizeF& sheet, const QRectF& printable,
                        const QList<QSizeF>& pageSizes, const QList<int>& pages);

}  // namespace PrintPlan
