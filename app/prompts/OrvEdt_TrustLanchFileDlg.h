#pragma once
// Asks before a link opens a file: names the file and warns that it may hold programs, macros or
// viruses. The prompt decides nothing; the caller opens the file only on "打开" (IDOK).
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class COrvEdt_TrustLanchFileDlg : public QDialog {
    Q_OBJECT
public:
    explicit COrvEdt_TrustLanchFileDlg(QWidget* parent = nullptr);

    // 1 (open) or 2 (do not open, also the close box and Esc).
    int DoModal();

    // The warning for a path: its file name (what follows the last folder separator, the whole
    // path when it has none) and the open button's caption put into the format.
    static QString MessageText(const QString& format, const QString& path, const QString& openCaption);

    // The file to be opened; set before DoModal.
    QString m_path;

    QLabel* MessageLabel() const { return m_message; }
    QLabel* PathLabel() const { return m_pathLabel; }

private:
    void Build();

    QLabel* m_message = nullptr;
    QLabel* m_pathLabel = nullptr;
    QPushButton* m_open = nullptr;
};
