#pragma once
// The page-range popup of the page-design dialogs: all pages or a custom range from a first to a
// last page, filtered to all, even or odd page numbers. It opens under the button that asked for
// it (above it when there is no room below). A click outside accepts it, Esc or a right click
// outside cancels it, and cancelling gives back what SetRange loaded. Whatever is typed, the
// range handed back keeps 1 ≤ first ≤ last ≤ page count, and the filter leaves at least one page.
#include <QDialog>
#include <QRect>

#include "pages/PageRange.h"

class QComboBox;
class QLineEdit;
class QToolButton;

class CPagerangeDlg : public QDialog {
    Q_OBJECT
public:
    enum Filter { kAllOfRange = 0, kEvenOnly = 1, kOddOnly = 2 };

    explicit CPagerangeDlg(QWidget* parent = nullptr);

    // The popup's face: a rounded panel with a grey outline inside a 6-pixel shadow band.
    static constexpr int kShadow = 6;
    static constexpr unsigned kOutline = 0xCCCCCC;  // 0x00BBGGRR

    void SetPageCount(int count);
    // Loads a stored range (zero-based, as the design object keeps it); call after SetPageCount.
    void SetRange(int start, int end, int odd, int even);
    // The chosen range as the design object keeps it.
    PageRange Result() const;

    // The button that opens the popup, in global coordinates.
    QRect m_rcAnchor;
    int m_nPageCount = 0;
    int m_bAllPages = 1;
    int m_nFilter = kAllOfRange;
    int m_nStart = 1;
    int m_nEnd = -1;

    QComboBox* RangeBox() const { return m_rangeBox; }
    QComboBox* FilterBox() const { return m_filterBox; }
    QLineEdit* StartEdit() const { return m_startEdit; }
    QLineEdit* EndEdit() const { return m_endEdit; }
    QToolButton* StepButton(bool end, bool up) const { return m_steps[end ? 1 : 0][up ? 0 : 1]; }

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool IsFilterValid() const;
    void UpdateControls();
    void EnableRangeControls(bool allPages);
    void Step(bool end, int delta);
    void OnFilterChanged(int index);
    void OnStartEdited();
    void Place();
    int EditValue(const QLineEdit* edit, int fallback) const;

    QComboBox* m_rangeBox = nullptr;
    QComboBox* m_filterBox = nullptr;
    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_endEdit = nullptr;
    QToolButton* m_steps[2][2] = {};
    int m_savedAllPages = 1, m_savedStart = 1, m_savedEnd = -1, m_savedFilter = kAllOfRange;
    bool m_updating = false;
};
