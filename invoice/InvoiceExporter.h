#pragma once
// Writing invoices out: the spreadsheet the web service builds from chosen columns, copies of
// the invoice files named after chosen fields, and one PDF of all invoices. Each name is made
// one safe file-name component, so nothing is ever written outside the chosen folder, and no
// existing file is overwritten. Every failure is reported.
#include <QString>
#include <QStringList>

#include <vector>

#include "invoice/InvoiceItem.h"

// Bits of the column and naming masks: bit 0 the file name, bits 1 … 10 the ten fields.
inline constexpr int kExportFileNameBit = 0;
inline constexpr int kExportAllColumns = 2047;
inline constexpr int kExportDefaultNaming = 1034;  // issue date, number, total

struct ExportReport {
    QStringList written;  // paths written
    QStringList failed;   // one line per invoice or file that could not be written
    QString error;        // a failure of the whole export (service, folder)
    bool Ok() const { return error.isEmpty() && failed.isEmpty(); }
};

namespace invoice_export {

// The text as one file-name component: separators, control characters and the characters
// other systems refuse become "_", leading dots and outer blanks go, and the length is held
// to what file systems take. Never empty, never "." or "..".
QString SafeFileName(const QString& text);
// The name of an invoice's copy (without extension) from the naming mask.
QString CopyName(const CInvoiceItem& item, int mask);
// The sum of the totals; false (with the offending text) when a total is no amount.
bool SumTotals(const std::vector<InvoicePtr>& items, qint64* cents, QString* bad);
// "n files exported to folder" ("1 file" for one).
QString ExportedMessage(qsizetype count, const QString& folder);
// "n invoices, total s" of the invoices ("1 invoice" for one; the sum left out when a total is
// no amount).
QString Summary(const std::vector<InvoicePtr>& items);

// One copy per invoice in folder (or, by service type, in a sub-folder per expense category).
ExportReport ExportCopies(const std::vector<InvoicePtr>& items, const QString& folder, int mask, bool byCategory);
// One PDF of the invoices' pages in order, named name (or, by service type, one per category,
// named after the category, its invoices and their sum).
ExportReport ExportMerged(const std::vector<InvoicePtr>& items, const QString& folder, const QString& name,
                          bool byCategory);
// The columns' JSON as the service takes it; "null" when no column has values.
QByteArray SheetJson(const std::vector<InvoicePtr>& items, int mask);
// Posts the columns to the service and downloads the workbook to savePath.
ExportReport ExportSheet(const std::vector<InvoicePtr>& items, int mask, const QString& savePath);

}  // namespace invoice_export
