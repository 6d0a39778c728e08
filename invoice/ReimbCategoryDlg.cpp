#include "invoice/ReimbCategoryDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "invoice/InvoiceMoney.h"
#include "invoice/InvoiceText.h"
#include "services/LangService.h"

CReimbCategoryDlg::CReimbCategoryDlg(const QString& heading, bool editMode, const ReimbCategory& values, QWidget* parent)
    : QDialog(parent), m_editMode(editMode)
{
    setWindowTitle(heading);
    auto* form = new QFormLayout(this);
    m_summary = new QLineEdit(values.summary, this);
    m_department = new QLineEdit(values.department, this);
    m_subject = new QLineEdit(values.subject, this);
    m_claimed = new QLineEdit(values.claimed, this);
    m_vouchers = new QLineEdit(values.vouchers, this);
    form->addRow(LangText(invoice_text::kSummaryLabel), m_summary);
    form->addRow(LangText(invoice_text::kDepartmentLabel), m_department);
    form->addRow(LangText(invoice_text::kSubjectLabel), m_subject);
    if (editMode) {
        form->addRow(LangText(invoice_text::kClaimedLabel), m_claimed);
        form->addRow(LangText(invoice_text::kVouchersLabel), m_vouchers);
    } else {
        m_claimed->hide();
        m_vouchers->hide();
    }
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: rgb(220, 50, 50)"));
    m_error->hide();
    form->addRow(m_error);
    auto* buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(LangText(invoice_text::kSave), QDialogButtonBox::AcceptRole);
    buttons->addButton(LangText(invoice_text::kCancel), QDialogButtonBox::RejectRole);
    m_save->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CReimbCategoryDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_summary, &QLineEdit::textChanged, this, &CReimbCategoryDlg::UpdateSave);
    connect(m_department, &QLineEdit::textChanged, this, &CReimbCategoryDlg::UpdateSave);
    UpdateSave();
}

void CReimbCategoryDlg::UpdateSave()
{
    m_save->setEnabled(!m_summary->text().trimmed().isEmpty() && !m_department->text().trimmed().isEmpty());
}

QString CReimbCategoryDlg::ErrorText() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void CReimbCategoryDlg::accept()
{
    // Enter reaches here even while "保存" is disabled; the same rules hold.
    if (!m_save->isEnabled())
        return;
    if (m_taken.contains(m_summary->text().trimmed())) {
        m_error->setText(LangText(invoice_text::kNewCategoryNameTaken));
        m_error->show();
        m_summary->setFocus();
        return;
    }
    if (m_editMode) {
        qint64 cents = 0;
        const QString claimed = m_claimed->text().trimmed();
        if (!claimed.isEmpty() && !invoice_money::ParseCents(claimed, &cents)) {
            m_error->setText(LangText(invoice_text::kClaimedInvalid));
            m_error->show();
            m_claimed->setFocus();
            return;
        }
        bool number = false;
        const QString vouchers = m_vouchers->text().trimmed();
        const int count = vouchers.toInt(&number);
        if (!vouchers.isEmpty() && (!number || count < 0)) {
            m_error->setText(LangText(invoice_text::kVouchersInvalid));
            m_error->show();
            m_vouchers->setFocus();
            return;
        }
    }
    QDialog::accept();
}

ReimbCategory CReimbCategoryDlg::Values() const
{
    ReimbCategory values;
    values.summary = m_summary->text().trimmed();
    values.department = m_department->text().trimmed();
    values.subject = m_subject->text().trimmed();
    values.claimed = m_editMode ? m_claimed->text().trimmed() : QString();
    values.vouchers = m_editMode ? m_vouchers->text().trimmed() : QString();
    return values;
}
