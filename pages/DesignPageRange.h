#pragma once
// The pages a page-design element goes on, and the popup in which the user chooses them.
#include <QDialog>
#include <QList>

class QComboBox;
class QSpinBox;

// A page-design element's page range: zero-based first and last (-1, -1 all pages) and parity.
struct DesignRange {
    int first = -1, last = -1, odd = 1, even = 1;
};

// The zero-based pages of the range in a document of pageCount pages, in ascending order: one
// parity only walks in steps of two; no parity at all counts as every page.
QList<int> PagesOfRange(const DesignRange& range, int pageCount);

// The page range popup: all pages or a custom range, and a parity filter. Accepting sets
// Result(); cancelling leaves what was given.
class CDesignRangeDlg : public QDialog {
    Q_OBJECT
public:
    CDesignRangeDlg(QWidget* parent, int pageCount, const DesignRange& range);
    DesignRange Result() const { return m_result; }
    // Whether the parity leaves at least one page of the chosen range.
    static bool FilterLeavesPages(bool allPages, int first1, int last1, int filter, int pageCount);

    QComboBox* RangeBox() const { return m_rangeBox; }
    QComboBox* FilterBox() const { return m_filterBox; }
    QSpinBox* FirstBox() const { return m_first; }
    QSpinBox* LastBox() const { return m_last; }

protected:
    void accept() override;

private:
    void EnableRange();

    int m_pageCount;
    DesignRange m_result;
    QComboBox* m_rangeBox;
    QComboBox* m_filterBox;
    QSpinBox* m_first;
    QSpinBox* m_last;
};
