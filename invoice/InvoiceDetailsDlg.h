#pragma once
// The ten fields of one invoice, each with "复制" (to the clipboard) and "修改" (the field edit
// dialog). Modeless; it shows another invoice on SetInvoice and hides when its invoice leaves
// the list.
#include <QDialog>

#include <array>

#include "invoice/InvoiceList.h"

class CTipWnd;
class QLabel;
class QPushButton;

class CInvoiceDetailsDlg : public QDialog {
    Q_OBJECT
public:
    CInvoiceDetailsDlg(CInvoiceList* list, QWidget* parent = nullptr);
    void SetInvoice(const InvoicePtr& item);
    const InvoicePtr& Invoice() const { return m_item; }
    QPushButton* CopyButton(InvoiceField field) const { return m_copy[static_cast<size_t>(field)]; }
    QPushButton* EditButton(InvoiceField field) const { return m_edit[static_cast<size_t>(field)]; }
    QString ShownValue(InvoiceField field) const;
    // The "copied" tip, made at the first copy.
    CTipWnd* CopiedTip() const { return m_copiedTip; }

private:
    void Refresh();
    void EditField(InvoiceField field);
    void ShowCopiedTipUnder(const QWidget* link);

    CInvoiceList* m_list;
    InvoicePtr m_item;
    std::array<QLabel*, kInvoiceFieldCount> m_values{};
    std::array<QPushButton*, kInvoiceFieldCount> m_copy{};
    std::array<QPushButton*, kInvoiceFieldCount> m_edit{};
    CTipWnd* m_copiedTip = nullptr;
};
