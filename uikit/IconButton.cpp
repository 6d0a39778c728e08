#include "uikit/IconButton.h"

#include <QFontMetrics>

#include <algorithm>
#include <QPainter>

CIconButton::CIconButton(QWidget* parent) : CImageButton(parent)
{
}

void CIconButton::SetIcon(const QString& path, int cx, int cy)
{
    LoadButtonStateIcons(path, QSize(cx, cy), m_pictures);
    update();
}

QSize CIconButton::sizeHint() const
{
    const QFontMetrics metrics(ParentFont());
    const QSize picture = m_pictures[NormalPicture].size();
    return QSize(std::max(picture.width(), metrics.horizontalAdvance(text())) + 16,
                 picture.height() + 4 + metrics.height() + 12);
}

void CIconButton::SetCheckedBkColor(ColorRef colour)
{
    m_checkedBackground = colour;
    update();
}

CIconButton::PictureSlot CIconButton::ChoosePictureSlot(bool enabled, bool hovered, bool pressedLook)
{
    if (!enabled)
        return DisabledPicture;
    if (hovered)
        return HotPicture;
    if (pressedLook)
        return PressedPicture;
    return NormalPicture;
}

void CIconButton::DrawItem(QPainter& painter, const QRect& r)
{
    painter.fillRect(r, Background());
    QImage picture = m_pictures[ChoosePictureSlot(isEnabled(), m_hover, isDown() || isDefault())];
    if (picture.isNull())
        picture = m_pictures[NormalPicture];

    if (GetCheck() == 1)
        painter.fillRect(r.adjusted(4, 4, -4, -4), ColorFromColorRef(m_checkedBackground));
    else
        painter.fillRect(r, Background());

    const QFont font = ParentFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    if (!picture.isNull()) {
        const int textHeight = QFontMetrics(font).height();
        const int total = picture.height() + 4 + textHeight;
        const int top = r.top() + (r.height() - total) / 2;
        painter.drawImage(QPoint(r.left() + (r.width() - picture.width()) / 2, top), picture);
        const QRect textRect(QPoint(r.left(), top + picture.height() + 4), r.bottomRight());
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
    } else {
        painter.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

void CIconButton::OnReleased()
{
    // The press is kept, as for the icon-and-text toggle buttons.
    if (!m_pressed)
        return;
    SetCheck(1);
    for (const QPointer<CRadioButton>& peer : Peers()) {
        if (peer)
            peer->SetCheck(0);
    }
}
