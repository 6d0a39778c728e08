#pragma once
// A small black tip with white text that shows itself at a point for a given time and hides
// again (for example "已复制" after a field was copied).
#include <QBasicTimer>
#include <QFont>
#include <QWidget>

class CTipWnd : public QWidget {
    Q_OBJECT
public:
    // Made hidden, sized to the text plus 8 pixels.
    explicit CTipWnd(const QString& text, QWidget* parent = nullptr);

    // Shows the tip at (x, y) of the parent's client area for milliseconds. Anchor 0: the
    // point is the tip's left middle; 1: top centre; 2: right middle; 3: bottom centre;
    // anything else: top-left corner.
    void ShowAt(int x, int y, int anchor, int milliseconds);

    static QPoint TopLeftFor(int x, int y, int anchor, const QSize& size);
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QBasicTimer m_hideTimer;
};
