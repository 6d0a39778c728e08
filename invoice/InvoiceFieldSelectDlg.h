#pragma once
// Eleven check boxes, one per field (bit 0 the file name, bits 1 … 10 the ten fields), for the
// spreadsheet's columns or the copies' names. "确定" and Enter apply the boxes to the mask;
// "取消" and Escape leave the mask as it was.
#include <QDialog>

#include <array>

class QCheckBox;

class CInvoiceFieldSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CInvoiceFieldSelectDlg(QWidget* parent = nullptr);
    void SetMask(int mask);
    int GetMask() const { return m_mask; }
    QCheckBox* Box(int bit) const { return m_boxes[static_cast<size_t>(bit)]; }
    void accept() override;

private:
    int m_mask = 0;
    std::array<QCheckBox*, 11> m_boxes{};
};
