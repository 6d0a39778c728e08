#include "conversion/tools/SelectFolderDlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/ConversionTexts.h"
#include "services/LangService.h"

CSelectFolderDlg::CSelectFolderDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(conversion_text::kSelectFolderCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LangText(conversion_text::kSelectFolderLabel), this));
    auto* row = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_edit->setMinimumWidth(320);
    row->addWidget(m_edit);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CSelectFolderDlg::OnBrowse);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(LangText(conversion_text::kOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(LangText(conversion_text::kCancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectFolderDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_edit->setFocus();
}

void CSelectFolderDlg::SetInitialFolder(const QString& folder)
{
    if (!folder.isEmpty())
        m_edit->setText(folder);
}

void CSelectFolderDlg::OnBrowse()
{
    // Cancelling the browser empties the edit, as the browser's answer is taken as it comes.
    m_edit->setText(QFileDialog::getExistingDirectory(this, LangText(conversion_text::kSelectFolderCaption), m_edit->text()));
}

void CSelectFolderDlg::OnOK()
{
    m_chosen = m_edit->text().trimmed();
    if (!m_chosen.isEmpty() && !m_chosen.endsWith(u'/'))
        m_chosen += u'/';
    accept();
}
