#pragma once
// The progress window of long operations: a small borderless black window with rounded corners
// at the bottom-right corner of its owner, with one line of white text, a progress bar with the
// percentage on it and a Cancel button.
//
// Callers keep the work in their own loop and follow one protocol: construct with the
// operation's text, SetText, SetRange, BeginModal, then for each step SetPos, PumpMessages and
// stop when IsCancelled. While the window is modal, input reaches no other window of the
// program (it is application-modal), so pumping keeps it painted and Cancel live without
// letting the user start a second command; once cancelled, the pump handles no more events.
#include <QPointer>
#include <QWidget>
#include <memory>

class CGradientProgressBar;
class CProgressText;
class CUiButton;

class CProgressPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCancelCommand = 10;
    static constexpr int kTextWidth = 320;

    // owner: the window the popup sits on (none: the main window). The popup is created and
    // shown at once.
    CProgressPopup(QWidget* owner, const QString& title, bool smooth = false, bool anchorIsOwner = true,
                   bool showCancel = true);
    ~CProgressPopup() override;

    // The text line; texts beyond 511 characters are cut.
    void SetText(const QString& text);
    // Sets the bar's range and step; returns the previous step.
    int SetRange(int lower, int upper, int step);
    // Makes the popup modal: no other window of the program takes input until it is destroyed.
    bool BeginModal(const QString& title = QStringLiteral("Progress"), bool smooth = false);
    // Shows the popup, keeps the position and, when the whole percentage changed, moves the bar
    // and shows the percentage in the window title. Returns 0.
    int SetPos(int position);
    // Handles the waiting events once, without blocking; with cancelOnEscape an Escape key
    // cancels. Nothing is handled once the user has cancelled.
    void PumpMessages(bool cancelOnEscape);
    bool IsCancelled() const { return m_cancelled; }
    int GetPos() const;
    void Hide();

    QString Text() const;
    CGradientProgressBar* Bar() const { return m_bar; }
    CUiButton* CancelElement() const { return m_cancelElement.get(); }

    // (p − lower) × 100 / (upper − lower), rounded half up; 0 for an empty range.
    static int Percent(int lower, int upper, int position);

    struct Layout {
        QRect text;
        QRect element;
        QRect bar;
        QSize client;
    };
    // lineHeight: one line of the popup's font; cancelExtent: the extent of the cancel text with
    // two spaces; element: the Cancel element's own measure.
    static Layout ComputeLayout(int lineHeight, const QSize& cancelExtent, const QSize& element);

Q_SIGNALS:
    // The user cancelled (Cancel button or Escape); the owner was brought to the front first.
    void userCancelled();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void CreateParts(bool smooth);
    void ApplyLayout();
    void PlaceAtAnchor();
    void KeepAboveOwner();
    void ShowPopup();
    void Cancel();
    QWidget* Anchor() const;

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_savedFocus;
    QString m_title;
    bool m_anchorIsOwner;
    bool m_showCancel;
    bool m_cancelled = false;
    bool m_modal = false;
    bool m_escapeCancels = false;
    int m_position = 0;
    // -1 so that the first position always shows its percentage.
    int m_lastPercent = -1;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    CProgressText* m_text = nullptr;
    CGradientProgressBar* m_bar = nullptr;
    std::unique_ptr<CUiButton> m_cancelElement;
};
