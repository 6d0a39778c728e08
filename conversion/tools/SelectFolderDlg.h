#pragma once
// "选择文件夹": asks for the folder an export goes to, typed or picked in the folder browser.
#include <QDialog>
#include <QString>

class QLineEdit;

class CSelectFolderDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelectFolderDlg(QWidget* parent = nullptr);

    // Shown in the edit when the dialog opens.
    void SetInitialFolder(const QString& folder);
    // The typed folder with a "/" at its end; "" when the edit was empty.
    QString ChosenFolder() const { return m_chosen; }

    QLineEdit* FolderEdit() const { return m_edit; }

private:
    void OnBrowse();
    void OnOK();

    QLineEdit* m_edit = nullptr;
    QString m_chosen;
};
