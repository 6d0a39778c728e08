#pragma once
// A child window that shows a turning busy picture ("Loading" or "Converting") while a list or
// a page waits for the network or a conversion. The picture turns by 10 degrees every 50 ms;
// every step comes through the UI thread's timer.
#include <QTimer>
#include <QWidget>

class CLoadingWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadingMode = 1;
    static constexpr int kStepMs = 50;
    static constexpr int kStepDegrees = 10;

    // mode 1 shows "Loading", any other value "Converting".
    explicit CLoadingWnd(int mode, QWidget* parent = nullptr);

    int Angle() const { return m_angle; }
    QString IconPath() const { return m_iconPath; }
    const QTimer& Timer() const { return m_timer; }
    // One animation step.
    void Advance();
    // A new busy picture shown as a square of the side, centred in area (the parent's
    // coordinates) and above the parent's other children.
    static CLoadingWnd* ShowCentred(int mode, QWidget* parent, const QRect& area, int side);
    // The skin-relative picture of a mode.
    static QString IconForMode(int mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconPath;
    int m_angle = 0;
    QTimer m_timer;
};
