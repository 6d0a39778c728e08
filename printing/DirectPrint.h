#pragma once
// Printing without the dialog: the system's default printer, the choices every run starts from,
// and the copies, collation and sides the queue itself is set to.
#include <QString>

#include "printing/PrintSettings.h"

namespace DirectPrint {

// The queue a print without the dialog goes to: the system's default printer, or the first
// printer when the system names none; "" when there is no printer.
QString Printer();

// Every page at fit size with its markups, on the printer's own paper, as the queue is set up.
PrintSettings Settings(int currentPage);

}  // namespace DirectPrint
