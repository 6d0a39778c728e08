/*
 * Paints a button filled with its colour and lets the mouse, Space or Enter trigger it. Hover
 * events only change a flag and request a repaint; paintEvent then reads hover, focus and pressed
 * state and layers outline, shading, colour and border in that order. A click does not change the
 * colour: the owner does that through SetColor.
 */
#include "uikit/ColorSwatchButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "uikit/GdiShapes.h"

namespace {
constexpr int kEdge = 2;
constexpr int kTones = 64;
constexpr ColorRef kFocusBorder = 0xFFA600;  // RGB(0,166,255)

ColorRef Rgb(int red, int green, int blue)
{
    return ColorRef(red) | (ColorRef(green) << 8) | (ColorRef(blue) << 16);
}
}  // namespace

CColorSwatchButton::CColorSwatchButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CColorSwatchButton::SetColor(ColorRef colour)
{
    m_colour = colour;
    update();
}

// Higher tones are darker, and the divisors set the tint: tone 63 with neither hover nor selection
// gives 234, 234, 243, slightly blue.
ColorRef CColorSwatchButton::ShadeTone(int tone, bool hovered, bool selected)
{
    const int a = 255 - tone / 4;
    const int b = 255 - tone / 3;
    const int c = 255 - tone / 5;
    if (hovered && selected)
        return Rgb(a, a, b);
    if (hovered)
        return Rgb(a, a, c);
    if (selected)
        return Rgb(b, b, a);
    return Rgb(b, b, c);
}

// The cap is needed because paintEvent counts rows from the item's top, past height: with height
// 18, row 2 gives 7, but row 20 gives 70 and becomes 63. The early return avoids dividing by zero.
int CColorSwatchButton::ToneForRow(int y, int height)
{
    if (height <= 0)
        return kTones - 1;
    return std::min(kTones - 1, y * (kTones - 1) / height);
}

void CColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect item = rect();
    GdiShapes::OutlineRoundRect(painter, item, 4, 4, Qt::black);

    const bool focused = hasFocus();
    const bool selected = focused || isDown();
    const QRect inner = item.adjusted(kEdge, kEdge, -kEdge, -kEdge);
    const int w = inner.width();
    const int h = inner.height();
    for (int y = inner.top(); y <= h + 2; ++y) {
        painter.setPen(ColorFromColorRef(ShadeTone(ToneForRow(y, h), m_hovered, selected)));
        painter.drawLine(inner.left(), y, w + 2 - 1, y);
    }
    // Covers the shaded rows within inner; only the row below it, y = h + 2, keeps its shade.
    painter.fillRect(inner, ColorFromColorRef(m_colour));
    if (m_hovered || focused)
        PaintBorder(painter, inner, focused);
}

// Called only when hovered or focused, so no hover means the focus colour. Hover wins over focus:
// it has its own shade for each edge and drops the focus rectangle.
void CColorSwatchButton::PaintBorder(QPainter& painter, const QRect& inner, bool focused) const
{
    // Edges as the system keeps them: right and bottom one past the last pixel.
    const int left = inner.left(), top = inner.top();
    const int right = inner.left() + inner.width(), bottom = inner.top() + inner.height();
    const bool warm = m_hovered;
    auto colour = [&](int red, int green, int blue) {
        return warm ? QColor(red, green, blue) : ColorFromColorRef(kFocusBorder);
    };
    painter.setPen(QPen(colour(250, 196, 88), 1));
    painter.drawLine(left, bottom - 1, left, top + 1);
    painter.setPen(QPen(colour(251, 202, 106), 1));
    painter.drawLine(right - 1, bottom - 1, right - 1, top);
    painter.fillRect(QRect(left - 1, top, right - left, 2), colour(252, 210, 121));
    painter.fillRect(QRect(left, bottom - 2, right - 1 - left, 2), colour(229, 151, 0));
    if (focused && !m_hovered) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = inner;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CColorSwatchButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void CColorSwatchButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void CColorSwatchButton::keyPressEvent(QKeyEvent* event)
{
    // The base class clicks on Space but not on Enter. Accepting the event keeps a surrounding
    // dialog from using Enter for its default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
