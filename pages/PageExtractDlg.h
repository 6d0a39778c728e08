#pragma once
// Which pages to extract into a new document: a range text ("1,3,5,7-10") and a subset. OK
// refuses an empty range; the caller reads the range and keeps the pages inside the document.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class CExtractPageRangeDlg : public QDialog {
    Q_OBJECT
public:
    // The range box starts with initialRange, or the current page ("3,") when that is empty.
    CExtractPageRangeDlg(int pageCount, int currentPage, const QString& initialRange, QWidget* parent = nullptr);

    QString m_strRange;
    int m_nSubset = 0;  // 0 all, 1 odd page numbers, 2 even page numbers

    QLineEdit* RangeEdit() const { return m_range; }
    QComboBox* SubsetBox() const { return m_subset; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

private:
    QLineEdit* m_range;
    QComboBox* m_subset;
    QPushButton* m_ok = nullptr;
};
