#include "printing/DirectPrint.h"

#include <QPrinterInfo>

#include <algorithm>

#include "printing/CupsQueue.h"

namespace DirectPrint {

QString Printer()
{
    const QString chosen = QPrinterInfo::defaultPrinterName();
    if (!chosen.isEmpty())
        return chosen;
    return QPrinterInfo::availablePrinterNames().value(0);
}

PrintSettings Settings(int currentPage)
{
    PrintSettings settings;
    settings.printer = Printer();
    settings.currentPage = currentPage;
    const CupsQueue::QueueDefaults queue = CupsQueue::Defaults(settings.printer);
    settings.copies = std::clamp(queue.copies, 1, kMaxPrintCopies);
    settings.collate = queue.collate;
    if (queue.sides == QLatin1String("two-sided-long-edge"))
        settings.duplex = 2;
    else if (queue.sides == QLatin1String("two-sided-short-edge"))
        settings.duplex = 3;
    return settings;
}

}  // namespace DirectPrint
