#pragma once
// How many blank pages to insert: 1 to kMaxBlankPages.
#include <QDialog>

class QPushButton;
class QSpinBox;

class CInsertBlankPagesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxBlankPages = 1000;

    explicit CInsertBlankPagesDlg(QWidget* parent = nullptr);

    int m_nPageCount = 1;

    QSpinBox* CountBox() const { return m_count; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

private:
    QSpinBox* m_count;
    QPushButton* m_ok = nullptr;
};
