#include "invoice/TitleManagerDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "invoice/InvoiceText.h"
#include "services/LangService.h"

CTitleManagerDlg::CTitleManagerDlg(CInvoiceList* list, QWidget* parent) : QDialog(parent), m_list(list)
{
    setWindowTitle(LangText(invoice_text::kTitleManager));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(LangText(invoice_text::kTitleManager), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(LangText(invoice_text::kTitle), this));
    m_titles = new QListWidget(this);
    layout->addWidget(m_titles, 1);
    auto* row = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_add = new QPushButton(LangText(invoice_text::kAdd), this);
    m_delete = new QPushButton(LangText(invoice_text::kDelete), this);
    row->addWidget(m_edit, 1);
    row->addWidget(m_add);
    row->addWidget(m_delete);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(LangText(invoice_text::kDone), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    // Enter in the title box adds; Enter elsewhere must not close the dialog by accident.
    done->setAutoDefault(false);
    m_add->setAutoDefault(false);
    m_delete->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_add, &QPushButton::clicked, this, &CTitleManagerDlg::AddTyped);
    connect(m_edit, &QLineEdit::returnPressed, this, &CTitleManagerDlg::AddTyped);
    connect(m_edit, &QLineEdit::textChanged, this, &CTitleManagerDlg::UpdateButtons);
    connect(m_titles, &QListWidget::currentRowChanged, this, &CTitleManagerDlg::UpdateButtons);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_titles->currentItem()) {
            // A filter by a title no longer offered would hide every invoice without a way back.
            if (!m_list->FiltersAll() && m_list->TitleFilter() == item->text())
                m_list->SetTitleFilter(QString(), true);
            m_list->RemoveAddedTitle(item->text());
            Refill();
        }
    });
    connect(m_titles, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        m_chosen = item->text();
        accept();
    });
    Refill();
}

void CTitleManagerDlg::Refill()
{
    m_titles->clear();
    m_titles->addItems(m_list->Titles());
    UpdateButtons();
}

void CTitleManagerDlg::UpdateButtons()
{
    const QString typed = m_edit->text().trimmed();
    m_add->setEnabled(!typed.isEmpty() && !m_list->Titles().contains(typed));
    QListWidgetItem* current = m_titles->currentItem();
    m_delete->setEnabled(current && m_list->IsAddedTitle(current->text()) && !m_list->Buyers().contains(current->text()));
}

void CTitleManagerDlg::AddTyped()
{
    if (!m_list->AddTitle(m_edit->text()))
        return;
    m_edit->clear();
    Refill();
    m_titles->setCurrentRow(m_titles->count() - 1);
}
