/*
 * Turns the handlers' cursor numbers into Qt cursors and puts them on the widget of the page's
 * view. The last number is kept in one process-wide variable, whichever page it was set for.
 */
#include "annotations/AnnotCursors.h"

#include <QBitmap>
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "contracts/IPage.h"
#include "contracts/IPageView.h"

namespace AnnotCursor {

namespace {

int g_last = 0;

// The eraser: the 20 × 20 pixel square it erases, outlined.
QCursor EraserCursor()
{
    // A one-pixel pen draws a rectangle of width 20 over pixels 0 to 20, so the pixmap needs 21
    // each way, which makes pixel 10 the exact centre for the hot spot.
    QPixmap picture(21, 21);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 20, 20);
    painter.setPen(Qt::white);
    painter.drawRect(1, 1, 18, 18);
    painter.end();
    return QCursor(picture, 10, 10);
}

QCursor CursorOf(int cursor)
{
    switch (cursor) {
    case kMove: return QCursor(Qt::SizeAllCursor);
    case kSizeUpRightDownLeft: return QCursor(Qt::SizeBDiagCursor);
    case kSizeVertical: return QCursor(Qt::SizeVerCursor);
    case kSizeUpLeftDownRight: return QCursor(Qt::SizeFDiagCursor);
    case kSizeHorizontal: return QCursor(Qt::SizeHorCursor);
    case kCross:
    case kInk: return QCursor(Qt::CrossCursor);
    case kEraser: return EraserCursor();
    case kTextMarkup: return QCursor(Qt::IBeamCursor);
    case kPointingHand: return QCursor(Qt::PointingHandCursor);
    case kOpenHand: return QCursor(Qt::OpenHandCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

}  // namespace

void Set(IPage* page, int cursor)
{
    // Stored before the view is looked up, so Last answers even when no window took the cursor.
    g_last = cursor;
    IPageView* view = page ? page->GetView() : nullptr;
    if (QWidget* window = view ? view->GetWindow() : nullptr)
        window->setCursor(CursorOf(cursor));
}

int Last()
{
    return g_last;
}

}  // namespace AnnotCursor
