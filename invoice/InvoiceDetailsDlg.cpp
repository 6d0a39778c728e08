#include "invoice/InvoiceDetailsDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "invoice/InvoiceFieldEditDlg.h"
#include "invoice/InvoiceMoney.h"
#include "invoice/InvoiceText.h"
#include "services/LangService.h"
#include "uikit/TipWnd.h"

CInvoiceDetailsDlg::CInvoiceDetailsDlg(CInvoiceList* list, QWidget* parent) : QDialog(parent), m_list(list)
{
    setWindowTitle(LangText(invoice_text::kDetailsTitle));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < kInvoiceFieldCount; ++i) {
        const auto field = static_cast<InvoiceField>(i);
        grid->addWidget(new QLabel(InvoiceFieldName(field), this), i, 0);
        m_values[static_cast<size_t>(i)] = new QLabel(this);
        m_values[static_cast<size_t>(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(m_values[static_cast<size_t>(i)], i, 1);
        auto* copy = new QPushButton(LangText(invoice_text::kCopy), this);
        auto* edit = new QPushButton(LangText(invoice_text::kEdit), this);
        copy->setAutoDefault(false);
        edit->setAutoDefault(false);
        m_copy[static_cast<size_t>(i)] = copy;
        m_edit[static_cast<size_t>(i)] = edit;
        grid->addWidget(copy, i, 2);
        grid->addWidget(edit, i, 3);
        connect(copy, &QPushButton::clicked, this, [this, field, copy] {
            const QString value = m_item ? m_item->Get(field) : QString();
            if (!value.isEmpty())
                QApplication::clipboard()->setText(value);
            ShowCopiedTipUnder(copy);
        });
        connect(edit, &QPushButton::clicked, this, [this, field] { EditField(field); });
    }
    connect(m_list, &CInvoiceList::Removed, this, [this](const std::vector<InvoicePtr>& gone) {
        if (std::find(gone.begin(), gone.end(), m_item) != gone.end()) {
            m_item.reset();
            hide();
        }
    });
    connect(m_list, &CInvoiceList::Changed, this, &CInvoiceDetailsDlg::Refresh);
}

void CInvoiceDetailsDlg::SetInvoice(const InvoicePtr& item)
{
    m_item = item;
    Refresh();
}

QString CInvoiceDetailsDlg::ShownValue(InvoiceField field) const
{
    return m_values[static_cast<size_t>(field)]->text();
}

void CInvoiceDetailsDlg::Refresh()
{
    for (int i = 0; i < kInvoiceFieldCount; ++i)
        m_values[static_cast<size_t>(i)]->setText(m_item ? m_item->Get(static_cast<InvoiceField>(i)) : QString());
}

void CInvoiceDetailsDlg::ShowCopiedTipUnder(const QWidget* link)
{
    if (!m_copiedTip)
        m_copiedTip = new CTipWnd(LangText(invoice_text::kCopied), this);
    // Top centre 12 px under the link, half the link's height in from its left edge.
    const QRect at(link->mapTo(this, QPoint(0, 0)), link->size());
    m_copiedTip->ShowAt(at.left() + at.height() / 2, at.bottom() + 12, 1, 500);
}

void CInvoiceDetailsDlg::EditField(InvoiceField field)
{
    if (!m_item)
        return;
    const InvoicePtr item = m_item;  // held while the edit runs, whatever the list does
    CInvoiceFieldEditDlg dialog(item->Get(field), this);
    dialog.setObjectName(QStringLiteral("InvoiceFieldEditDlg"));
    if (field == InvoiceField::Amount || field == InvoiceField::Total)
        dialog.SetCheck([](const QString& text) {
            qint64 cents = 0;
            return text.trimmed().isEmpty() || invoice_money::ParseInvoiceAmount(text, &cents)
                       ? QString()
                       : LangText(invoice_text::kNotAnInvoiceAmount);
        });
    if (dialog.exec() != QDialog::Accepted || dialog.GetValue() == item->Get(field))
        return;
    item->Set(field, dialog.GetValue());
    item->SetQrDisagreements(item->QrDisagreements() & ~(1 << static_cast<int>(field)));
    m_list->NotifyEdited(item);
}
