#include "printing/LastPrinter.h"

#include "services/AppSettings.h"

namespace LastPrinter {
namespace {

const QString kSection = QStringLiteral("Print");
const QString kName = QStringLiteral("LastPrinter");

}  // namespace

QString Take(const QStringList& available)
{
    const QString last = CAppSettings().GetString(kSection, kName);
    return available.contains(last) ? last : QString();
}

void Keep(const QString& printer)
{
    if (!printer.isEmpty())
        CAppSettings().WriteString(kSection, kName, printer);
}

}  // namespace LastPrinter
