#pragma once
// Where the user types the keys that the translation services issued: the settings menu's
// "Translation service keys" and the translation card's link open it. The secret keys go to the
// keyring when one runs (TranslatorSettings::SaveKeys).
#include <QDialog>

class QLineEdit;

class CTranslationKeysDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTranslationKeysDlg(QWidget* parent = nullptr);

    void accept() override;

private:
    QLineEdit* AddField(unsigned labelId, const char* name, const QString& value, bool secret);

    QLineEdit* m_googleKey = nullptr;
    QLineEdit* m_baiduAppId = nullptr;
    QLineEdit* m_baiduSecret = nullptr;
    QLineEdit* m_youdaoAppKey = nullptr;
    QLineEdit* m_youdaoSecret = nullptr;
};
