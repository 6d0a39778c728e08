// Progress window: percentages, layout, the calling protocol with its pump, Cancel and Escape.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/uikit/TestIconFiles.h"
#include "uikit/GradientProgressBar.h"
#include "uikit/ProgressPopup.h"
#include "uikit/SkinImageCache.h"
#include "uikit/UiButton.h"

namespace {

// The range may be empty or reversed: {5, 5, 3} and {9, 2, 5} both expect 0, so Percent has to
// answer before it divides by upper minus lower.
struct PercentCase {
    int lower, upper, position, percent;
};

class ProgressPercentTest : public testing::TestWithParam<PercentCase> {};

TEST_P(ProgressPercentTest, RoundsHalfUp)
{
    const PercentCase& c = GetParam();
    EXPECT_EQ(CProgressPopup::Percent(c.lower, c.upper, c.position), c.percent);
}

// The rows around the rounding edge matter most: 1 of 3 is 33.3 and gives 33, 2 of 3 is 66.7 and
// gives 67, and 1 of 200 is exactly 0.5 and gives 1. The position counts from the lower bound, so
// 1 in the range 1 to 10 is 0 %.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressPercentTest,
                         testing::Values(PercentCase{0, 10, 0, 0}, PercentCase{0, 10, 1, 10}, PercentCase{0, 10, 2, 20},
                                         PercentCase{0, 3, 1, 33}, PercentCase{0, 3, 2, 67}, PercentCase{1, 10, 1, 0},
                                         PercentCase{0, 200, 1, 1}, PercentCase{5, 5, 3, 0}, PercentCase{9, 2, 5, 0}));

// The layout is a pure calculation, so fixed metrics stand in for the font and the picture: a
// 16-px text line, a caption extent of 60 x 22 and a picture of 34 x 34. With an edge of 2 px, 60
// + 4 * 2 gives the 68 used below. The element's bottom stays at 26 + 34 = 60, which is lower than
// the 56-px client area.
TEST(ProgressPopupLayoutTest, PlacesTextBarAndCancelElement)
{
    const CProgressPopup::Layout layout = CProgressPopup::ComputeLayout(16, QSize(60, 22), QSize(34, 34));
    EXPECT_EQ(layout.text, QRect(12, 8, 320, 16));
    // Element left = text right − (extent + 4 edges) = 332 − 68; top = text bottom + 2.
    // Bar: half = 17, top = 26 + 17 − 8, height = 17 − 2, right = element left − 2.
    EXPECT_EQ(layout.bar, QRect(12, 35, 250, 15));
    // The element is raised by (34 − 15) / 2 with its bottom kept: width cx + 2.
    EXPECT_EQ(layout.element, QRect(264, 17, 36, 43));
    // The window holds the whole text line: its right end plus a margin.
    EXPECT_EQ(layout.client, QSize(334, 56));
}

class ProgressPopupTest : public testing::Test {
protected:
    // Both settings are process-wide and outlast a single test, so once per suite is enough. A
    // call to CSkinImageCache::Release would empty the base folder again.
    static void SetUpTestSuite()
    {
        orvend::test::LoadEngineOnce();
        CSkinImageCache::GetInstance()->SetBaseDir(orvend::test::BuiltSkinDir());
    }

    // The owner needs its final place before a popup is made, because the popup takes its own
    // position from the owner's frame while it is constructed.
    void SetUp() override
    {
        m_owner.setGeometry(100, 100, 800, 600);
        m_owner.show();
    }

    // Each test gets a new fixture and so a new owner. Popups live inside the test bodies and are
    // gone before it is destroyed.
    QWidget m_owner;
};

