#include "pages/SplitOutputDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "pages/PageDialogButtons.h"
#include "pages/PageOrganiseText.h"
#include "services/LangService.h"

CSplitOutputDlg::CSplitOutputDlg(QWidget* parent) : QDialog(parent), m_strLabel(LangText(PageText::kPartLabel))
{
    setWindowTitle(LangText(PageText::kOutputOptionsCaption));
    m_chooseFolder = [this](const QString& current) {
        return QFileDialog::getExistingDirectory(this, LangText(PageText::kChooseSplitFolder), current);
    };
    m_message = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    QDialogButtonBox* buttons = MakePageDialogButtons(this, &m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildFolderGroup());
    layout->addWidget(BuildLabelGroup());
    layout->addWidget(buttons);
}

QWidget* CSplitOutputDlg::BuildFolderGroup()
{
    auto* group = new QGroupBox(LangText(PageText::kTargetFolder), this);
    auto* grid = new QGridLayout(group);
    m_sameFolder = new QRadioButton(LangText(PageText::kSameFolder), group);
    m_otherFolder = new QRadioButton(LangText(PageText::kOtherFolder), group);
    m_folderEdit = new QLineEdit(group);
    m_browse = new QPushButton(LangText(PageText::kBrowse), group);
    grid->addWidget(m_sameFolder, 0, 0, 1, 2);
    grid->addWidget(m_otherFolder, 1, 0, 1, 2);
    grid->addWidget(m_folderEdit, 2, 0);
    grid->addWidget(m_browse, 2, 1);
    connect(m_otherFolder, &QRadioButton::toggled, this, [this](bool other) {
        m_folderEdit->setEnabled(other);
        m_browse->setEnabled(other);
    });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString chosen = m_chooseFolder(m_folderEdit->text());
        if (!chosen.isEmpty())
            m_folderEdit->setText(chosen);
    });
    return group;
}

QWidget* CSplitOutputDlg::BuildLabelGroup()
{
    auto* group = new QGroupBox(LangText(PageText::kFileLabels), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(LangText(PageText::kFileNames), group), 0, 0, 1, 2);
    const unsigned namingTexts[] = {PageText::kNameByBookmarks, PageText::kLabelBefore, PageText::kLabelAfter};
    for (int i = 0; i < 3; ++i) {
        m_naming[i] = new QRadioButton(LangText(namingTexts[i]), group);
        grid->addWidget(m_naming[i], 1 + i, 0, 1, 2);
    }
    m_useLabel = new QCheckBox(LangText(PageText::kUseLabel), group);
    m_labelEdit = new QLineEdit(group);
    m_useSeparator = new QCheckBox(LangText(PageText::kUseSeparator), group);
    m_separatorEdit = new QLineEdit(group);
    m_noOverwrite = new QCheckBox(LangText(PageText::kDoNotOverwrite), group);
    grid->addWidget(m_useLabel, 4, 0);
    grid->addWidget(m_labelEdit, 4, 1);
    grid->addWidget(m_useSeparator, 5, 0);
    grid->addWidget(m_separatorEdit, 5, 1);
    grid->addWidget(m_noOverwrite, 6, 0, 1, 2);
    connect(m_useLabel, &QCheckBox::toggled, m_labelEdit, &QLineEdit::setEnabled);
    connect(m_useSeparator, &QCheckBox::toggled, m_separatorEdit, &QLineEdit::setEnabled);
    return group;
}

void CSplitOutputDlg::ShowStoredChoices()
{
    (m_bSameFolder ? m_sameFolder : m_otherFolder)->setChecked(true);
    m_folderEdit->setText(m_strFolder);
    m_folderEdit->setEnabled(!m_bSameFolder);
    m_browse->setEnabled(!m_bSameFolder);
    // Split by bookmarks: the bookmarks name the parts. Otherwise the label goes before or after.
    const bool byBookmarks = m_nSplitMode == 2;
    m_naming[kBookmarkNames]->setEnabled(byBookmarks);
    const int naming = byBookmarks ? kBookmarkNames : (m_nNaming == kLabelAfter ? kLabelAfter : kLabelBefore);
    m_naming[naming]->setChecked(true);
    m_useLabel->setChecked(m_bUseLabel);
    m_labelEdit->setText(m_strLabel);
    m_labelEdit->setEnabled(m_bUseLabel);
    m_useSeparator->setChecked(m_bUseSeparator);
    m_separatorEdit->setText(m_strSeparator);
    m_separatorEdit->setEnabled(m_bUseSeparator);
    m_noOverwrite->setChecked(!m_bOverwrite);
}

bool CSplitOutputDlg::Run()
{
    ShowStoredChoices();
    return exec() == QDialog::Accepted;
}

void CSplitOutputDlg::accept()
{
    const bool same = m_sameFolder->isChecked();
    if (!same && m_folderEdit->text().trimmed().isEmpty()) {
        m_message(LangText(PageText::kChooseFolder));
        return;
    }
    m_bSameFolder = same ? 1 : 0;
    if (!same)
        m_strFolder = m_folderEdit->text().trimmed();
    for (int i = 0; i < 3; ++i)
        if (m_naming[i]->isChecked())
            m_nNaming = i;
    m_bUseLabel = m_useLabel->isChecked() ? 1 : 0;
    if (m_bUseLabel)
        m_strLabel = m_labelEdit->text();
    m_bUseSeparator = m_useSeparator->isChecked() ? 1 : 0;
    if (m_bUseSeparator)
        m_strSeparator = m_separatorEdit->text();
    m_bOverwrite = m_noOverwrite->isChecked() ? 0 : 1;
    QDialog::accept();
}
