#include "online/TransPromptDlg.h"

#include "services/AppSettings.h"
#include "services/LangService.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Common\\TransMode");
const QString kShowPrompt = QStringLiteral("bShowPrompt");

} // namespace

CTransPromptDlg::CTransPromptDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LangText(65050));
    auto* layout = new QVBoxLayout(this);
    for (unsigned id = 65051; id <= 65055; ++id) {
        auto* line = new QLabel(LangText(id), this);
        line->setWordWrap(true);
        layout->addWidget(line);
    }
    m_dontShow = new QCheckBox(LangText(65056), this);
    m_dontShow->setObjectName(QStringLiteral("dontShowAgain"));
    m_dontShow->setChecked(!ShowPromptSetting());
    layout->addWidget(m_dontShow);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(LangText(65057), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("gotItButton"));
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_dontShow, &QCheckBox::toggled, this, &CTransPromptDlg::OnDontShowToggled);
}

bool CTransPromptDlg::ShowPromptSetting()
{
    return CAppSettings().GetInt(kSection, kShowPrompt, 1) != 0;
}

void CTransPromptDlg::OnDontShowToggled(bool ticked)
{
    CAppSettings().WriteInt(kSection, kShowPrompt, ticked ? 0 : 1);
}
