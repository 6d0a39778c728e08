#include "printing/CupsQueue.h"

#include <QByteArray>

#include <algorithm>

#include <cups/cups.h>

namespace CupsQueue {

QueueDefaults Defaults(const QString& printer)
{
    QueueDefaults defaults;
    const QByteArray name = printer.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return defaults;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* copies = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_COPIES))
            defaults.copies = std::max(1, ippGetInteger(copies, 0));
        if (ipp_attribute_t* handling =
                cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "multiple-document-handling"))
            defaults.collate =
                qstrcmp(ippGetString(handling, 0, nullptr), "separate-documents-collated-copies") == 0;
        if (ipp_attribute_t* sides = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_SIDES))
            defaults.sides = QString::fromUtf8(ippGetString(sides, 0, nullptr));
        if (ipp_attribute_t* sides = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_SIDES))
            for (int i = 0; i < ippGetCount(sides); ++i)
                if (qstrncmp(ippGetString(sides, i, nullptr), "two-sided", 9) == 0)
                    defaults.twoSided = true;
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return defaults;
}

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
