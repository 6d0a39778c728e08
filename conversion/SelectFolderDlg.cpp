#include "conversion/SelectFolderDlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/BatchTexts.h"
#include "services/LangService.h"

namespace {

constexpr unsigned kCaption = 62075;  // "选择文件夹"
constexpr unsigned kPrompt = 34029;  // "请选择目标文件夹。"

}  // namespace

CSelectFolderDlg::CSelectFolderDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(kCaption));
    m_edit = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addWidget(m_browse);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(LangText(kBatchTextOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(LangText(kBatchTextCancel), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LangText(kPrompt), this));
    layout->addLayout(row);
    layout->addWidget(buttons);
    connect(m_browse, &QPushButton::clicked, this, &CSelectFolderDlg::OnBrowse);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(460, 120);
}

void CSelectFolderDlg::SetInitialFolder(const QString& folder)
{
    m_edit->setText(folder);
}

void CSelectFolderDlg::OnBrowse()
{
    QFileDialog browser(this, LangText(kBatchTextProduct), m_edit->text());
    browser.setOption(QFileDialog::DontUseNativeDialog);
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly);
    // Cancelling the browser keeps the folder that was typed.
    if (browser.exec() == QDialog::Accepted && !browser.selectedFiles().isEmpty())
        m_edit->setText(browser.selectedFiles().first());
}

void CSelectFolderDlg::accept()
{
    m_chosen = m_edit->text().trimmed();
    if (!m_chosen.isEmpty() && !m_chosen.endsWith(QLatin1Char('/')))
        m_chosen += QLatin1Char('/');
    QDialog::accept();
}
