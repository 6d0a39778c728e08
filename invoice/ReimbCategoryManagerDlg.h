#pragma once
// "管理类别": the claim's expense categories in their order. "添加" makes a new category and
// "重命名" edits the chosen one, both through the category form with its rules (and a name no
// other category has); "删除" deletes it, its invoices going to the first category, which
// itself can be renamed but not deleted. "完成" closes.
#include <QDialog>

#include "invoice/Reimbursement.h"

class QListWidget;
class QPushButton;

class CReimbCategoryManagerDlg : public QDialog {
    Q_OBJECT
public:
    CReimbCategoryManagerDlg(CReimbursement* claim, QWidget* parent = nullptr);
    QListWidget* Categories() const { return m_rows; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RenameButton() const { return m_rename; }
    QPushButton* DeleteButton() const { return m_delete; }

private:
    void Refill();
    void UpdateButtons();
    // Runs the category form for category (-1: a new one).
    void RunForm(int category);
    QStringList NamesExcept(int category) const;

    CReimbursement* m_claim;
    QListWidget* m_rows;
    QPushButton* m_add;
    QPushButton* m_rename;
    QPushButton* m_delete;
};
