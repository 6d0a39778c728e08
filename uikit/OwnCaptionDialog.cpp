/*
 * Paints the caption and frame of a frameless dialog and handles the pointer on them. HitTest
 * sorts each point into client, caption, close box or border, and the mouse handlers act on that
 * answer. A press asks the window system to move or size the window; only if it declines are the
 * start values stored and the geometry changed in mouseMoveEvent. The release ends either fallback
 * and closes the dialog when it happens over the close box.
 */
#include "uikit/OwnCaptionDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "uikit/GdiShapes.h"
#include "uikit/WindowEdges.h"
#include "uikit/WindowPositionSync.h"

namespace {
const QColor kBand(240, 240, 240);
const QColor kOutline(0xCC, 0xCC, 0xCC);
const QColor kCloseBox(0xF0, 0xF0, 0xF0);
const QColor kCloseBoxHot(255, 98, 98);
const QColor kCross(88, 88, 88);
const QColor kCrossHot(225, 225, 225);
constexpr int kCloseSize = 32;
}  // namespace

COwnCaptionDialog::COwnCaptionDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Lets the close box and the sizing cursors react to a pointer that moves with no button held.
    setMouseTracking(true);
    // Children lay out inside the client area below the caption band.
    setContentsMargins(kFrameWidth, kCaptionHeight, kFrameWidth, kFrameWidth);
}

QRect COwnCaptionDialog::CloseBoxRect(const QSize& windowSize, int captionHeight, int frameWidth)
{
    const int right = windowSize.width();
    // QRect built from two points includes both, hence the -1. In a window 400 wide the box covers
    // x 348 to 379, which is 32 pixels with 20 left free at the right.
    QRect box(QPoint(right - 52, 0), QPoint(right - 20 - 1, kCloseSize - 1));
    // With a caption of 50 and a frame of 4 this is (50 + 8 - 32) / 2 = 13, so the box covers y 13
    // to 44. A caption too low for the box leaves it at the top edge.
    const int down = (captionHeight + 2 * frameWidth - kCloseSize) / 2;
    if (down > 0)
        box.translate(0, down);
    return box;
}

COwnCaptionDialog::HitArea COwnCaptionDialog::HitTest(const QPoint& point) const
{
    // The close box lies inside the caption band, so it has to be tested first or its points would
    // count as caption.
    if (CloseRect().contains(point))
        return HitArea::Close;
    if (contentsRect().contains(point))
        return HitArea::Client;
    // The outermost 4 pixels are left out of the caption so that the dialog can also be sized from
    // its top edge and upper corners. Whatever matches no test counts as border.
    if (point.y() < kCaptionHeight && point.y() >= kFrameWidth && point.x() >= kFrameWidth &&
        point.x() < width() - kFrameWidth)
        return HitArea::Caption;
    return HitArea::Border;
}

Qt::Edges COwnCaptionDialog::SizingEdgesAt(const QPoint& point) const
{
    // Equal minimum and maximum sizes mean a fixed size; the border then shows no sizing cursor
    // and a press on it starts nothing.
    if (minimumSize() == maximumSize() || HitTest(point) != HitArea::Border)
        return {};
    return BorderEdgesAt(point, size(), kFrameWidth, kCornerGrab);
}

void COwnCaptionDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Rounded window corners: a 5 × 5 corner ellipse over the window plus one pixel.
    setMask(
        QRegion(GdiShapes::RoundRectPath(QRect(0, 0, width() + 1, height() + 1), 5, 5).toFillPolygon().toPolygon()));
}

void COwnCaptionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing can put the dialog somewhere else, so the next paint has to check the place
    // again.
    m_placeChecked = false;
}

void COwnCaptionDialog::paintEvent(QPaintEvent* event)
{
    // Drawn means mapped: the window manager has framed and placed the dialog by now, so its
    // place can be checked (the menus and popups this dialog opens are placed from it).
    if (!m_placeChecked) {
        // Set before the call is queued, so later paints of the same showing queue no second
        // check. The queued call runs after this paint has finished, and Qt drops it if the dialog
        // is destroyed first.
        m_placeChecked = true;
        QMetaObject::invokeMethod(
            this, [this] { SyncWindowPositionWithServer(this); }, Qt::QueuedConnection);
    }
    QDialog::paintEvent(event);
    QPainter painter(this);
    PaintCaption(painter);
}

