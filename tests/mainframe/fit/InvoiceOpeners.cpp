// The invoice assistant's managers of categories and titles.
#include "FitOpeners.h"
#include "invoice/InvoiceList.h"
#include "invoice/ReimbCategoryManagerDlg.h"
#include "invoice/Reimbursement.h"
#include "invoice/TitleManagerDlg.h"

// The claim is given the list's address and the dialog the claim's. Locals are destroyed in
// reverse order, so the dialog goes before the objects it was given.
FIT_OPENER(ReimbursementCategories)
{
    CInvoiceList list;
    CReimbursement claim(&list);
    CReimbCategoryManagerDlg dialog(&claim, run.Frame());
    run.CheckShown(&dialog, QStringLiteral("reimbursement categories"));
}

FIT_OPENER(InvoiceTitles)
{
    CInvoiceList list;
    CTitleManagerDlg dialog(&list, run.Frame());
    run.CheckShown(&dialog, QStringLiteral("invoice titles"));
}
