/*
 * Checks the page bar on two levels: the step arithmetic through a table of page counts and
 * positions, and the live widget by sending it mouse and key events and reading back the page, the
 * edit text, the button states and the notifications. Most widget tests sit the pane in an owner
 * that counts step commands, so clicks can be matched with what was reported. Pages count from
 * zero in the code and from one in the edit. The engine and the skin folder are set up once,
 * before the first pane is created.
 */
#include "uikit/PageNavPane.h"

#include "TestIconFiles.h"
#include "uikit/IconTextButton.h"
#include "uikit/SkinImageCache.h"
#include "uikit/UiCommandEvent.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using Step = CPageNavPane::PageStep;

struct StepCase {
    Step step;
    int count, current;
    int expectedPage;
    bool firstPrevious, nextLast;
};

class PageStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(PageStepTest, MovesAndEnablesAsTheBarDoes)
{
    const StepCase c = GetParam();
    const CPageNavPane::StepResult result = CPageNavPane::Step(c.step, c.count, c.current);
    EXPECT_EQ(result.current, c.expectedPage);
    EXPECT_EQ(result.firstAndPreviousEnabled, c.firstPrevious);
    EXPECT_EQ(result.nextAndLastEnabled, c.nextLast);
}

// The flags follow the direction of the step and not just the page reached. With one page, Next
// ends on page 0 with first/previous on and next/last off, while First ends on the same page 0
// with the flags the other way round. Only a count of 0 turns both pairs off.
INSTANTIATE_TEST_SUITE_P(
    Steps, PageStepTest,
    testing::Values(StepCase{Step::First, 5, 3, 0, false, true}, StepCase{Step::Previous, 5, 3, 2, true, true},
                    StepCase{Step::Previous, 5, 1, 0, false, true},
                    StepCase{Step::Previous, 5, 0, 0, false, true},  // stays on the first page
                    StepCase{Step::Next, 5, 2, 3, true, true}, StepCase{Step::Next, 5, 3, 4, true, false},
                    StepCase{Step::Next, 5, 4, 4, true, false},  // stays on the last page
                    StepCase{Step::Last, 5, 0, 4, true, false}, StepCase{Step::Next, 1, 0, 0, true, false},  // one page
                    StepCase{Step::Last, 1, 0, 0, true, false}, StepCase{Step::First, 1, 0, 0, false, true},
                    StepCase{Step::Last, 0, 0, 0, false, false},  // no pages: never page −1
                    StepCase{Step::Next, 0, 0, 0, false, false}));

// The window the bar reports to.
class PreviewOwner : public QWidget {
public:
    int steps = 0;

protected:
    bool event(QEvent* event) override
    {
        // The type is compared before the cast, because the event may be treated as a
        // CUiCommandEvent only once its type says so. Returning true marks the command as handled;
        // everything else goes on to QWidget.
        if (event->type() == CUiCommandEvent::EventType() &&
            static_cast<CUiCommandEvent*>(event)->CommandId() == CPageNavPane::kPageStepCommand) {
            ++steps;
            return true;
        }
        return QWidget::event(event);
    }
};

// Both events are delivered by direct calls, so the click has been handled when this returns and a
// test can check the outcome on its next line without running the event loop.
void Click(QWidget* button)
{
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    // A release names the left button as its cause but reports no button as still held, unlike the
    // press.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}

class PageNavPaneTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        orvend::test::LoadEngineOnce();
        CSkinImageCache::GetInstance()->SetBaseDir(orvend::test::BuiltSkinDir());
    }
};

TEST_F(PageNavPaneTest, OnePageDocumentStillNotifiesEveryClick)
{
    PreviewOwner owner;
    CPageNavPane pane(&owner);
    pane.Init(&owner, 1, 0);
    owner.show();
    // Next cannot leave page 0 here, yet it sends a command and turns next and last off. First
    // stays enabled, so its click brings the count to 2 and then disables Previous.
    Click(pane.NextButton());
    EXPECT_EQ(pane.GetCurPage(), 0);
    EXPECT_FALSE(pane.NextButton()->isEnabled());
    EXPECT_FALSE(pane.LastButton()->isEnabled());
    EXPECT_EQ(owner.steps, 1);
    Click(pane.FirstButton());
    Click(pane.PreviousButton());  // disabled by the first step: no click
    EXPECT_EQ(owner.steps, 2);
    EXPECT_EQ(pane.PageEdit()->text(), "1");
}

