#include "printing/PrintPlan.h"

#include <algorithm>

namespace PrintPlan {
namespace {

double ScaleFor(const PrintSettings& settings, const QSizeF& page, const QRectF& area)
{
    const double fit = std::min(area.width() / page.width(), area.height() / page.height());
    switch (settings.sizeMode) {
    case PrintSizeMode::ActualSize: return 1.0;
    case PrintSizeMode::Fit: return fit;
    case PrintSizeMode::ShrinkOversized: return std::min(1.0, fit);
    case PrintSizeMode::CustomScale: return settings.scale > 0 ? settings.scale : 1.0;
    }
    return 1.0;
}

// A landscape page on portrait paper (or the other way) is turned a quarter clockwise when
// asked, so that it uses the paper as it is.
int TurnsFor(const PrintSettings& settings, const QSizeF& page, const QRectF& area)
{
    if (!settings.autoRotate || page.width() == page.height() || area.width() == area.height())
        return 0;
    return (page.width() > page.height()) != (area.width() > area.height()) ? 1 : 0;
}

PrintPlacement Place(const PrintSettings& settings, int pageIndex, QSizeF page, const QRectF& area)
{
    PrintPlacement placement;
    placement.page = pageIndex;
    placement.quarterTurns = TurnsFor(settings, page, area);
    if (placement.quarterTurns % 2)
        page.transpose();
    const double scale = ScaleFor(settings, page, area);
    const QSizeF size = page * scale;
    QPointF topLeft = area.topLeft();
    if (settings.centre)
        topLeft = area.center() - QPointF(size.width() / 2, size.height() / 2);
    placement.rect = QRectF(topLeft, size);
    return placement;
}

}  // namespace

QList<PrintSheet> Build(const PrintSettings& settings, const QSizeF& sheet, const QRectF& printable,
                        const QList<QSizeF>& pageSizes, const QList<int>& pages)
{
    const QRectF area = printable.isEmpty() ? QRectF(QPointF(0, 0), sheet) : printable;
    QList<PrintSheet> once;
    for (int page : pages) {
        if (page < 0 || page >= pageSizes.size() || pageSizes[page].isEmpty())
            continue;
        PrintSheet one;
        one.placements.append(Place(settings, page, pageSizes[page], area));
        once.append(one);
    }
    // The printer gets every copy as sheets of its own, so the order is ours and no driver's:
    // collated 1 2 3 1 2 3, uncollated 1 1 2 2 3 3.
    const int copies = std::clamp(settings.copies, 1, kMaxPrintCopies);
    QList<PrintSheet> sheets;
    if (settings.collate) {
        for (int copy = 0; copy < copies; ++copy)
            sheets += once;
    } else {
        for (const PrintSheet& one : once)
            for (int copy = 0; copy < copies; ++copy)
                sheets.append(one);
    }
    return sheets;
}

}  // namespace PrintPlan
