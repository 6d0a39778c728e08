#pragma once
// The callout of a popup note: a translucent triangle in the annotation's colour from the
// annotation to the note, a child of the page view's window that takes no mouse input.
#include <QColor>
#include <QPoint>
#include <QWidget>

class CPopupLeader : public QWidget {
    Q_OBJECT
public:
    explicit CPopupLeader(QWidget* parent);

    // The triangle in the leader's own coordinates.
    void SetPoints(const QPoint& apex, const QPoint& base1, const QPoint& base2);
    void SetColor(const QColor& colour);
    QColor Color() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_apex, m_base1, m_base2;
    QColor m_colour{255, 255, 175, 0x5A};
};
