/*
 * Paints a horizontal QSlider in its own look and reports its movements as trackbar scroll codes.
 * Handled keys go through triggerAction, and the mouse through the base class; both end in
 * OnActionTriggered, which applies the position and then sends the code. Releasing a key or the
 * left button closes the sequence with TB_ENDTRACK. The thumb's place comes from the style, and
 * the channel and the split between dark and light track are derived from it.
 */
#include "uikit/OrvEdt_Slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "uikit/GdiShapes.h"

namespace {

// The right and bottom edges lie one past the last pixel, unlike QRect::right(): a rectangle at 0
// with width 10 has the right edge 10, not 9. FromEdges relies on this when it subtracts the edges
// to get the size.
EdgeRect ToEdges(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect FromEdges(const EdgeRect& edges)
{
    return QRect(edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top);
}

constexpr int kChannelHeight = 4;

}  // namespace

COrvEdt_Slider::COrvEdt_Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // Without tracking, moves arrive only while a button is down and the thumb could not light up
    // under the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setTracking(true);
    // Going through SetRange rather than setRange also sets the page step, here 20.
    SetRange(0, 100);
    setSingleStep(1);
    connect(this, &QAbstractSlider::actionTriggered, this, &COrvEdt_Slider::OnActionTriggered);
}

void COrvEdt_Slider::SetColor(ColorRef colour)
{
    m_trackColour = colour;
    update();
}

void COrvEdt_Slider::SetBkColor(ColorRef colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    update();
}

void COrvEdt_Slider::SetGradient(bool gradient)
{
    m_gradient = gradient;
    update();
}

void COrvEdt_Slider::SetRange(int minimum, int maximum)
{
    setRange(minimum, maximum);
    // The lower limit of 1 matters for ranges under five: 0 to 3 would give a page of 0, and the
    // page keys would do nothing.
    setPageStep(qMax(1, (maximum - minimum) / 5));
}

EdgeRect COrvEdt_Slider::ThumbRect() const
{
    QStyleOptionSlider option;
    // The option carries the current range, position and size, so the style returns the place
    // where the thumb is now.
    initStyleOption(&option);
    return ToEdges(style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this));
}

EdgeRect COrvEdt_Slider::ChannelRect() const
{
    // The channel runs where the thumb's centre travels, a thin band across the middle.
    const EdgeRect thumb = ThumbRect();
    // Only the thumb's width matters here, not its position. With a thumb 20 wide in a slider of
    // 200 × 30, the channel runs from 10 to 190 and from 13 to 17.
    const int half = (thumb.right - thumb.left) / 2;
    const int top = (height() - kChannelHeight) / 2;
    return {half, top, width() - half, top + kChannelHeight};
}

void COrvEdt_Slider::DrawSlider(QPainter& painter, const QColor& ground) const
{
    painter.fillRect(rect(), ground);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const EdgeRect channel = ChannelRect();
    const EdgeRect thumb = ThumbRect();
    if (m_gradient) {
        DrawSliderTrack(painter, channel, true, m_trackColour);
    } else {
        DrawSliderTrack(painter, channel, false, m_trackColour);
        // The two parts are painted over the full track and meet at the thumb's centre: for a
        // thumb from 40 to 60 the dark part ends at 50 and the light one starts at 51. The thumb
        // is drawn last and hides the joint.
        EdgeRect dark = channel;
        dark.right = DarkTrackEnd(thumb);
        DrawSliderTrack(painter, dark, false, 0);
        EdgeRect light = channel;
        light.left = dark.right + 1;
        DrawSliderTrack(painter, light, false, m_trackColour);
    }

    const QRect thumbRect = FromEdges(thumb);
    // The second shape is one pixel smaller on each side, which leaves the first visible as a thin
    // rim.
    GdiShapes::FillRoundRegion(painter, thumbRect, 6, 6, ColorFromColorRef(0xCDCDCD));
    GdiShapes::FillRoundRegion(painter, thumbRect.adjusted(1, 1, -1, -1), 6, 6,
                               ColorFromColorRef(m_thumbHover ? 0xD7D7D7 : 0xFFFFFF));
}

void COrvEdt_Slider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawSlider(painter, ColorFromColorRef(m_background));
}

void COrvEdt_Slider::keyPressEvent(QKeyEvent* event)
{
    // The trackbar's keys: left and up step down, right and down step up; Page Up lowers the
    // position by a page, Page Down raises it.
    switch (event->key()) {
    // triggerAction emits actionTriggered even when the position is already at its bound, so the
    // owner is notified then too.
    case Qt::Key_Left:
    case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
    case Qt::Key_Right:
    case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
    case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
    case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
    case Qt::Key_Home: triggerAction(SliderToMinimum); break;
    case Qt::Key_End: triggerAction(SliderToMaximum); break;
    // An ignored key travels on to the parent, so the dialog's own keys keep working while the
    // slider has the focus.
    default: event->ignore(); return;
    }
    event->accept();
}

void COrvEdt_Slider::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // A held key produces repeated releases; only the real one ends the sequence. The keys
        // listed must match those in keyPressEvent, or a sequence would lack its end.
        if (!event->isAutoRepeat())
            Notify(TB_ENDTRACK);
        event->accept();
        return;
    default: QSlider::keyReleaseEvent(event);
    }
}

void COrvEdt_Slider::OnActionTriggered(int action)
{
    // The base class applies the new position right after this signal; apply it first so that
    // the owner reads the new value, as it does from the trackbar's notification.
    setValue(sliderPosition());
    switch (action) {
    case SliderSingleStepAdd: Notify(TB_LINEDOWN); break;
    case SliderSingleStepSub: Notify(TB_LINEUP); break;
    case SliderPageStepAdd: Notify(TB_PAGEDOWN); break;
    case SliderPageStepSub: Notify(TB_PAGEUP); break;
    case SliderToMinimum: Notify(TB_TOP); break;
    case SliderToMaximum: Notify(TB_BOTTOM); break;
    case SliderMove:
        // Remembered so that the mouse release knows a thumb position was being tracked and must
        // be confirmed.
        m_dragging = true;
        Notify(TB_THUMBTRACK);
        break;
    default: break;
    }
}

void COrvEdt_Slider::Notify(int code)
{
    Q_EMIT trackbarScroll(code, value());
}

void COrvEdt_Slider::mouseMoveEvent(QMouseEvent* event)
{
    const bool overThumb = FromEdges(ThumbRect()).contains(event->position().toPoint());
    // Repainting only when the state flips keeps plain pointer moves from redrawing the slider.
    if (overThumb != m_thumbHover) {
        m_thumbHover = overThumb;
        update();
    }
    QSlider::mouseMoveEvent(event);
}

void COrvEdt_Slider::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is copied and cleared before the base class runs, and the codes go out after it,
    // when the position is settled. After a drag the owner gets TB_THUMBPOSITION and then
    // TB_ENDTRACK; after a click in the channel only TB_ENDTRACK is sent here.
    const bool wasDragging = m_dragging;
    m_dragging = false;
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (wasDragging)
        Notify(TB_THUMBPOSITION);
    Notify(TB_ENDTRACK);
}

void COrvEdt_Slider::leaveEvent(QEvent* event)
{
    // No move event arrives once the pointer is outside, so the hover look has to be cleared here.
    if (m_thumbHover) {
        m_thumbHover = false;
        update();
    }
    QSlider::leaveEvent(event);
}
