#pragma once
// The translation tips shown when the translate-text mode is switched on: how to select text
// quickly. Its box that asks not to show the tips again writes the setting Common\TransMode /
// bShowPrompt at once (0 while ticked), which decides whether the tips come the next time.
#include <QDialog>

class QCheckBox;

class CTransPromptDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTransPromptDlg(QWidget* parent = nullptr);

    static bool ShowPromptSetting();

private:
    void OnDontShowToggled(bool ticked);
    QCheckBox* m_dontShow = nullptr;
};
