#pragma once
// Sizing a frameless window by its border: watches the window's own mouse events, shows the
// sizing cursor over the border and sizes the window by a press and drag there. The window
// system is asked to size the window first; the drag is followed here only where it cannot.

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class QMouseEvent;
class QWidget;

class CFrameBorderSizing : public QObject {
public:
    // borderWidth gives the width of the border that sizes the window now (0 for none).
    CFrameBorderSizing(QWidget* window, std::function<int()> borderWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges EdgesAt(const QMouseEvent* event) const;
    bool OnPress(QMouseEvent* event);
    bool OnMove(QMouseEvent* event);

    QWidget* m_window;
    std::function<int()> m_borderWidth;
    Qt::Edges m_sizingEdges;
    QRect m_sizingStart;
    QPoint m_sizingPress;
};
