#pragma once
// Edits one field of an invoice: one edit box, "保存" (also Enter) applies, "取消" or Escape
// leaves the field as it was.
#include <QDialog>

class QLineEdit;

class CInvoiceFieldEditDlg : public QDialog {
    Q_OBJECT
public:
    CInvoiceFieldEditDlg(const QString& value, QWidget* parent = nullptr);
    QString GetValue() const;
    QLineEdit* Edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};
