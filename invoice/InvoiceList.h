#pragma once
// The listed invoices in display order, the buyer-title filter and the duplicate rule. The
// list window, the reimbursement groups, the preview and the export all read this one model
// and hear its changes.
#include <QObject>
#include <QStringList>

#include <vector>

#include "invoice/InvoiceItem.h"

class CInvoiceList : public QObject {
    Q_OBJECT
public:
    // True when an invoice with the same code and number is listed (empty numbers never are).
    bool IsDuplicate(const CInvoiceItem& candidate) const;
    // Appends the invoice unless it is a duplicate; false when it was left out.
    bool Add(const InvoicePtr& item);
    void Remove(const InvoicePtr& item);
    // Removes the invoices the filter shows; the hidden ones stay.
    void ClearVisible();

    const std::vector<InvoicePtr>& All() const { return m_items; }
    std::vector<InvoicePtr> Visible() const;
    std::vector<InvoicePtr> CheckedVisible() const;
    bool IsVisible(const CInvoiceItem& item) const;

    // The buyer whose invoices show; all when filterAll. A buyer may be named like the "all"
    // entry itself, so the two are told apart by the flag, not by the text.
    void SetTitleFilter(const QString& buyer, bool all);
    const QString& TitleFilter() const { return m_title; }
    bool FiltersAll() const { return m_all; }
    // The buyers of the listed invoices, in order of first appearance, without repeats.
    QStringList Buyers() const;
    // The titles the filter offers: the buyers, then the titles added in the title manager
    // (kept for the session, so a buyer's invoices imported later are found by it).
    QStringList Titles() const;
    // False when the title is blank or offered already.
    bool AddTitle(const QString& title);
    bool IsAddedTitle(const QString& title) const { return m_addedTitles.contains(title); }
    void RemoveAddedTitle(const QString& title) { m_addedTitles.removeAll(title); }

    void SetAllChecked(bool checked);
    void SetChecked(const InvoicePtr& item, bool checked);
    // Moves the checked visible invoices, in their order, to stand before the visible invoice
    // at position (positions count visible invoices; the end when past the last).
    void MoveCheckedTo(int position);
    // Tells the holders that an invoice's fields changed (an edit).
    void NotifyEdited(const InvoicePtr& item);
    // Tells the holders that a check marked invoices (CInvoiceItem::Problems).
    void NotifyChecked();

Q_SIGNALS:
    void Changed();
    void CheckChanged();
    void Removed(const std::vector<InvoicePtr>& items);

private:
    std::vector<InvoicePtr> m_items;
    QString m_title;
    bool m_all = true;
    QStringList m_addedTitles;
};
