/*
 * Three pieces of state steer this button: enabled, hovered and spinning. The enter and leave
 * handlers and the timer change the state and ask for a repaint. paintEvent then takes its colours
 * from FrameColour, FillColour and TextColour, and places the turning icon by the measured width
 * of the text.
 */
#include "uikit/SkinButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "uikit/GdiShapes.h"
#include "uikit/PdfIcon.h"

namespace {
constexpr int kSpinStep = 40;
constexpr int kIconGap = 32;  // icon left edge to text start: 24 of icon and 8 of space
}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Connected once here; StartSpin and StopSpin merely start and stop the timer.
    connect(&m_spinTimer, &QTimer::timeout, this, &CSkinButton::AdvanceSpin);
}

CSkinButton::CSkinButton(const QString& text, QWidget* parent) : CSkinButton(parent)
{
    setText(text);
}

void CSkinButton::SetBkColors(ColorRef normal, ColorRef hover, ColorRef disabled)
{
    m_bkNormal = normal;
    m_bkHover = hover;
    m_bkDisabled = disabled;
}

void CSkinButton::SetTextColors(ColorRef normal, ColorRef hover, ColorRef disabled)
{
    m_textNormal = normal;
    m_textHover = hover;
    m_textDisabled = disabled;
}

// The angle is not reset, so a new spin goes on from where the last one stopped.
void CSkinButton::StartSpin(int periodMs)
{
    m_spinning = true;
    m_spinTimer.start(periodMs);
}

void CSkinButton::StopSpin()
{
    m_spinning = false;
    m_spinTimer.stop();
    // This repaint removes the icon, which is drawn only while m_spinning is set.
    update();
}

void CSkinButton::AdvanceSpin()
{
    // The remainder keeps the angle below a full turn: 320 + 40 gives 0.
    m_angle = (m_angle + kSpinStep) % 360;
    update();
}

ColorRef CSkinButton::FrameColour() const
{
    return isEnabled() ? m_bkNormal : m_bkDisabled;
}

ColorRef CSkinButton::FillColour() const
{
    // Disabled is tested first, so it wins over a hover flag that is still set.
    if (!isEnabled())
        return m_bkDisabled;
    return m_hovered ? m_bkHover : m_bkNormal;
}

ColorRef CSkinButton::TextColour() const
{
    if (!isEnabled())
        return m_textDisabled;
    return m_hovered ? m_textHover : m_textNormal;
}

QRect CSkinButton::SpinIconRect(const QSize& itemSize, int textWidth)
{
    // With an item 200 wide and text 60 wide, the text starts at 70 and the icon at 38. It ends at
    // 62, 8 pixels before the text.
    const int left = (itemSize.width() - textWidth) / 2 - kIconGap;
    const int top = (itemSize.height() - kIconSize) / 2;
    return QRect(left, top, kIconSize, kIconSize);
}

QSize CSkinButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 32, std::max(32, metrics.height() + 12));
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect item = rect();
    GdiShapes::OutlineRoundRect(painter, item, 4, 4, ColorFromColorRef(FrameColour()));
    // Inset by one pixel on each side so that the frame stays visible around the fill.
    painter.fillRect(item.adjusted(1, 1, -1, -1), ColorFromColorRef(FillColour()));

    painter.setFont(font());
    painter.setPen(ColorFromColorRef(TextColour()));
    const int textWidth = painter.fontMetrics().horizontalAdvance(text());
    painter.drawText(item, Qt::AlignCenter | Qt::TextSingleLine, text());

    if (m_spinning && !m_iconPath.isEmpty())
        DrawRotatedPdfIcon(painter, SpinIconRect(item.size(), textWidth), m_iconPath, 0, float(-m_angle), kIconSize,
                           kIconSize);
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void CSkinButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void CSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Enter on the focused button clicks it, like Space.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        // An accepted key does not travel on to the parent, where Enter could set off something
        // else.
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
