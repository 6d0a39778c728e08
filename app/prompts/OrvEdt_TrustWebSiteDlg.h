#pragma once
// Asks before a link opens a web address: names the address and the two answers. The prompt
// decides nothing; the caller opens the address only on "是" (IDOK).
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class COrvEdt_TrustWebSiteDlg : public QDialog {
    Q_OBJECT
public:
    explicit COrvEdt_TrustWebSiteDlg(QWidget* parent = nullptr);

    // 1 (yes) or 2 (no, also the close box and Esc).
    int DoModal();

    // The message: the address and both buttons' captions put into the format, in that order.
    static QString MessageText(const QString& format, const QString& address, const QString& yesCaption,
                               const QString& noCaption);

    // The address to be opened; set before DoModal.
    QString m_address;

    QLabel* MessageLabel() const { return m_message; }
    QPushButton* YesButton() const { return m_yes; }
    QPushButton* NoButton() const { return m_no; }

private:
    void Build();

    QLabel* m_message = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
};