TEST_F(PageNavPaneTest, StepsShowTheOneBasedPageAndSignal)
{
    PreviewOwner owner;
    CPageNavPane pane(&owner);
    // Index 4 of 12 shows as "5". Last goes to index 11, shown as "12", and Previous from there to
    // 10, which enables Next again.
    pane.Init(&owner, 12, 4);
    EXPECT_EQ(pane.PageEdit()->text(), "5");
    int signalled = 0;
    QObject::connect(&pane, &CPageNavPane::pageStepped, [&] { ++signalled; });
    owner.show();
    Click(pane.LastButton());
    EXPECT_EQ(pane.GetCurPage(), 11);
    EXPECT_EQ(pane.PageEdit()->text(), "12");
    Click(pane.PreviousButton());
    EXPECT_EQ(pane.GetCurPage(), 10);
    EXPECT_TRUE(pane.NextButton()->isEnabled());
    EXPECT_EQ(owner.steps, 2);
    EXPECT_EQ(signalled, 2);
}

TEST_F(PageNavPaneTest, NoPagesNeverMovesToPageMinusOne)
{
    PreviewOwner owner;
    CPageNavPane pane(&owner);
    pane.Init(&owner, 0, 0);
    owner.show();
    // Unlike the one-page document, where a click that cannot move still notifies, a document
    // without pages sends no command at all.
    Click(pane.LastButton());
    EXPECT_EQ(pane.GetCurPage(), 0);
    EXPECT_EQ(owner.steps, 0);
    EXPECT_FALSE(pane.LastButton()->isEnabled());
    EXPECT_FALSE(pane.FirstButton()->isEnabled());
}

TEST_F(PageNavPaneTest, SetCurPageOutsideTheDocumentChangesNothing)
{
    CPageNavPane pane;
    pane.Init(nullptr, 3, 1);
    // Valid indexes for three pages are 0 to 2, so 3 and −1 are both ignored and the edit keeps
    // showing "2".
    pane.SetCurPage(3);
    pane.SetCurPage(-1);
    EXPECT_EQ(pane.GetCurPage(), 1);
    EXPECT_EQ(pane.PageEdit()->text(), "2");
    pane.SetCurPage(2);
    EXPECT_EQ(pane.PageEdit()->text(), "3");
}

TEST_F(PageNavPaneTest, EscapeDoesNotCloseTheDialogItSitsIn)
{
    QDialog dialog;
    CPageNavPane pane(&dialog);
    pane.Init(&dialog, 3, 0);
    dialog.show();
    // Qt hands a key event that a child ignores on to its parent, and QDialog closes on Escape.
    // The dialog would vanish if either the edit or the pane let the key through.
    for (QWidget* receiver : {static_cast<QWidget*>(pane.PageEdit()), static_cast<QWidget*>(&pane)}) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(receiver, &escape);
    }
    EXPECT_TRUE(dialog.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);  // the dialog itself still closes on Escape
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PageNavPaneTest, PaintsItsGroundOutlineAndButtonPictures)
{
    CPageNavPane pane;
    pane.Init(nullptr, 3, 0);
    const QImage image = pane.grab().toImage();
    // Fatal on a mismatch, since the pixel reads below use widget coordinates directly as image
    // coordinates.
    ASSERT_EQ(image.size(), QSize(206, 39));
    EXPECT_EQ(QColor(image.pixel(100, 2)), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(QColor(image.pixel(0, 20)), QColor(0xC0, 0xC0, 0xC0));
    // The first-page picture draws dark line art somewhere in its button.
    const QRect button = pane.FirstButton()->geometry();
    // Counting pixels darker than grey 120 avoids tying the test to the exact shape of the
    // picture; more than ten are enough to show that it was drawn.
    int dark = 0;
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            if (qGray(image.pixel(x, y)) < 120)
                ++dark;
    EXPECT_GT(dark, 10);
}

}  // namespace
