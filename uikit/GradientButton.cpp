#include "uikit/GradientButton.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "uikit/GdiShapes.h"

namespace {

const QColor kGround(247, 247, 247);
const QColor kRingGrey = ColorFromColorRef(0xE1E1E1);

struct RainbowQuarter {
    QRect rect;
    QPointF from, to;
    QColor start, end;
};

void FillQuarter(QPainter& painter, const RainbowQuarter& quarter)
{
    QLinearGradient gradient(quarter.from, quarter.to);
    gradient.setColorAt(0, quarter.start);
    gradient.setColorAt(1, quarter.end);
    gradient.setSpread(QGradient::RepeatSpread);
    painter.fillRect(quarter.rect, gradient);
}

}  // namespace

CGradientButton::CGradientButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

void CGradientButton::SetColor(ColorRef colour)
{
    m_colour = colour;
    update();
}

void CGradientButton::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void CGradientButton::SetGradient(bool gradient)
{
    m_gradient = gradient;
    update();
}

QRect CGradientButton::FaceRect(const QRect& r, bool pressed)
{
    QRect face = r.adjusted(2, 2, -2, -2);
    if (pressed)
        face.translate(2, 2);
    return face;
}

QRect CGradientButton::FixedFaceRect(const QRect& face, const QRect& r, int width, int height)
{
    QRect fixed = face;
    if (width < r.width()) {
        fixed.setLeft(r.left() + (r.width() - width) / 2);
        fixed.setWidth(width);
    }
    if (height < r.height()) {
        fixed.setTop(r.top() + (r.height() - height) / 2);
        fixed.setHeight(height);
    }
    return fixed;
}

void CGradientButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, kGround);

    const QRect face = FaceRect(r, isDown());
    if (m_gradient) {
        DrawGradientFace(painter, r, face);
    } else if (m_colour == kNoColor) {
        DrawNoColourFace(painter, face);
    } else {
        GdiShapes::FillRoundRegion(painter, face, 4, 4, ColorFromColorRef(m_colour));
        DrawFaceOutline(painter, face);
    }

    const bool hot = isEnabled() && m_hover;
    if (hot || m_selected) {
        const QRect ring = face.adjusted(4, 4, -4, -4).translated(-1, -1);
        GdiShapes::OutlineRoundRect(painter, ring, 4, 4, kRingGrey, 2);
    }
}

void CGradientButton::DrawGradientFace(QPainter& painter, const QRect& r, QRect face) const
{
    const QPainterPath clip = GdiShapes::RoundRectPath(face, 4, 4);
    if (m_fixedSize)
        face = FixedFaceRect(face, r, m_fixedWidth, m_fixedHeight);

    // Four quarters meet at half the face's right and bottom coordinates.
    const int fl = face.left(), ft = face.top();
    const int fr = face.left() + face.width(), fb = face.top() + face.height();
    const int h = fr / 2, v = fb / 2;
    const RainbowQuarter quarters[] = {
        {QRect(fl, ft, h, v), QPointF(fl, ft), QPointF(h, v), QColor(71, 230, 109), QColor(194, 215, 42)},
        {QRect(fl, v, h, fb - 1), QPointF(fl, v + 1), QPointF(h, fb - 1), QColor(194, 215, 42), QColor(255, 141, 78)},
        {QRect(h, ft, fr - 1, v), QPointF(h, ft), QPointF(fr, v), QColor(55, 193, 211), QColor(181, 124, 228)},
        {QRect(h, v, fr - 1, fb - 1), QPointF(h, v), QPointF(fr, fb - 1), QColor(181, 124, 228), QColor(254, 113, 178)},
    };
    painter.save();
    painter.setClipPath(clip);
    for (const RainbowQuarter& quarter : quarters)
        FillQuarter(painter, quarter);
    painter.restore();
    DrawFaceOutline(painter, face);
}

void CGradientButton::DrawNoColourFace(QPainter& painter, const QRect& face) const
{
    GdiShapes::OutlineRoundRect(painter, face, 4, 4, ColorFromColorRef(0xB4B4B4), 1);
    const QRect inner = face.adjusted(6, 6, -6, -6);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(205, 0, 0), 2));
    painter.drawLine(QPointF(inner.left(), inner.top() + inner.height()),
                     QPointF(inner.left() + inner.width(), inner.top()));
    painter.restore();
}

void CGradientButton::DrawFaceOutline(QPainter& painter, const QRect& face)
{
    // Grown by one, then one less at the right and bottom.
    const QRect outline(face.left() - 1, face.top() - 1, face.width() + 1, face.height() + 1);
    GdiShapes::OutlineRoundRect(painter, outline, 6, 6, kRingGrey, 1);
}

void CGradientButton::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the button only while it has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CGradientButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void CGradientButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}