QRect COwnCaptionDialog::TitleRect() const
{
    // The rectangle covers y 4 to 53, whose middle is also that of the close box (13 to 44), so
    // the title and the box line up. The rows below the band are cut off by the clip in
    // PaintCaption.
    return QRect(QPoint(m_titleLeft, kFrameWidth), QPoint(rect().right(), kFrameWidth + kCaptionHeight - 1));
}

void COwnCaptionDialog::PaintCaption(QPainter& painter)
{
    const QRect window = rect();
    painter.save();
    // The clip leaves only the band and the frame, so filling the whole window below cannot paint
    // over the client area.
    painter.setClipRegion(QRegion(window).subtracted(QRegion(contentsRect())));
    painter.fillRect(window, kBand);

    painter.setFont(TitleFont());
    painter.setPen(Qt::black);
    painter.drawText(TitleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, windowTitle());

    GdiShapes::OutlineRoundRect(painter, window, 6, 6, kOutline);

    const QRect close = CloseRect();
    const QColor boxColour = m_closeHot ? kCloseBoxHot : kCloseBox;
    GdiShapes::FillRoundRegion(painter, close, 6, 6, boxColour);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cross = QRectF(close.adjusted(8, 8, -8 + 1, -8 + 1));
    painter.setPen(QPen(m_closeHot ? kCrossHot : kCross, 2));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
    painter.restore();
}

void COwnCaptionDialog::SetCloseHot(bool hot)
{
    // Called for every pointer move; returning early limits the repaint to real changes, and then
    // to the box alone.
    if (m_closeHot == hot)
        return;
    m_closeHot = hot;
    update(CloseRect());
}

void COwnCaptionDialog::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const HitArea area = HitTest(point);
    // The close box acts on release, so a press on it starts neither a move nor a sizing.
    if (event->button() != Qt::LeftButton || area == HitArea::Client || area == HitArea::Close) {
        QDialog::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    if (const Qt::Edges edges = SizingEdgesAt(point)) {
        QWindow* handle = windowHandle();
        // The call fails when the platform cannot size the window itself. The fallback then keeps
        // the geometry and pointer position at the press, in screen coordinates, because the
        // window's own coordinates shift while it is being sized.
        if (!handle || !handle->startSystemResize(edges)) {
            m_sizingEdges = edges;
            m_sizingStart = geometry();
            m_sizingPress = event->globalPosition().toPoint();
        }
        return;
    }
    if (area == HitArea::Caption) {
        QWindow* handle = windowHandle();
        if (!handle || !handle->startSystemMove()) {
            m_dragging = true;
            // The offset stays fixed during the drag: pressed at (510, 310) with the window at
            // (500, 300) it is (10, 10), so a pointer at (560, 330) puts the window at (550, 320).
            m_dragOffset = event->globalPosition().toPoint() - pos();
        }
    }
}

void COwnCaptionDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    if (m_sizingEdges) {
        // The distance is measured from the press and applied to the starting geometry, not to the
        // last step, so rounding or size limits cannot add up over many moves.
        const QPoint delta = event->globalPosition().toPoint() - m_sizingPress;
        setGeometry(ResizedGeometry(m_sizingStart, m_sizingEdges, delta, minimumSize(), maximumSize()));
        return;
    }
    if (const Qt::Edges edges = SizingEdgesAt(event->position().toPoint()))
        setCursor(CursorForEdges(edges));
    else
        unsetCursor();
    SetCloseHot(CloseRect().contains(event->position().toPoint()));
    QDialog::mouseMoveEvent(event);
}

void COwnCaptionDialog::mouseReleaseEvent(QMouseEvent* event)
{
    const bool overClose = event->button() == Qt::LeftButton && CloseRect().contains(event->position().toPoint());
    // All pointer states are cleared before close() is called, so a dialog that is shown again
    // does not resume an old drag.
    m_pressed = false;
    m_dragging = false;
    m_sizingEdges = {};
    if (overClose) {
        close();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

// QWidget's default handler passes a double click on to mousePressEvent; returning early for the
// caption and border also keeps the second click from starting another move.
void COwnCaptionDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on the caption neither maximises nor restores.
    if (HitTest(event->position().toPoint()) != HitArea::Client)
        return;
    QDialog::mouseDoubleClickEvent(event);
}

void COwnCaptionDialog::leaveEvent(QEvent* event)
{
    QDialog::leaveEvent(event);
    // The fallback move and sizing are left running here; only the button release ends them, so a
    // fast pointer can outrun the window without losing it.
    m_pressed = false;
    SetCloseHot(false);
}