// The key is only queued here; it reaches the popup when something dispatches events, which is
// what lets the tests see how PumpMessages treats it. Qt owns a posted event and deletes it, so it
// must come from the heap.
void PostKey(QWidget* target, Qt::Key key)
{
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

// Both events are delivered before the function returns, and sendEvent leaves ownership with the
// caller, so they can live on the stack. The release names the left button as its cause but
// reports no button still held, as Qt does for a real release.
void ClickOn(QWidget& widget, const QPoint& point)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), QPointF(widget.mapToGlobal(point)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), QPointF(widget.mapToGlobal(point)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

TEST_F(ProgressPopupTest, WindowTitleFollowsTheWholePercentage)
{
    CProgressPopup popup(&m_owner, QStringLiteral("Adding"));
    popup.SetRange(0, 10, 1);
    popup.SetPos(0);
    EXPECT_TRUE(popup.windowTitle().endsWith(QStringLiteral("[0%]"))) << popup.windowTitle().toStdString();
    popup.SetPos(1);
    EXPECT_EQ(popup.windowTitle(), QStringLiteral("Adding [10%]"));
    popup.SetPos(2);
    EXPECT_EQ(popup.windowTitle(), QStringLiteral("Adding [20%]"));
    EXPECT_EQ(popup.GetPos(), 2);
}

// GetPos tells where the bar last moved, not what SetPos was last given: 4 of 1000 is 0.4 %, which
// rounds to the 0 already shown, so the call leaves 0 in place. Callers can't use it as a step
// counter.
TEST_F(ProgressPopupTest, BarMovesOnlyWhenTheWholePercentageChanges)
{
    CProgressPopup popup(&m_owner, QStringLiteral("Saving"));
    popup.SetRange(0, 1000, 1);
    popup.SetPos(0);
    popup.SetPos(4);  // still 0 %
    EXPECT_EQ(popup.GetPos(), 0);
    popup.SetPos(5);  // 0.5 % rounds to 1 %
    EXPECT_EQ(popup.GetPos(), 5);
}

TEST_F(ProgressPopupTest, LowerBoundShowsZeroPercentWhileTheBarIsATenthFull)
{
    CProgressPopup popup(&m_owner, QStringLiteral("Splitting"));
    popup.SetRange(1, 10, 1);
    popup.SetPos(1);
    EXPECT_EQ(popup.windowTitle(), QStringLiteral("Splitting [0%]"));
    CGradientProgressBar* bar = popup.Bar();
    // The two measures differ on purpose of the check: Percent sees 1 - 1 = 0 steps done out of 9,
    // while the bar fills 25 of 250 px, as if the first of ten steps were already complete.
    EXPECT_EQ(CGradientProgressBar::FilledWidth(bar->Lower(), bar->Upper(), bar->GetPos(), 250), 25);
}

TEST_F(ProgressPopupTest, SitsAtTheOwnersBottomRightCorner)
{
    CProgressPopup popup(&m_owner, QStringLiteral("Uploading"));
    const QRect owner = m_owner.frameGeometry();
    // The popup's place is 40 px in from the right and 45 px up from the bottom of the owner's
    // frame. The sums use left() + width() because QRect::right() is one pixel less than that.
    EXPECT_EQ(
        popup.pos(),
        QPoint(owner.left() + owner.width() - popup.width() - 40, owner.top() + owner.height() - popup.height() - 45));
    EXPECT_TRUE(popup.isVisible());
}

// The argument of PumpMessages decides whether Escape cancels. A new key is posted for the second
// pump, so the result doesn't depend on the first one still being queued.
TEST_F(ProgressPopupTest, EscapeCancelsOnlyWhenThePumpIsAskedTo)
{
    CProgressPopup popup(&m_owner, QStringLiteral("Removing"));
    int notices = 0;
    QObject::connect(&popup, &CProgressPopup::userCancelled, [&notices] { ++notices; });
    popup.BeginModal();
    PostKey(&popup, Qt::Key_Escape);
    popup.PumpMessages(false);
    EXPECT_FALSE(popup.IsCancelled());
    PostKey(&popup, Qt::Key_Escape);
    popup.PumpMessages(true);
    EXPECT_TRUE(popup.IsCancelled());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(notices, 1);
}

TEST_F(ProgressPopupTest, ClickOnCancelCancelsOnce)
{
    CProgressPopup popup(&m_owner, QStringLiteral("Converting"));
    int notices = 0;
    QObject::connect(&popup, &CProgressPopup::userCancelled, [&notices] { ++notices; });
    popup.SetRange(0, 5, 1);
    popup.BeginModal();
    // Cancel is an element drawn in the popup and not a child widget, so its rectangle is in popup
    // coordinates and the click goes to the popup itself.
    const QPoint centre = popup.CancelElement()->GetRect().center();
    ClickOn(popup, centre);
    EXPECT_TRUE(popup.IsCancelled());
    EXPECT_FALSE(popup.isVisible());
    // The popup is already hidden, but sendEvent delivers to hidden widgets too, so this shows
    // that a late click raises no second notice.
    ClickOn(popup, centre);
    EXPECT_EQ(notices, 1);
}

TEST_F(ProgressPopupTest, ModalPopupBlocksOtherWindowsAndThePumpStopsAfterCancel)
{
    // Held by pointer so that the popup can be destroyed in mid-test and the state it leaves
    // behind examined.
    auto popup = std::make_unique<CProgressPopup>(&m_owner, QStringLiteral("Working"));
    popup->SetRange(0, 3, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    popup->BeginModal();
    EXPECT_EQ(QApplication::activeModalWidget(), popup.get());

    int handled = 0;
    // A zero timer fires only when events are dispatched, so the counter shows whether the pump
    // really ran the queue.
    QTimer::singleShot(0, [&handled] { ++handled; });
    popup->SetPos(1);
    popup->PumpMessages(true);
    EXPECT_EQ(handled, 1);  // the pump keeps the program alive between steps

    PostKey(popup.get(), Qt::Key_Escape);
    popup->PumpMessages(true);
    ASSERT_TRUE(popup->IsCancelled());
    // This timer is started after the cancel. The next pump must leave it waiting, with the count
    // still 1, and the plain processEvents after the popup is gone brings it to 2, so the event
    // was held back and not lost.
    QTimer::singleShot(0, [&handled] { ++handled; });
    popup->PumpMessages(true);
    EXPECT_EQ(handled, 1);  // nothing more runs inside the operation once it is cancelled
    popup.reset();
    QApplication::processEvents();
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(m_owner.isEnabled());
}

TEST_F(ProgressPopupTest, PopupThatNeverBecameModalLeavesTheOwnerAlone)
{
    // Shown by a step but never made modal, the popup blocks no window while it is up, and the
    // owner keeps whatever state it had, enabled or not, after it goes.
    for (const bool enabled : {true, false}) {
        m_owner.setEnabled(enabled);
        {
            CProgressPopup popup(&m_owner, QStringLiteral("Short"));
            popup.SetRange(0, 2, 1);
            popup.SetPos(1);
            ASSERT_TRUE(popup.isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(popup.windowModality(), Qt::NonModal);
        }
        // Lets events queued by the popup's destruction run first, so a late change to the owner
        // would still be seen by the checks.
        QApplication::processEvents();
        EXPECT_EQ(m_owner.isEnabled(), enabled);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    m_owner.setEnabled(true);
}

TEST_F(ProgressPopupTest, PaintsBlackWithTheBarAndTheCancelPicture)
{
    CProgressPopup popup(&m_owner, QStringLiteral("Adding"));
    popup.SetText(QStringLiteral("Adding watermark"));
    popup.SetRange(0, 10, 1);
    popup.SetPos(5);
    const QImage image = popup.grab().toImage();
    EXPECT_EQ(image.pixel(2, popup.height() - 3), qRgb(0, 0, 0));
    const QRect bar = popup.Bar()->geometry();
    // Position 5 of 0 to 10 fills about half the bar: 3 px from its left end lies in the green
    // part and 3 px from its right end in the white rest.
    EXPECT_EQ(image.pixel(bar.left() + 3, bar.top() + 2), qRgb(0, 125, 0));
    EXPECT_EQ(image.pixel(bar.right() - 3, bar.top() + 2), qRgb(255, 255, 255));
    // The element can reach below the window, as 60 against 56 in the layout test, and reading a
    // pixel outside the image is invalid, so the scan is clipped to the popup.
    const QRect cancel = popup.CancelElement()->GetRect() & popup.rect();
    int drawn = 0;
    for (int y = cancel.top(); y <= cancel.bottom(); ++y)
        for (int x = cancel.left(); x <= cancel.right(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                ++drawn;
    EXPECT_GT(drawn, 50);
}

TEST_F(ProgressPopupTest, ShorterTextLeavesNoTraceOfTheLongerOne)
{
    CProgressPopup popup(&m_owner, QStringLiteral("Adding"));
    popup.SetText(QStringLiteral("Adding headers and footers (10 / 200)"));
    popup.SetText(QStringLiteral("Done"));
    EXPECT_EQ(popup.Text(), QStringLiteral("Done"));
    const QImage image = popup.grab().toImage();
    // 12 and 8 are the left and top of the text in the layout. The 4 px of slack clear the last
    // glyph's edge, and the sampled row runs through the middle of the line, where remains of the
    // longer text would show.
    const int afterText = 12 + popup.fontMetrics().horizontalAdvance(QStringLiteral("Done")) + 4;
    const int line = 8 + popup.fontMetrics().height() / 2;
    for (int x = afterText; x < popup.width() - 2; ++x)
        ASSERT_EQ(image.pixel(x, line), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(popup.Text().size(), 4);
    // Text is cut to 511 characters, so 600 go in and 511 come back.
    popup.SetText(QString(600, u'x'));
    EXPECT_EQ(popup.Text().size(), 511);
}

}  // namespace
