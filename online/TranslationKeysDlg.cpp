/*
 * Shows the stored service keys in a form of line edits and writes them back when the user
 * accepts. The constructor loads the settings and lets AddField make one row per key; accept()
 * later reads the same edits and saves them together. Cancel goes to reject() and stores nothing.
 * The translation card starts again only after an accepted dialog, so the keys have to be saved
 * before the dialog closes.
 */
#include "online/TranslationKeysDlg.h"

#include "online/TranslatorSettings.h"
#include "services/LangService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr unsigned kTitle = 67110;
constexpr unsigned kGoogleKey = 67111;
constexpr unsigned kBaiduAppId = 67112;
constexpr unsigned kBaiduSecret = 67113;
constexpr unsigned kYoudaoAppKey = 67114;
constexpr unsigned kYoudaoSecret = 67115;
constexpr unsigned kOk = 34603;
constexpr unsigned kCancel = 34604;

} // namespace

CTranslationKeysDlg::CTranslationKeysDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TranslationKeysDlg"));
    setWindowTitle(LangText(kTitle));
    // The layout installs itself on the dialog. AddField and the button row fetch it through
    // layout() and cast it, so it must exist before the first field and stay a QFormLayout.
    new QFormLayout(this);
    const TranslatorSettings keys = TranslatorSettings::Load();
    m_googleKey = AddField(kGoogleKey, "googleKeyEdit", keys.googleKey, true);
    m_baiduAppId = AddField(kBaiduAppId, "baiduAppIdEdit", keys.baiduAppId, false);
    m_baiduSecret = AddField(kBaiduSecret, "baiduSecretEdit", keys.baiduSecret, true);
    m_youdaoAppKey = AddField(kYoudaoAppKey, "youdaoAppKeyEdit", keys.youdaoAppKey, false);
    m_youdaoSecret = AddField(kYoudaoSecret, "youdaoSecretEdit", keys.youdaoSecret, true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(LangText(kOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->addButton(LangText(kCancel), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancelButton"));
    static_cast<QFormLayout*>(layout())->addRow(buttons);
    // The call is virtual: OK reaches the override below, which saves, although QDialog's method
    // is named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QLineEdit* CTranslationKeysDlg::AddField(unsigned labelId, const char* name, const QString& value, bool secret)
{
    auto* edit = new QLineEdit(value, this);
    edit->setObjectName(QString::fromLatin1(name));
    // Keys are not shown on the screen, where others may read them.
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(320);
    static_cast<QFormLayout*>(layout())->addRow(LangText(labelId), edit);
    return edit;
}

void CTranslationKeysDlg::accept()
{
    TranslatorSettings keys;
    // Blanks around a pasted key would become part of the request and its signature.
    keys.googleKey = m_googleKey->text().trimmed();
    keys.baiduAppId = m_baiduAppId->text().trimmed();
    keys.baiduSecret = m_baiduSecret->text().trimmed();
    keys.youdaoAppKey = m_youdaoAppKey->text().trimmed();
    keys.youdaoSecret = m_youdaoSecret->text().trimmed();
    TranslatorSettings::SaveKeys(keys);
    // Last, because it ends exec(), after which the card loads the settings anew.
    QDialog::accept();
}
