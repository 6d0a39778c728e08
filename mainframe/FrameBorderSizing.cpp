#include "mainframe/FrameBorderSizing.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "uikit/WindowEdges.h"

namespace {
constexpr int kCornerGrab = 16;
}  // namespace

CFrameBorderSizing::CFrameBorderSizing(QWidget* window, std::function<int()> borderWidth)
    : QObject(window), m_window(window), m_borderWidth(std::move(borderWidth))
{
    window->installEventFilter(this);
}

bool CFrameBorderSizing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: return OnPress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: return OnMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease: m_sizingEdges = {}; return false;
    default: return false;
    }
}

Qt::Edges CFrameBorderSizing::EdgesAt(const QMouseEvent* event) const
{
    const int border = m_borderWidth();
    return border ? BorderEdgesAt(event->position().toPoint(), m_window->size(), border, kCornerGrab) : Qt::Edges();
}

bool CFrameBorderSizing::OnPress(QMouseEvent* event)
{
    const Qt::Edges edges = EdgesAt(event);
    if (event->button() != Qt::LeftButton || !edges)
        return false;
    QWindow* handle = m_window->windowHandle();
    if (handle && handle->startSystemResize(edges))
        return true;
    m_sizingEdges = edges;
    m_sizingStart = m_window->geometry();
    m_sizingPress = event->globalPosition().toPoint();
    return true;
}

bool CFrameBorderSizing::OnMove(QMouseEvent* event)
{
    if (m_sizingEdges) {
        const QPoint delta = event->globalPosition().toPoint() - m_sizingPress;
        m_window->setGeometry(
            ResizedGeometry(m_sizingStart, m_sizingEdges, delta, m_window->minimumSize(), m_window->maximumSize()));
        return true;
    }
    if (const Qt::Edges edges = EdgesAt(event))
        m_window->setCursor(CursorForEdges(edges));
    else
        m_window->unsetCursor();
    return false;
}
