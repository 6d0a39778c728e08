#include "printing/CupsQueue.h"

#include <cups/cups.h>

namespace CupsQueue {

int Submit(const QString& printer, const QString& path, const QString& title, const QString& sides, QString* error)
{
    // The sheets already hold every copy in order, so the queue prints the file once.
    cups_option_t* options = nullptr;
    int count = cupsAddOption("copies", "1", 0, &options);
    count = cupsAddOption("collate", "false", count, &options);
    if (!sides.isEmpty())
        count = cupsAddOption("sides", sides.toUtf8().constData(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), path.toUtf8().constData(),
                                   title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0 && error)
        *error = QString::fromUtf8(cupsLastErrorString());
    return job;
}

}  // namespace CupsQueue
