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

QString MediaName(const QSizeF& paper)
{
    // PWG sizes are in hundredths of a millimetre, the shorter side first.
    const int shorter = qRound(std::min(paper.width(), paper.height()) * 100);
    const int longer = qRound(std::max(paper.width(), paper.height()) * 100);
    if (shorter <= 0)
        return QString();
    const pwg_media_t* media = pwgMediaForSize(shorter, longer);
    return media && media->pwg ? QString::fromUtf8(media->pwg) : QString();
}

int Submit(const QString& printer, const QString& path, const QString& title, const JobOptions& options,
           QString* error)
{
    // The sheets already hold every copy in order, so the queue prints the file once.
    cups_option_t* chosen = nullptr;
    int count = cupsAddOption("copies", "1", 0, &chosen);
    count = cupsAddOption("collate", "false", count, &chosen);
    if (!options.sides.isEmpty())
        count = cupsAddOption("sides", options.sides.toUtf8().constData(), count, &chosen);
    const QString media = MediaName(options.paper);
    if (!media.isEmpty()) {
        count = cupsAddOption("media", media.toUtf8().constData(), count, &chosen);
        // IPP's enum: 3 portrait, 4 landscape.
        count = cupsAddOption("orientation-requested", options.landscape ? "4" : "3", count, &chosen);
    }
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), path.toUtf8().constData(),
                                   title.toUtf8().constData(), count, chosen);
    cupsFreeOptions(count, chosen);
    if (job == 0 && error)
        *error = QString::fromUtf8(cupsLastErrorString());
    return job;
}

}  // namespace CupsQueue
