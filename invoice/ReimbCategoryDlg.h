#pragma once
// The form of a reimbursement category: summary and department (both required), subject, and
// in edit mode the amount claimed and the number of vouchers, both checked before they are
// taken. "保存" and Enter apply; "取消" and Escape leave everything as it was.
#include <QDialog>

#include "invoice/Reimbursement.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CReimbCategoryDlg : public QDialog {
    Q_OBJECT
public:
    CReimbCategoryDlg(const QString& heading, bool editMode, const ReimbCategory& values, QWidget* parent = nullptr);
    ReimbCategory Values() const;
    QLineEdit* SummaryEdit() const { return m_summary; }
    QLineEdit* DepartmentEdit() const { return m_department; }
    QLineEdit* ClaimedEdit() const { return m_claimed; }
    QLineEdit* VouchersEdit() const { return m_vouchers; }
    QPushButton* SaveButton() const { return m_save; }
    QString ErrorText() const;
    // Summaries the form refuses ("类别名称已存在"): the other categories' names.
    void SetTakenNames(const QStringList& names) { m_taken = names; }

    void accept() override;

private:
    void UpdateSave();

    bool m_editMode;
    QStringList m_taken;
    QLineEdit* m_summary;
    QLineEdit* m_department;
    QLineEdit* m_subject;
    QLineEdit* m_claimed;
    QLineEdit* m_vouchers;
    QLabel* m_error;
    QPushButton* m_save;
};
