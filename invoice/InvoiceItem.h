#pragma once
// One recognised invoice: the path of its file and its ten fields as text. Items are shared
// (std::shared_ptr) between the list, the reimbursement groups, the details dialog and the
// export, so removing one from the list never leaves another holder with a dangling item.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

enum class InvoiceField {
    IssueDate,
    Code,
    Number,
    BuyerName,
    BuyerTaxId,
    SellerName,
    SellerTaxId,
    ServiceType,
    Amount,  // without tax
    Total,   // with tax
};
inline constexpr int kInvoiceFieldCount = 10;

class CInvoiceItem {
public:
    explicit CInvoiceItem(QString path) : m_path(std::move(path)) {}
    const QString& GetPath() const { return m_path; }
    QString Get(InvoiceField field) const { return m_fields[static_cast<size_t>(field)]; }
    void Set(InvoiceField field, const QString& value) { m_fields[static_cast<size_t>(field)] = value; }
    QString GetInvoiceNumber() const { return Get(InvoiceField::Number); }
    QString GetBuyerName() const { return Get(InvoiceField::BuyerName); }
    QString GetServiceType() const { return Get(InvoiceField::ServiceType); }
    QString GetTotal() const { return Get(InvoiceField::Total); }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked) { m_checked = checked; }
    // What tells two invoices apart: code and number together; empty (never a duplicate) when
    // the number is not known.
    QString DuplicateKey() const;
    // The file's size and change time when it was read, so a check can tell it changed since.
    void SetFileStamp(qint64 size, const QDateTime& modified)
    {
        m_fileSize = size;
        m_fileModified = modified;
    }
    qint64 FileSize() const { return m_fileSize; }
    const QDateTime& FileModified() const { return m_fileModified; }
    // The fields (bit 1 << InvoiceField) whose QR code value differed from the page's when the
    // file was read; an edit of such a field settles it.
    int QrDisagreements() const { return m_qrDisagreements; }
    void SetQrDisagreements(int fields) { m_qrDisagreements = fields; }
    // What the last check found wrong with the invoice, one line each; empty when nothing.
    const QStringList& Problems() const { return m_problems; }
    void SetProblems(const QStringList& problems) { m_problems = problems; }
    // Whether the user changed a field after the file was read.
    bool IsEdited() const { return m_edited; }
    void SetEdited() { m_edited = true; }

private:
    QString m_path;
    std::array<QString, kInvoiceFieldCount> m_fields;
    bool m_checked = false;
    bool m_edited = false;
    qint64 m_fileSize = -1;
    QDateTime m_fileModified;
    QStringList m_problems;
    int m_qrDisagreements = 0;
};

using InvoicePtr = std::shared_ptr<CInvoiceItem>;

// The field's name in the chosen language ("开票日期" …).
QString InvoiceFieldName(InvoiceField field);
