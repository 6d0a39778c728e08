#include "uikit/PopupListItem.h"

#include <QPainter>

void CPopupListItem::SetBkColors(ColorRef normal, ColorRef hover, ColorRef selected)
{
    m_bkNormal = normal;
    m_bkHover = hover;
    m_bkSelected = selected;
}

void CPopupListItem::GetBkColors(ColorRef* normal, ColorRef* hover, ColorRef* selected) const
{
    if (normal)
        *normal = m_bkNormal;
    if (hover)
        *hover = m_bkHover;
    if (selected)
        *selected = m_bkSelected;
}

void CPopupListItem::SetTextColors(ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4)
{
    m_textColours[0] = c1;
    m_textColours[1] = c2;
    m_textColours[2] = c3;
    m_textColours[3] = c4;
}

void CPopupListItem::GetTextColors(ColorRef* c1, ColorRef* c2, ColorRef* c3, ColorRef* c4) const
{
    ColorRef* out[] = {c1, c2, c3, c4};
    for (int i = 0; i < 4; ++i) {
        if (out[i])
            *out[i] = m_textColours[i];
    }
}

void CPopupListItem::SetFont(const QFont* font)
{
    m_font = font ? std::optional<QFont>(*font) : std::nullopt;
}

void CPopupListItem::AddSubItem(const QString& text, int data)
{
    m_subTexts.append(text);
    m_subData.append(data);
}

QRect CPopupListItem::ChevronBox(const QRect& r)
{
    const int right = r.left() + r.width() - 12;
    const int top = r.top() + (r.height() - 12) / 2;
    return QRect(right - 12 + 2, top + 2, 12 - 4, 12 - 4);
}

void CPopupListItem::Draw(QPainter& painter, int dy) const
{
    const QRect r = m_rect.translated(0, dy);
    const ColorRef background = m_hover ? m_bkHover : (m_selected ? m_bkSelected : m_bkNormal);
    painter.fillRect(r, ColorFromColorRef(background));

    const ColorRef textColour = !m_enabled ? 0x989898 : (m_selected ? m_textColours[3] : 0);
    painter.save();
    if (m_font)
        painter.setFont(*m_font);
    painter.setPen(ColorFromColorRef(textColour));
    painter.drawText(r.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);

    if (HasSubItems()) {
        const QRect box = ChevronBox(r);
        const int boxRight = box.left() + box.width(), boxBottom = box.top() + box.height();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(128, 128, 128), 2));
        const QPointF points[] = {QPointF(box.left(), box.top()), QPointF(boxRight, box.top() + box.height() / 2.0),
                                  QPointF(box.left(), boxBottom)};
        painter.drawPolyline(points, 3);
    }
    painter.restore();
}
