#pragma once
// The message that names the files an import left out (duplicates, no invoices, protected,
// damaged): one section per kind, its heading on the first line and a path on each further line.
#include <QStringList>

class QMessageBox;
class QWidget;

namespace invoice_report {

// A report of more lines than this lists them in a scrolling view under the headings.
inline constexpr int kLinesInText = 10;
// The most lines the scrolling view shows at once.
inline constexpr int kLinesInView = 12;

// Opens the report (window-modal, deleted on close) over parent and returns it. A long report
// keeps a box of ordinary size: its text holds the headings and a view under them every line.
QMessageBox* OpenImportReport(const QStringList& sections, QWidget* parent);

}  // namespace invoice_report
