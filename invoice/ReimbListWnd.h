#pragma once
// The reimbursement view: one row per expense category (summary, department, vouchers, the
// amount in cents or an error when a total is no amount) with its invoices below it. The
// context menu (or the Menu key) moves an invoice to another category, shows its details,
// opens its folder or removes it; on a category it edits, duplicates or deletes it.
#include <QTreeWidget>

#include "invoice/Reimbursement.h"

class CReimbListWnd : public QTreeWidget {
    Q_OBJECT
public:
    CReimbListWnd(CInvoiceList* list, CReimbursement* claim, QWidget* parent = nullptr);
    // The text shown for a category's amount: "共：￥…元", or the error for a bad total.
    QString AmountText(int category) const;
    QTreeWidgetItem* CategoryRow(int category) const { return topLevelItem(category); }
    // Runs the context menu of the row; the test drives it through the menu it opens.
    void ShowRowMenu(QTreeWidgetItem* row, const QPoint& globalPos);
    // Makes the category's row current, open and in view, with the keyboard on it.
    void ShowCategory(int category);

Q_SIGNALS:
    void DetailsRequested(const InvoicePtr& item);

private:
    void Rebuild();
    void EditCategory(int category, bool duplicate);

    CInvoiceList* m_list;
    CReimbursement* m_claim;
};
