// Own-drawn dialog caption: close box place and colours, close on release, drag, no maximise.
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "uikit/OwnCaptionDialog.h"

namespace {

// Moves and releases report no held button, so a test that needs the left button down during a
// move has to build its own event. The global point is worked out from the dialog's place at the
// time of the call.
void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(local), QPointF(widget.mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class OwnCaptionDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dialog.setWindowTitle(QStringLiteral("Rename"));
        m_dialog.setGeometry(200, 200, 400, 300);
        m_dialog.show();
        // Lets the show and resize events run, so that tests start from a visible dialog of 400 ×
        // 300.
        QApplication::processEvents();
    }

    COwnCaptionDialog m_dialog;
};

// For the low caption the sum is (20 + 8 - 32) / 2 = -2, which would lie above the dialog, so it
// is held at 0. The x position does not depend on the caption: 400 - 32 - 20 = 348.
TEST(OwnCaptionGeometryTest, CloseBoxSitsInTheMiddleOfTheCaption)
{
    // (50 + 2 × 4 − 32) / 2 = 13 pixels down.
    EXPECT_EQ(COwnCaptionDialog::CloseBoxRect(QSize(400, 300), 50, 4), QRect(348, 13, 32, 32));
    // No room to centre it: it stays at the top.
    EXPECT_EQ(COwnCaptionDialog::CloseBoxRect(QSize(400, 300), 20, 4), QRect(348, 0, 32, 32));
}

TEST_F(OwnCaptionDialogTest, ClientAreaLiesBelowTheCaptionBand)
{
    // The border of 4 is taken off on both sides and at the bottom: 400 - 8 = 392 and 300 - 50 - 4
    // = 246.
    EXPECT_EQ(m_dialog.contentsRect(), QRect(4, 50, 392, 246));
    EXPECT_EQ(m_dialog.HitTest(QPoint(100, 20)), COwnCaptionDialog::HitArea::Caption);
    EXPECT_EQ(m_dialog.HitTest(QPoint(360, 25)), COwnCaptionDialog::HitArea::Close);
    EXPECT_EQ(m_dialog.HitTest(QPoint(100, 100)), COwnCaptionDialog::HitArea::Client);
}

TEST_F(OwnCaptionDialogTest, PaintsGreyBandOutlineAndRedCloseBoxWhenHot)
{
    QImage image = m_dialog.grab().toImage();
    EXPECT_EQ(image.pixel(200, 30), qRgb(240, 240, 240));
    EXPECT_EQ(image.pixel(200, 0), qRgb(0xCC, 0xCC, 0xCC));
    const QRect close = m_dialog.CloseRect();
    // Sampled near the left edge of the box, because the middle may be covered by the cross.
    EXPECT_EQ(image.pixel(close.left() + 3, close.center().y()), qRgb(240, 240, 240));
    SendMouse(m_dialog, QEvent::MouseMove, close.center());
    EXPECT_TRUE(m_dialog.IsCloseHot());
    image = m_dialog.grab().toImage();
    EXPECT_EQ(image.pixel(close.left() + 3, close.center().y()), qRgb(255, 98, 98));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&m_dialog, &leave);
    EXPECT_FALSE(m_dialog.IsCloseHot());
}

TEST_F(OwnCaptionDialogTest, ReleaseOverTheCloseBoxCloses)
{
    const QPoint close = m_dialog.CloseRect().center();
    SendMouse(m_dialog, QEvent::MouseButtonPress, close);
    // The press alone must not close the dialog, so the user can still change their mind.
    EXPECT_TRUE(m_dialog.isVisible());
    SendMouse(m_dialog, QEvent::MouseButtonRelease, close);
    EXPECT_FALSE(m_dialog.isVisible());
}

TEST_F(OwnCaptionDialogTest, PressOnTheCloseBoxAndReleaseElsewhereKeepsTheDialog)
{
    SendMouse(m_dialog, QEvent::MouseButtonPress, m_dialog.CloseRect().center());
    // The release point decides: it is on the caption, so the press on the close box is dropped.
    SendMouse(m_dialog, QEvent::MouseButtonRelease, QPoint(100, 20));
    EXPECT_TRUE(m_dialog.isVisible());
}

TEST_F(OwnCaptionDialogTest, DoubleClickOnTheCaptionChangesNothing)
{
    const QRect before = m_dialog.geometry();
    SendMouse(m_dialog, QEvent::MouseButtonDblClick, QPoint(100, 20));
    EXPECT_EQ(m_dialog.geometry(), before);
    EXPECT_FALSE(m_dialog.isMaximized());
}

TEST_F(OwnCaptionDialogTest, DraggingTheCaptionMovesTheDialog)
{
    const QPoint start = m_dialog.pos();
    SendMouse(m_dialog, QEvent::MouseButtonPress, QPoint(100, 20));
    EXPECT_TRUE(m_dialog.IsPressed());
    const QPoint to(130, 45);
    // The dialog has not moved yet, so the pointer's global place is the pressed point plus the
    // drag of (30, 25).
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(m_dialog.mapToGlobal(QPoint(100, 20)) + QPoint(30, 25)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_dialog, &move);
    // By now the dialog has moved, so the same local point maps to a new global place; the release
    // must not shift the dialog again.
    SendMouse(m_dialog, QEvent::MouseButtonRelease, to);
    EXPECT_EQ(m_dialog.pos(), start + QPoint(30, 25));
}

TEST_F(OwnCaptionDialogTest, ResizingKeepsRoundedCorners)
{
    m_dialog.resize(500, 350);
    QApplication::processEvents();
    const QRegion mask = m_dialog.mask();
    // The corner pixel is cut off, while (5, 5) already lies inside the rounding.
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_TRUE(mask.contains(QPoint(5, 5)));
    // x = 499 is beyond the old width of 400, so it is inside only if the mask was rebuilt for the
    // new size.
    EXPECT_TRUE(mask.contains(QPoint(499, 175)));
}

}  // namespace

TEST_F(OwnCaptionDialogTest, DraggingTheRightBorderWidensTheDialog)
{
    const QRect before = m_dialog.geometry();
    const QPoint border(m_dialog.width() - 2, 150);
    EXPECT_EQ(m_dialog.SizingEdgesAt(border), Qt::Edges(Qt::RightEdge));
    SendMouse(m_dialog, QEvent::MouseButtonPress, border);
    // This move reports no held button, so sizing relies on the state kept since the press.
    SendMouse(m_dialog, QEvent::MouseMove, border + QPoint(30, 0));
    SendMouse(m_dialog, QEvent::MouseButtonRelease, border + QPoint(30, 0));
    // Only the right edge moves; the left, top and bottom stay where they were.
    EXPECT_EQ(m_dialog.geometry(), before.adjusted(0, 0, 30, 0));
}

TEST_F(OwnCaptionDialogTest, TopLeftCornerSizesBothWaysAndAFixedDialogDoesNotSize)
{
    EXPECT_EQ(m_dialog.SizingEdgesAt(QPoint(1, 1)), Qt::LeftEdge | Qt::TopEdge);
    EXPECT_EQ(m_dialog.SizingEdgesAt(QPoint(100, 100)), Qt::Edges());
    m_dialog.setFixedSize(m_dialog.size());
    // The same spot gave the right edge while the dialog was resizable; with equal minimum and
    // maximum sizes it gives none.
    EXPECT_EQ(m_dialog.SizingEdgesAt(QPoint(m_dialog.width() - 2, 150)), Qt::Edges());
}
