#include "annotations/panes/PopupLeader.h"

#include <QPainter>
#include <QPolygon>

CPopupLeader::CPopupLeader(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
}

void CPopupLeader::SetPoints(const QPoint& apex, const QPoint& base1, const QPoint& base2)
{
    m_apex = apex;
    m_base1 = base1;
    m_base2 = base2;
    update();
}

void CPopupLeader::SetColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

void CPopupLeader::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_colour, 1));
    painter.setBrush(m_colour);
    painter.drawPolygon(QPolygon({m_apex, m_base1, m_base2}));
}
