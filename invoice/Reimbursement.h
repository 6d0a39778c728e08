#pragma once
// The reimbursement claim: the invoices grouped under expense categories, each category with
// its summary, department, subject, claimed amount and voucher count. It follows the invoice
// list: later imports join their category, removed invoices leave, an invoice whose service type
// is edited moves to that type's category. Sums are in whole cents.
#include <QObject>
#include <QString>

#include <map>
#include <vector>

#include "invoice/InvoiceList.h"

struct ReimbCategory {
    QString summary;
    QString department;
    QString subject;
    QString claimed;   // the amount claimed as typed; empty: the invoices' sum
    QString vouchers;  // attached vouchers as typed; empty: the number of invoices
    std::vector<InvoicePtr> invoices;
};

class CReimbursement : public QObject {
    Q_OBJECT
public:
    explicit CReimbursement(CInvoiceList* list, QObject* parent = nullptr);
    const std::vector<ReimbCategory>& Categories() const { return m_categories; }
    // The invoices' total in cents; false with the first text that is no amount.
    bool Sum(int category, qint64* cents, QString* bad) const;
    // Where the invoice is filed; -1 when nowhere.
    int CategoryOf(const InvoicePtr& item) const;
    void Move(const InvoicePtr& item, int target);
    void Edit(int category, const ReimbCategory& values);
    void Duplicate(int category, const ReimbCategory& values);
    // A new empty category at the end, with the form's values.
    void AddCategory(const ReimbCategory& values);
    // Its invoices go to the first category; the first category itself stays.
    void DeleteCategory(int category);
    // Whether the user filed, moved or described invoices here that are still listed: what
    // clearing the list would lose.
    bool HoldsWork() const;

Q_SIGNALS:
    void Changed();

private:
    void Sync();
    void Worked();

    CInvoiceList* m_list;
    std::vector<ReimbCategory> m_categories;
    bool m_worked = false;
    // The service type each filed invoice had when it was filed.
    std::map<const CInvoiceItem*, QString> m_filedTypes;
};
