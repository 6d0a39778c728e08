#pragma once
// "发票抬头管理": the buyer titles the filter offers, those of the listed invoices and those
// added here (for the session). "添加" adds the typed title, "删除" removes an added one (a
// buyer's title stays while its invoices are listed), and a title activated (double-click or
// Enter) becomes the list's filter, a buyer named "全部" too. "完成" closes.
#include <QDialog>

#include "invoice/InvoiceList.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class CTitleManagerDlg : public QDialog {
    Q_OBJECT
public:
    CTitleManagerDlg(CInvoiceList* list, QWidget* parent = nullptr);
    QListWidget* Titles() const { return m_titles; }
    QLineEdit* NewTitleEdit() const { return m_edit; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    // The title chosen as the filter; empty when none was.
    const QString& ChosenTitle() const { return m_chosen; }

private:
    void Refill();
    void UpdateButtons();
    void AddTyped();

    CInvoiceList* m_list;
    QListWidget* m_titles;
    QLineEdit* m_edit;
    QPushButton* m_add;
    QPushButton* m_delete;
    QString m_chosen;
};
