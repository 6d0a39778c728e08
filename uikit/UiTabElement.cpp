/*
 * Paints a tab in its plain, hovered or selected look and computes how much room the selected look
 * needs. LabelCapsule is the shared base: Paint draws from it and PaintedBounds extends it, so
 * CapsuleSpacing follows a change of the capsule's margins. A change to the shape of the ends has
 * to be repeated in PaintedBounds.
 */
#include "uikit/UiTabElement.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "uikit/DrawingHelpers.h"

namespace {

EdgeRect EdgesOf(const QRect& r)
{
    return EdgeRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

}  // namespace

QRect CUiTabElement::LabelCapsule(const QRect& r, int w, int h)
{
    const int x0 = r.x() + (r.width() - w) / 2;
    const int y0 = r.y() + (r.height() - h) / 2;
    // A 60 × 20 label in a 100 × 40 element at the origin gives a 64 × 28 capsule at (18, 6).
    return QRect(x0, y0, w, h).adjusted(-2, -4, 2, 4);
}

QRect CUiTabElement::PaintedBounds(const QRect& r, int w, int h)
{
    // The ends are arcs of the capsule's height: the left one starts a quarter of it before the
    // capsule, the right one ends half of it after; the outline adds a pixel.
    const QRect capsule = LabelCapsule(r, w, h);
    const int height = capsule.height();
    return capsule.adjusted(-height / 4 - 1, -1, height / 2 + 1, 1);
}

int CUiTabElement::CapsuleSpacing() const
{
    int w = 0, h = 0;
    MeasureText(&w, &h);
    const QRect label(0, 0, w, h);
    const QRect painted = PaintedBounds(label, w, h);
    // For a 60 × 20 label the right end reaches 17 pixels beyond it and the left 10. With
    // m_paddingX at 4 the spacing is 17 + 1 - 8 = 10; wide padding leaves the minimum of 2.
    const int reach = std::max(painted.right() - label.right(), label.left() - painted.left());
    return std::max(2, reach + 1 - 2 * m_paddingX);
}

void CUiTabElement::Paint(QPainter& painter)
{
    if (!IsVisible())
        return;
    int w = 0, h = 0;
    MeasureText(&w, &h);
    const QRect capsule = LabelCapsule(GetRect(), w, h);
    if (IsHovered() && !IsChecked()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(CapsulePath(EdgesOf(capsule.adjusted(0, -2, 0, 2))), QColor(174, 217, 251));
        painter.restore();
        CUiButton::Paint(painter);
        return;
    }
    if (!IsChecked() || !GetFont()) {
        CUiButton::Paint(painter);
        return;
    }
    QLinearGradient gradient(capsule.x(), capsule.y(), capsule.x() + capsule.width(), capsule.y());
    gradient.setColorAt(0, QColor(88, 139, 246));
    gradient.setColorAt(1, QColor(235, 146, 219));
    const QPainterPath path = CapsulePath(EdgesOf(capsule));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, Qt::white);
    // This pen stays set for drawText below, which is how the label gets the gradient too.
    painter.setPen(QPen(QBrush(gradient), 2.0));
    painter.drawPath(path);
    painter.setFont(*GetFont());
    const QRect label(GetRect().x() + (GetRect().width() - w) / 2, GetRect().y() + (GetRect().height() - h) / 2, w, h);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, GetText());
    painter.restore();
}
