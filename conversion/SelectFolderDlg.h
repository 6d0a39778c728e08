#pragma once
// Asks for a target folder before an export: typed, or chosen in the folder browser. The chosen
// folder ends with "/" unless it is empty (the caller decides what an empty choice means).
#include <QDialog>

class QLineEdit;
class QPushButton;

class CSelectFolderDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelectFolderDlg(QWidget* parent = nullptr);

    void SetInitialFolder(const QString& folder);
    QString ChosenFolder() const { return m_chosen; }
    QLineEdit* FolderEdit() const { return m_edit; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }

    void accept() override;

private:
    void OnBrowse();

    QLineEdit* m_edit = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_chosen;
};
