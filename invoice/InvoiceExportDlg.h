#pragma once
// Exports the invoices it is given: as a spreadsheet (columns chosen in the field dialog),
// as copies named after chosen fields, or as one merged PDF; copies and merges can be split
// by expense category ("分类导出"). The folder or file is chosen here; the result, with every
// failure, is reported.
#include <QDialog>

#include <functional>

#include "invoice/InvoiceExporter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CInvoiceExportDlg : public QDialog {
    Q_OBJECT
public:
    enum Format { Sheet = 0, Copies = 1, Merged = 2 };
    CInvoiceExportDlg(std::vector<InvoicePtr> invoices, QWidget* parent = nullptr);

    // Where the export goes; by default a folder or save dialog asks. Tests give their own.
    static void SetPathChooser(std::function<QString(Format, const QString& suggested)> chooser);

    QComboBox* FormatBox() const { return m_format; }
    QCheckBox* ByCategoryBox() const { return m_byCategory; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* FieldsButton() const { return m_fields; }
    int ColumnMask() const { return m_columns; }
    int NamingMask() const { return m_naming; }
    const ExportReport& Report() const { return m_report; }

    void accept() override;

private:
    void ChooseFields();
    void UpdateControls();
    QString Summary() const;
    // Says what the export wrote to folder, or what failed.
    void ShowReport(const QString& folder);

    std::vector<InvoicePtr> m_invoices;
    QComboBox* m_format;
    QPushButton* m_fields;
    QCheckBox* m_byCategory;
    QLineEdit* m_name;
    int m_columns = kExportAllColumns;
    int m_naming = kExportDefaultNaming;
    ExportReport m_report;
};
