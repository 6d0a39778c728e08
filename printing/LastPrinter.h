#pragma once
// The printer a user chose last, kept in the user's settings, so that the print dialog offers it
// again next time.
#include <QString>
#include <QStringList>

namespace LastPrinter {

// The printer chosen last when it is still among available, else "" (the system's default then
// applies).
QString Take(const QStringList& available);

// Remembers the printer of a run the user started from the dialog.
void Keep(const QString& printer);

}  // namespace LastPrinter
