#include "invoice/InvoiceFieldSelectDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>

#include "invoice/InvoiceItem.h"
#include "invoice/InvoiceText.h"
#include "services/LangService.h"

CInvoiceFieldSelectDlg::CInvoiceFieldSelectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(invoice_text::kChooseFields));
    auto* grid = new QGridLayout(this);
    for (int bit = 0; bit < 11; ++bit) {
        const QString text = bit == 0 ? LangText(invoice_text::kFileNameField)
                                      : bit == 10 ? LangText(invoice_text::kTotalFieldBox)
                                                  : InvoiceFieldName(static_cast<InvoiceField>(bit - 1));
        m_boxes[static_cast<size_t>(bit)] = new QCheckBox(text, this);
        grid->addWidget(m_boxes[static_cast<size_t>(bit)], bit / 2, bit % 2);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(LangText(invoice_text::kOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(LangText(invoice_text::kCancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    grid->addWidget(buttons, 6, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInvoiceFieldSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CInvoiceFieldSelectDlg::SetMask(int mask)
{
    m_mask = mask;
    for (int bit = 0; bit < 11; ++bit)
        m_boxes[static_cast<size_t>(bit)]->setChecked(mask & (1 << bit));
}

void CInvoiceFieldSelectDlg::accept()
{
    int mask = 0;
    for (int bit = 0; bit < 11; ++bit)
        if (m_boxes[static_cast<size_t>(bit)]->isChecked())
            mask |= 1 << bit;
    m_mask = mask;
    QDialog::accept();
}
