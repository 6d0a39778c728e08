#pragma once
// Which pages of another PDF file to insert and where: all pages or a range text with a subset,
// before or after the first page, the last page or a chosen page of the document.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CInsertFilesDlg : public QDialog {
    Q_OBJECT
public:
    enum Anchor { kFirstPage = 0, kLastPage = 1, kChosenPage = 2 };

    // insertAt: the document page to preselect (zero-based), or −1 for the first page.
    CInsertFilesDlg(int sourcePageCount, int targetPageCount, int insertAt, QWidget* parent = nullptr);

    int m_bAllPages = 1;
    QString m_strRange;
    int m_nSubset = 0;
    int m_nInsertAt = 0;  // the pages go before the page of this index, 0 … target page count

    QRadioButton* AllButton() const { return m_all; }
    QRadioButton* RangeButton() const { return m_rangeChoice; }
    QLineEdit* RangeEdit() const { return m_range; }
    QRadioButton* AnchorButton(int anchor) const { return m_anchors[anchor]; }
    QSpinBox* PageBox() const { return m_page; }
    QComboBox* PositionBox() const { return m_position; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

private:
    QWidget* BuildPagesGroup(int sourcePageCount);
    QWidget* BuildPlaceGroup(int targetPageCount);

    int m_targetPageCount;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_rangeChoice = nullptr;
    QLineEdit* m_range = nullptr;
    QComboBox* m_subset = nullptr;
    QRadioButton* m_anchors[3] = {};
    QSpinBox* m_page = nullptr;
    QComboBox* m_position = nullptr;
    QPushButton* m_ok = nullptr;
};
