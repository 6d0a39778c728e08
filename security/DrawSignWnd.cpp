#include "security/DrawSignWnd.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kFrame(0x7D, 0x7D, 0x7D);
}

CDrawSignWnd::CDrawSignWnd(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

void CDrawSignWnd::Clear()
{
    m_picture = QImage();
    m_drawing = false;
    update();
}

void CDrawSignWnd::EnsurePicture()
{
    const QSize inner(std::max(1, width() - 2), std::max(1, height() - 2));
    if (!m_picture.isNull() && m_picture.width() >= inner.width() && m_picture.height() >= inner.height())
        return;
    QImage grown(inner.expandedTo(m_picture.size()), QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    if (!m_picture.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, m_picture);
    }
    m_picture = grown;
}

void CDrawSignWnd::StrokeTo(const QPoint& point)
{
    EnsurePicture();
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Widget points are one pixel off the picture, which starts inside the frame.
    const QPoint offset(1, 1);
    if (point == m_last)
        painter.drawPoint(point - offset);
    else
        painter.drawLine(m_last - offset, point - offset);
    m_last = point;
    update();
}

void CDrawSignWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        painter.drawImage(1, 1, m_picture);
    painter.setPen(kFrame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CDrawSignWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_drawing = true;
    m_last = event->position().toPoint();
    StrokeTo(m_last);
}

void CDrawSignWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drawing && (event->buttons() & Qt::LeftButton))
        StrokeTo(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CDrawSignWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_drawing) {
        StrokeTo(event->position().toPoint());
        m_drawing = false;
    }
    QWidget::mouseReleaseEvent(event);
}
