#include "uikit/RadioButton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kMarkAccent(235, 146, 219);
}

CRadioButton::CRadioButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

void CRadioButton::SetCheck(int n)
{
    if (n == m_checked)
        return;
    m_checked = n;
    if (n == 1) {
        for (const QPointer<CRadioButton>& peer : m_peers) {
            if (peer)
                peer->SetCheck(0);
        }
    }
    update();
}

void CRadioButton::AddGroupPeer(CRadioButton* peer)
{
    if (!peer || peer == this || m_peers.contains(peer))
        return;
    m_peers.append(peer);
}

void CRadioButton::SetBkColor(ColorRef colour)
{
    m_background = colour;
    update();
}

QRect CRadioButton::MarkSquare(const QRect& r)
{
    const int side = qMin(qMin(r.width(), r.height()), 16);
    return QRect(r.left(), r.top() + (r.height() - side) / 2, side, side);
}

QRect CRadioButton::TextRect(const QRect& r)
{
    const QRect square = MarkSquare(r);
    return QRect(QPoint(square.left() + square.width() + 8, r.top()), r.bottomRight());
}

int CRadioButton::TextHeightFor(const QString& text, const QFont& font, int width)
{
    const int room = std::max(1, TextRect(QRect(0, 0, width, 16)).width());
    return QFontMetrics(font).boundingRect(QRect(0, 0, room, 1 << 16), Qt::TextWordWrap, text).height();
}

QFont CRadioButton::ParentFont() const
{
    return parentWidget() ? parentWidget()->font() : font();
}

void CRadioButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawItem(painter, rect());
}

void CRadioButton::DrawItem(QPainter& painter, const QRect& r)
{
    painter.fillRect(r, Background());
    const QRectF square = MarkSquare(r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkAccent);
    painter.drawEllipse(square);
    painter.setBrush(Qt::white);
    const QRectF inner = square.adjusted(1, 1, -1, -1);
    painter.drawEllipse(inner);
    if (m_checked == 1) {
        painter.setBrush(kMarkAccent);
        painter.drawEllipse(inner.adjusted(3, 3, -3, -3));
    }
    painter.restore();
    DrawMarkText(painter, r);
}

void CRadioButton::DrawMarkText(QPainter& painter, const QRect& r) const
{
    if (text().isEmpty())
        return;
    painter.setFont(ParentFont());
    // A box that cannot be changed says so in grey.
    painter.setPen(isEnabled() ? QColor(Qt::black) : QColor(0x96, 0x96, 0x96));
    // A text longer than the box wraps at its words; its owner gives it the height (TextHeightFor).
    painter.drawText(TextRect(r), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
}

void CRadioButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QPushButton::mousePressEvent(event);
}

void CRadioButton::mouseMoveEvent(QMouseEvent* event)
{
    // While the button holds the pointer, leaving its rectangle counts as leaving the button.
    if (m_hover && !rect().contains(event->position().toPoint()))
        OnPointerLeft();
    else if (!m_hover && rect().contains(event->position().toPoint()))
        m_hover = true;
    QPushButton::mouseMoveEvent(event);
}

void CRadioButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnReleased();
    QPushButton::mouseReleaseEvent(event);
}

void CRadioButton::keyReleaseEvent(QKeyEvent* event)
{
    // Space clicks the button as a mouse click does: its check state changes before the owner
    // hears of the click (the base class only emits the click).
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown()) {
        m_pressed = true;
        OnReleased();
        m_pressed = false;
    }
    QPushButton::keyReleaseEvent(event);
}

void CRadioButton::OnReleased()
{
    if (!m_pressed)
        return;
    m_pressed = false;
    SetCheck(1);
}

void CRadioButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    QPushButton::enterEvent(event);
}

void CRadioButton::leaveEvent(QEvent* event)
{
    OnPointerLeft();
    QPushButton::leaveEvent(event);
}

void CRadioButton::OnPointerLeft()
{
    // A radio button forgets the press when the pointer leaves: releasing elsewhere does not check it.
    m_hover = false;
    m_pressed = false;
    update();
}
