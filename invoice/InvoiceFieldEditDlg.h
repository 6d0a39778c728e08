#pragma once
// Edits one field of an invoice: one edit box, "保存" (also Enter) applies, "取消" or Escape
// leaves the field as it was.
#include <QDialog>

#include <functional>

class QLineEdit;

class CInvoiceFieldEditDlg : public QDialog {
    Q_OBJECT
public:
    CInvoiceFieldEditDlg(const QString& value, QWidget* parent = nullptr);
    QString GetValue() const;
    QLineEdit* Edit() const { return m_edit; }
    // What is wrong with a value, or an empty text when it may be saved; a value found wrong is
    // said in a message and the dialog stays open with it.
    void SetCheck(std::function<QString(const QString&)> check) { m_check = std::move(check); }
    void accept() override;

private:
    QLineEdit* m_edit;
    std::function<QString(const QString&)> m_check;
};
