#include "invoice/InvoiceList.h"

#include <algorithm>

bool CInvoiceList::IsDuplicate(const CInvoiceItem& candidate) const
{
    const QString key = candidate.DuplicateKey();
    if (key.isEmpty())
        return false;
    return std::any_of(m_items.begin(), m_items.end(), [&](const InvoicePtr& item) { return item->DuplicateKey() == key; });
}

bool CInvoiceList::Add(const InvoicePtr& item)
{
    if (!item || IsDuplicate(*item))
        return false;
    m_items.push_back(item);
    Q_EMIT Changed();
    return true;
}

void CInvoiceList::Remove(const InvoicePtr& item)
{
    auto at = std::find(m_items.begin(), m_items.end(), item);
    if (at == m_items.end())
        return;
    m_items.erase(at);
    Q_EMIT Removed({item});
    Q_EMIT Changed();
}

void CInvoiceList::ClearVisible()
{
    std::vector<InvoicePtr> gone = Visible();
    if (gone.empty())
        return;
    std::erase_if(m_items, [&](const InvoicePtr& item) { return IsVisible(*item); });
    Q_EMIT Removed(gone);
    Q_EMIT Changed();
}

bool CInvoiceList::IsVisible(const CInvoiceItem& item) const
{
    return m_all || item.GetBuyerName() == m_title;
}

std::vector<InvoicePtr> CInvoiceList::Visible() const
{
    std::vector<InvoicePtr> shown;
    for (const InvoicePtr& item : m_items)
        if (IsVisible(*item))
            shown.push_back(item);
    return shown;
}

std::vector<InvoicePtr> CInvoiceList::CheckedVisible() const
{
    std::vector<InvoicePtr> checked;
    for (const InvoicePtr& item : m_items)
        if (IsVisible(*item) && item->IsChecked())
            checked.push_back(item);
    return checked;
}

void CInvoiceList::SetTitleFilter(const QString& buyer, bool all)
{
    if (all == m_all && (all || buyer == m_title))
        return;
    m_all = all;
    m_title = all ? QString() : buyer;
    for (const InvoicePtr& item : m_items)
        item->SetChecked(false);
    Q_EMIT Changed();
    Q_EMIT CheckChanged();
}

QStringList CInvoiceList::Buyers() const
{
    QStringList buyers;
    for (const InvoicePtr& item : m_items)
        if (!item->GetBuyerName().isEmpty() && !buyers.contains(item->GetBuyerName()))
            buyers << item->GetBuyerName();
    return buyers;
}

QStringList CInvoiceList::Titles() const
{
    QStringList titles = Buyers();
    for (const QString& title : m_addedTitles)
        if (!titles.contains(title))
            titles << title;
    return titles;
}

bool CInvoiceList::AddTitle(const QString& title)
{
    const QString text = title.trimmed();
    if (text.isEmpty() || Titles().contains(text))
        return false;
    m_addedTitles << text;
    return true;
}

void CInvoiceList::SetAllChecked(bool checked)
{
    for (const InvoicePtr& item : Visible())
        item->SetChecked(checked);
    Q_EMIT CheckChanged();
}

void CInvoiceList::SetChecked(const InvoicePtr& item, bool checked)
{
    item->SetChecked(checked);
    Q_EMIT CheckChanged();
}

void CInvoiceList::MoveCheckedTo(int position)
{
    std::vector<InvoicePtr> shown = Visible();
    std::vector<InvoicePtr> moved = CheckedVisible();
    if (moved.empty())
        return;
    // The anchor: the first unchecked visible invoice at or after the position.
    InvoicePtr anchor;
    for (int i = std::max(0, position); i < static_cast<int>(shown.size()); ++i)
        if (!shown[static_cast<size_t>(i)]->IsChecked()) {
            anchor = shown[static_cast<size_t>(i)];
            break;
        }
    std::erase_if(m_items, [](const InvoicePtr& item) { return item->IsChecked(); });
    // Hidden checked invoices do not exist: the filter unchecks everything it hides.
    auto at = anchor ? std::find(m_items.begin(), m_items.end(), anchor) : m_items.end();
    m_items.insert(at, moved.begin(), moved.end());
    Q_EMIT Changed();
}

void CInvoiceList::NotifyEdited(const InvoicePtr& item)
{
    item->SetProblems({});  // what the last check found may be mended now; checking again tells
    item->SetEdited();
    Q_EMIT Changed();
}

void CInvoiceList::NotifyChecked()
{
    Q_EMIT Changed();
}
