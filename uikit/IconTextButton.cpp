#include "uikit/IconTextButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "uikit/DrawingHelpers.h"
#include "uikit/GdiShapes.h"

CIconTextButton::CIconTextButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setAttribute(Qt::WA_Hover, false);
}

void CIconTextButton::SetIcon(const QString& path)
{
    LoadButtonStateIcons(path, m_iconSize, m_icons);
    update();
}

void CIconTextButton::SetIconSize(int cx, int cy)
{
    m_iconSize = QSize(cx, cy);
}

void CIconTextButton::SetBkColors(ColorRef normal, ColorRef hot, ColorRef checked)
{
    m_bkColors[0] = normal;
    m_bkColors[1] = hot;
    m_bkColors[2] = checked;
    update();
}

void CIconTextButton::SetBorderColors(ColorRef normal, ColorRef hot, ColorRef checked)
{
    m_borderColors[0] = normal;
    m_borderColors[1] = hot;
    m_borderColors[2] = checked;
    m_borderOn = true;
    update();
}

void CIconTextButton::SetBorderWidth(int width, int value)
{
    m_borderWidth = width;
    m_borderValue = value;
    update();
}

void CIconTextButton::SetTextColors(ColorRef normal, ColorRef hot)
{
    m_textColors[0] = normal;
    m_textColors[1] = hot;
    update();
}

void CIconTextButton::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    update();
}

void CIconTextButton::AddGroupPeer(CIconTextButton* peer)
{
    if (!peer || peer == this || m_peers.contains(peer))
        return;
    m_peers.append(peer);
}

void CIconTextButton::SetIconLeft(bool iconLeft)
{
    m_iconLeft = iconLeft;
    update();
}

void CIconTextButton::SetFont(const QFont* font)
{
    m_font = font ? std::optional<QFont>(*font) : std::nullopt;
    update();
}

void CIconTextButton::SetGroundColor(ColorRef ground)
{
    m_ground = ground;
    update();
}

void CIconTextButton::SetToggle(bool toggle)
{
    m_toggle = toggle;
}

QPoint CIconTextButton::IconPosition(const QRect& r, const QSize& icon, bool iconLeft, bool hasText)
{
    // The left-aligned icon sits at a fixed x of the window, not of the (possibly pressed) face.
    const int x = (iconLeft && hasText) ? 4 : r.left() + (r.width() - icon.width()) / 2;
    const int y = r.top() + (r.height() - icon.height()) / 2;
    return {x, y};
}

QRectF CIconTextButton::OutlineRect(const QRect& r, int borderWidth, bool pressedLook)
{
    const int shrink = borderWidth + (pressedLook ? 2 : 0);
    return QRectF(r.left(), r.top(), r.width() - shrink, r.height() - shrink);
}

CIconTextButton::IconSlot CIconTextButton::ChooseIconSlot(bool enabled, bool hot, bool checked)
{
    if (hot)
        return HotIcon;
    if (checked)
        return CheckedIcon;
    if (!enabled)
        return DisabledIcon;
    return NormalIcon;
}

void CIconTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawItem(painter, rect());
}

void CIconTextButton::DrawItem(QPainter& painter, QRect r)
{
    const QColor ground = ColorFromColorRef(m_ground);
    painter.fillRect(r, ground);

    const bool enabled = isEnabled();
    const bool hot = enabled && m_hover;
    const bool pressedLook = isDown() || isDefault();

    std::optional<QColor> brush;
    if (enabled)
        brush = ColorFromColorRef(hot ? m_bkColors[1] : (m_checked ? m_bkColors[2] : m_bkColors[0]));

    if (isDown() && !m_toggle)
        r.translate(2, 2);

    painter.fillRect(r, ground);
    if (brush)
        GdiShapes::FillRoundRegion(painter, r, 8, 8, *brush);

    QColor textColour = ColorFromColorRef(hot ? m_textColors[1] : m_textColors[0]);
    QImage icon = m_icons[NormalIcon];
    const IconSlot slot = ChooseIconSlot(enabled, hot, m_checked);
    if (slot != NormalIcon && !m_icons[slot].isNull())
        icon = m_icons[slot];

    const QString label = text();
    int textStart = 0;
    if (!icon.isNull()) {
        const QPoint at = IconPosition(r, icon.size(), m_iconLeft, !label.isEmpty());
        painter.drawImage(at, icon);
        textStart = at.x() + icon.width() + 4;
    }

    if (!label.isEmpty() && m_font) {
        painter.setFont(*m_font);
        painter.setPen(textColour);
        const QRect textRect(QPoint(textStart, r.top()), QPoint(r.right(), r.bottom()));
        const int align = Qt::AlignVCenter | Qt::TextSingleLine | (icon.isNull() ? Qt::AlignHCenter : Qt::AlignLeft);
        painter.drawText(textRect, align, label);
    }

    if (m_borderOn) {
        const ColorRef colour = hot ? m_borderColors[1] : (m_checked ? m_borderColors[2] : m_borderColors[0]);
        const QRectF outline = OutlineRect(r, m_borderWidth, pressedLook);
        painter.save();
        DrawRoundedRect(painter, float(outline.x()), float(outline.y()), float(outline.width()),
                        float(outline.height()), 10, ColorFromColorRef(colour).rgba(), float(m_borderWidth), true,
                        false, false, 0u);
        painter.restore();
    }
}

void CIconTextButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QPushButton::mousePressEvent(event);
}

void CIconTextButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The states change before the base class reports the click, so the owner reads them new.
    if (event->button() == Qt::LeftButton && m_pressed && m_toggle) {
        SetChecked(true);
        for (const QPointer<CIconTextButton>& peer : m_peers) {
            if (peer)
                peer->SetChecked(false);
        }
    }
    QPushButton::mouseReleaseEvent(event);
}

void CIconTextButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void CIconTextButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}
