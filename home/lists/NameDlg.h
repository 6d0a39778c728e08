#pragma once
// A small dialog that asks for one name: the rename of a file and the name of a new category.
// OK is enabled while the text is not empty and differs from the initial text; a check given by
// the caller may refuse the text with a message, keeping the dialog open.
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QLabel;

class CNameDlg : public QDialog {
    Q_OBJECT
public:
    CNameDlg(const QString& title, const QString& label, const QString& initial, QWidget* parent);
    QString Name() const;
    // Returns the message to show for a refused text, or "" to accept it.
    void SetCheck(std::function<QString(const QString&)> check) { m_check = std::move(check); }
    void SetOkText(const QString& text);

private:
    void Accept();

    QString m_initial;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_message = nullptr;
    std::function<QString(const QString&)> m_check;
};
