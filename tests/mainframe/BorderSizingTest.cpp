// Sizing the frameless main window by its border with the mouse, where the window system does
// not size it itself (the offscreen platform does not): the cursor over the border, a drag on it.
#include <QTest>

#include <gtest/gtest.h>

#include "mainframe/MainFrame.h"

namespace {

class BorderSizingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame.setGeometry(100, 100, 1000, 700);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    }
    QPoint OnRightBorder() const { return QPoint(m_frame.width() - 3, m_frame.height() / 2); }
    QPoint OnBottomRightCorner() const { return QPoint(m_frame.width() - 3, m_frame.height() - 3); }

    CMainFrame m_frame;
};

TEST_F(BorderSizingTest, TheBorderShowsTheSizingCursorOfItsSideOrCorner)
{
    QTest::mouseMove(&m_frame, OnRightBorder());
    EXPECT_EQ(m_frame.cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(&m_frame, OnBottomRightCorner());
    EXPECT_EQ(m_frame.cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(BorderSizingTest, DraggingTheBorderSizesTheWindowAndReleasingEndsIt)
{
    const QRect before = m_frame.geometry();
    QTest::mousePress(&m_frame, Qt::LeftButton, Qt::NoModifier, OnRightBorder());
    QTest::mouseMove(&m_frame, OnRightBorder() + QPoint(60, 0));
    EXPECT_EQ(m_frame.geometry(), before.adjusted(0, 0, 60, 0));
    QTest::mouseRelease(&m_frame, Qt::LeftButton, Qt::NoModifier, m_frame.rect().center());
    const QRect released = m_frame.geometry();
    QTest::mouseMove(&m_frame, m_frame.rect().center());
    EXPECT_EQ(m_frame.geometry(), released) << "a move after the release sizes nothing";
}

}  // namespace
