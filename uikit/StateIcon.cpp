/*
 * Paints one of four pictures, picked by the state number, centred on a filled rectangle. The
 * owner supplies pictures, colour, rectangle and state; the setters here request no repaint, so
 * the owner has to do that after a change.
 */
#include "uikit/StateIcon.h"

#include <QPainter>

void CStateIcon::Draw(QPainter& painter) const
{
    // A number outside the four states draws the Normal picture, while GetState still returns that
    // number.
    const int slot = (m_state >= Hover && m_state <= Checked) ? m_state : Normal;
    const QImage& picture = m_pictures[size_t(slot)];
    if (picture.isNull())
        return;
    painter.fillRect(m_rect, ColorFromColorRef(m_background));
    const QPoint at(m_rect.left() + (m_rect.width() - picture.width()) / 2,
                    m_rect.top() + (m_rect.height() - picture.height()) / 2);
    painter.drawImage(at, picture);
}

void CStateIcon::SetState(int state)
{
    if (state != m_state)
        m_state = state;
}

CStateIcon* CStateIcon::SetBkColor(ColorRef colour)
{
    m_background = colour;
    return this;
}

CStateIcon* CStateIcon::SetBitmaps(const QImage& normal, const QImage& hover, const QImage& pressed,
                                   const QImage& checked)
{
    m_pictures = {normal, hover, pressed, checked};
    return this;
}
