#pragma once
// "检查发票": the listed invoices checked again. A file gone or changed since it was read,
// another listed invoice with the same code and number, an amount that is no number, a field
// whose QR code value differed from the page's (the page's was taken), and the
// fields an invoice cannot lack are reported, one line each in the chosen language, and kept on
// the invoice (CInvoiceItem::Problems) so that the list marks its row.
#include <QStringList>

#include <vector>

#include "invoice/InvoiceList.h"

namespace invoice_check {

// What is wrong with item among all the listed invoices; empty when nothing.
QStringList ProblemsOf(const CInvoiceItem& item, const std::vector<InvoicePtr>& all);
// Checks every listed invoice, keeps the findings on each and tells the list's holders;
// returns the invoices with problems, in list order.
std::vector<InvoicePtr> CheckList(CInvoiceList* list);
// The report shown after a check of count invoices.
QString Report(int count, const std::vector<InvoicePtr>& flagged);

}  // namespace invoice_check
