#include "invoice/ReimbCategoryManagerDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "invoice/InvoiceText.h"
#include "invoice/ReimbCategoryDlg.h"
#include "services/LangService.h"

CReimbCategoryManagerDlg::CReimbCategoryManagerDlg(CReimbursement* claim, QWidget* parent)
    : QDialog(parent), m_claim(claim)
{
    setWindowTitle(LangText(invoice_text::kManageCategories));
    auto* layout = new QHBoxLayout(this);
    m_rows = new QListWidget(this);
    layout->addWidget(m_rows, 1);
    auto* column = new QVBoxLayout;
    m_add = new QPushButton(LangText(invoice_text::kAdd), this);
    m_rename = new QPushButton(LangText(invoice_text::kRename), this);
    m_delete = new QPushButton(LangText(invoice_text::kDelete), this);
    auto* done = new QPushButton(LangText(invoice_text::kDone), this);
    for (QPushButton* button : {m_add, m_rename, m_delete, done}) {
        button->setAutoDefault(false);
        column->addWidget(button);
    }
    column->addStretch();
    layout->addLayout(column);
    connect(m_add, &QPushButton::clicked, this, [this] { RunForm(-1); });
    connect(m_rename, &QPushButton::clicked, this, [this] { RunForm(m_rows->currentRow()); });
    connect(m_rows, &QListWidget::itemActivated, this, [this] { RunForm(m_rows->currentRow()); });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        const int row = m_rows->currentRow();
        m_claim->DeleteCategory(row);
        Refill();
        m_rows->setCurrentRow(std::min(row, m_rows->count() - 1));
    });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_rows, &QListWidget::currentRowChanged, this, &CReimbCategoryManagerDlg::UpdateButtons);
    Refill();
    m_rows->setCurrentRow(0);
}

void CReimbCategoryManagerDlg::Refill()
{
    m_rows->clear();
    for (const ReimbCategory& category : m_claim->Categories())
        m_rows->addItem(category.summary);
    UpdateButtons();
}

void CReimbCategoryManagerDlg::UpdateButtons()
{
    const int row = m_rows->currentRow();
    m_rename->setEnabled(row >= 0);
    m_delete->setEnabled(row > 0);  // the first category takes the invoices of deleted ones
}

QStringList CReimbCategoryManagerDlg::NamesExcept(int category) const
{
    QStringList names;
    const auto& categories = m_claim->Categories();
    for (size_t c = 0; c < categories.size(); ++c)
        if (static_cast<int>(c) != category)
            names << categories[c].summary;
    return names;
}

void CReimbCategoryManagerDlg::RunForm(int category)
{
    const bool adding = category < 0;
    if (!adding && category >= static_cast<int>(m_claim->Categories().size()))
        return;
    const ReimbCategory values = adding ? ReimbCategory{} : m_claim->Categories()[static_cast<size_t>(category)];
    CReimbCategoryDlg form(LangText(adding ? invoice_text::kNewCategory : invoice_text::kRename), !adding, values, this);
    form.setObjectName(QStringLiteral("ReimbCategoryDlg"));
    form.SetTakenNames(NamesExcept(category));
    if (form.exec() != QDialog::Accepted)
        return;
    if (adding)
        m_claim->AddCategory(form.Values());
    else
        m_claim->Edit(category, form.Values());
    Refill();
    m_rows->setCurrentRow(adding ? m_rows->count() - 1 : category);
}
