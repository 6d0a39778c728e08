#pragma once
// The small floating bar under a page preview: first page, previous page, the current page
// number, next page, last page. The owner (a preview dialog) tells it the page count and the page
// shown and is told after every step, then reads the current page and renders its preview.
#include <QFont>
#include <QPointer>
#include <QWidget>

class CIconTextButton;
class QLineEdit;

class CPageNavPane : public QWidget {
    Q_OBJECT
public:
    // The command id a page step sends to the target window (as a CUiCommandEvent).
    static constexpr int kPageStepCommand = 0x8600;

    enum class PageStep { First, Previous, Next, Last };
    // The outcome of a step: the new current page and whether the first/previous and the
    // next/last buttons are enabled.
    struct StepResult {
        int current = 0;
        bool firstAndPreviousEnabled = true;
        bool nextAndLastEnabled = true;
    };
    static StepResult Step(PageStep step, int pageCount, int current);

    explicit CPageNavPane(QWidget* parent = nullptr);

    // Stores the target window (told of every step; may be null), the page count and the
    // current page (0-based), and shows the page.
    void Init(QWidget* target, int pageCount, int currentPage);
    // Shows index when it is a page of the document; otherwise nothing happens.
    void SetCurPage(int index);
    int GetCurPage() const { return m_currentPage; }

    // The four buttons and the page box, for owners that arrange focus and for tests.
    CIconTextButton* FirstButton() const { return m_first; }
    CIconTextButton* PreviousButton() const { return m_previous; }
    CIconTextButton* NextButton() const { return m_next; }
    CIconTextButton* LastButton() const { return m_last; }
    QLineEdit* PageEdit() const { return m_edit; }

    // The layout's measures, from the bar's design grid (137 × 26 units, 1.5 pixels a unit).
    static QRect UnitsToPixels(const QRect& units);

Q_SIGNALS:
    // After every page step; GetCurPage gives the page to show.
    void pageStepped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CIconTextButton* MakeButton(const QRect& units, const char* iconPath);
    void ApplyStep(PageStep step);
    void ShowPage(int index);

    CIconTextButton* m_first = nullptr;
    CIconTextButton* m_previous = nullptr;
    CIconTextButton* m_next = nullptr;
    CIconTextButton* m_last = nullptr;
    QLineEdit* m_edit = nullptr;
    QFont m_font;
    QPointer<QWidget> m_target;
    int m_pageCount = 0;
    int m_currentPage = 0;
};
