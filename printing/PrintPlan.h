#pragma once
// Where every page of a run lands: the sheets in the order the printer receives them, copies
// included, each with the pages placed on it in points (origin top-left, y down).
#include <QDateTime>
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
    // A poster tile: its column and row (0-based) and the 0-based position of its page in the
    // run; -1 on other sheets. labelAt: where the tile's label starts (its baseline), points.
    int tileColumn = -1;
    int tileRow = -1;
    int tileItem = -1;
    QPointF labelAt;
    // The sheet's own paper in points when the paper follows the page size; empty: the run's.
    QSizeF paper;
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

// The label of a poster tile: "(column,row) -item- name year-month-day hour:minute:second", all
// 1-based, numbers without leading zeros.
QString TileLabel(const PrintSheet& sheet, const QString& documentName, const QDateTime& at);

// Whether each sheet takes the printer's paper nearest its page's own size: asked for, and one
// unscaled or fitted page a sheet.
bool PaperFollowsPages(const PrintSettings& settings);

// The IPP "sides" the queue is asked for: a booklet on both sides turns over the short edge,
// one side of a booklet prints one-sided, everything else as the duplex choice says.
QString SidesFor(const PrintSettings& settings);

// The scale at which the sheet's first page is printed (1.0 = 100 %), 0 for a sheet without
// pages; pageSizes as for Build.
double SheetScale(const PrintSheet& sheet, const QList<QSizeF>& pageSizes);

// Whether the sheets are the document's pages themselves, so that the document's own file prints
// them: every page (pageSizes as for Build) once and in order, each alone on a sheet of its own
// size (paper: the run's, for sheets without a paper of their own) at 100 %, upright, whole,
// with no border, mark or label. Sizes may differ by a fraction of a millimetre (paper sizes in
// whole points against a page's exact size).
bool SheetsAreThePages(const QList<PrintSheet>& sheets, const QSizeF& paper, const QList<QSizeF>& pageSizes);

}  // namespace PrintPlan
