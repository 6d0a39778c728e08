#include "invoice/InvoiceFieldEditDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "invoice/InvoiceText.h"
#include "services/LangService.h"

CInvoiceFieldEditDlg::CInvoiceFieldEditDlg(const QString& value, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(invoice_text::kEdit));
    auto* layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(value, this);
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(LangText(invoice_text::kSave), QDialogButtonBox::AcceptRole);
    buttons->addButton(LangText(invoice_text::kCancel), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CInvoiceFieldEditDlg::accept()
{
    const QString problem = m_check ? m_check(GetValue()) : QString();
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        m_edit->setFocus();
        return;
    }
    QDialog::accept();
}

QString CInvoiceFieldEditDlg::GetValue() const
{
    return m_edit->text();
}
