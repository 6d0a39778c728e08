#include "invoice/Reimbursement.h"

#include <algorithm>

#include "invoice/ExpenseCategory.h"
#include "invoice/InvoiceMoney.h"
#include "invoice/InvoiceText.h"
#include "services/LangService.h"

CReimbursement::CReimbursement(CInvoiceList* list, QObject* parent) : QObject(parent), m_list(list)
{
    for (int i = 0; i < kExpenseCategoryCount; ++i) {
        ReimbCategory category;
        category.summary = ExpenseCategoryName(i);
        category.department = LangText(invoice_text::kUnassigned);
        m_categories.push_back(category);
    }
    connect(m_list, &CInvoiceList::Changed, this, &CReimbursement::Sync);
    Sync();
}

void CReimbursement::Sync()
{
    const std::vector<InvoicePtr>& all = m_list->All();
    for (ReimbCategory& category : m_categories)
        std::erase_if(category.invoices, [&](const InvoicePtr& item) {
            const bool gone = std::find(all.begin(), all.end(), item) == all.end();
            // An invoice whose service type was edited is filed again under its new category;
            // one moved by hand stays where it was put until then.
            const bool retyped = !gone && m_filedTypes[item.get()] != item->GetServiceType();
            if (gone || retyped)
                m_filedTypes.erase(item.get());
            return gone || retyped;
        });
    for (const InvoicePtr& item : all)
        if (CategoryOf(item) < 0) {
            const size_t index = static_cast<size_t>(GetExpenseCategoryIndex(item->GetServiceType()));
            m_categories[index < m_categories.size() ? index : 0].invoices.push_back(item);
            m_filedTypes[item.get()] = item->GetServiceType();
        }
    Q_EMIT Changed();
}

bool CReimbursement::Sum(int category, qint64* cents, QString* bad) const
{
    qint64 sum = 0;
    for (const InvoicePtr& item : m_categories[static_cast<size_t>(category)].invoices) {
        qint64 value = 0;
        if (!invoice_money::ParseCents(item->GetTotal(), &value) || !invoice_money::AddCents(sum, value, &sum)) {
            *bad = item->GetTotal();
            return false;
        }
    }
    *cents = sum;
    return true;
}

int CReimbursement::CategoryOf(const InvoicePtr& item) const
{
    for (size_t i = 0; i < m_categories.size(); ++i) {
        const auto& invoices = m_categories[i].invoices;
        if (std::find(invoices.begin(), invoices.end(), item) != invoices.end())
            return static_cast<int>(i);
    }
    return -1;
}

void CReimbursement::Move(const InvoicePtr& item, int target)
{
    const int source = CategoryOf(item);
    if (source < 0 || source == target || target < 0 || target >= static_cast<int>(m_categories.size()))
        return;
    std::erase(m_categories[static_cast<size_t>(source)].invoices, item);
    m_categories[static_cast<size_t>(target)].invoices.push_back(item);
    Worked();
}

void CReimbursement::Edit(int category, const ReimbCategory& values)
{
    ReimbCategory& row = m_categories[static_cast<size_t>(category)];
    row.summary = values.summary;
    row.department = values.department;
    if (!values.subject.isEmpty())  // an emptied subject keeps the old one
        row.subject = values.subject;
    row.claimed = values.claimed;
    row.vouchers = values.vouchers;
    Worked();
}

void CReimbursement::Duplicate(int, const ReimbCategory& values)
{
    ReimbCategory copy;
    copy.summary = values.summary;
    copy.department = values.department;
    copy.subject = values.subject;
    m_categories.push_back(copy);
    Worked();
}

void CReimbursement::AddCategory(const ReimbCategory& values)
{
    ReimbCategory category = values;
    category.invoices.clear();
    m_categories.push_back(category);
    Worked();
}

void CReimbursement::DeleteCategory(int category)
{
    if (category <= 0 || category >= static_cast<int>(m_categories.size()))
        return;
    auto& moved = m_categories[static_cast<size_t>(category)].invoices;
    m_categories[0].invoices.insert(m_categories[0].invoices.end(), moved.begin(), moved.end());
    m_categories.erase(m_categories.begin() + category);
    Worked();
}

void CReimbursement::Worked()
{
    m_worked = true;
    Q_EMIT Changed();
}

bool CReimbursement::HoldsWork() const
{
    return m_worked && std::any_of(m_categories.begin(), m_categories.end(),
                                   [](const ReimbCategory& category) { return !category.invoices.empty(); });
}
