/*
 * Exercises the button element from measuring and picture choice to painting, mouse input, menus,
 * popups and state updates. Static helpers are checked with plain numbers, while the rest drives
 * an element through direct calls such as OnLButtonDown and looks at its state, its pixels or the
 * commands its owner window recorded. Icon tests write small PDFs whose page colours show which
 * state picture was used. The menu factory and the command main window are shared by all buttons,
 * so a test that sets one clears it before it ends.
 */
#include "uikit/UiButton.h"

#include "TestIconFiles.h"
#include "WidgetEvents.h"
#include "common/TestEnvironment.h"
#include "uikit/UiCommandEvent.h"
#include "uikit/UiCommandUpdateEvent.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

using orvend::test::IconPageColor;
using orvend::test::SendKey;

// The window that owns elements: records the commands it receives and answers update queries.
class OwnerWindow : public QWidget {
public:
    std::vector<int> commands;
    // While false, update queries are swallowed without an answer, which stands for an owner that
    // has no handler for the command.
    bool answersUpdates = false;
    bool enable = true;
    int check = 0;

protected:
    bool event(QEvent* event) override
    {
        // Commands are noted as they arrive, so a test can check both their number and their
        // order.
        if (event->type() == CUiCommandEvent::EventType()) {
            commands.push_back(static_cast<CUiCommandEvent*>(event)->CommandId());
            return true;
        }
        if (event->type() == CUiCommandUpdateEvent::EventType()) {
            if (answersUpdates) {
                auto* update = static_cast<CUiCommandUpdateEvent*>(event);
                update->Enable(enable);
                update->SetCheck(check);
            }
            // Reports the query as handled even when no state was filled in; the element must then
            // keep the state it has.
            return true;
        }
        return QWidget::event(event);
    }
};

struct MeasureCase {
    int iw, ih, tw, th;
    bool withText, arrow;
    int cx, cy;
};

class MeasureContentTest : public testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureContentTest, AddsPaddingGapAndArrow)
{
    const MeasureCase c = GetParam();
    // Padding, gap and arrow width stay at their defaults, so the expected sizes below change with
    // those defaults.
    CUiButton::Metrics metrics;
    metrics.arrow = c.arrow;
    EXPECT_EQ(CUiButton::MeasureContent(c.iw, c.ih, c.tw, c.th, c.withText, metrics), QSize(c.cx, c.cy));
}

// First case: 32 for the icon, 2 for the gap, 40 for the text and 8 for padding make 82, and the
// taller part, 32, plus 8 makes 40. The arrow adds 12 to the width. Without text the icon gets
// just 2 each way, 34 × 34.
INSTANTIATE_TEST_SUITE_P(Measure, MeasureContentTest,
                         testing::Values(MeasureCase{32, 32, 40, 16, true, false, 82, 40},
                                         MeasureCase{32, 32, 40, 16, true, true, 94, 40},
                                         MeasureCase{32, 32, 40, 16, false, false, 34, 34},
                                         MeasureCase{32, 32, 0, 0, true, false, 40, 40},  // no gap without text
                                         MeasureCase{0, 0, 40, 16, true, false, 48, 24},  // no gap without icon
                                         MeasureCase{16, 16, 40, 30, true, false, 66, 38}));

TEST(UiButton, SeparatorMeasuresTwoByTwentyFour)
{
    CUiButton separator;
    separator.SetSeparator(1);
    int cx = 0, cy = 0;
    separator.Measure(&cx, &cy, 1);
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 24);
}

TEST(UiButton, MeasureTextNeedsAParentWindow)
{
    CUiButton element;
    element.Init("Open", {}, QRect(), nullptr, nullptr, {}, 1);
    // Starting at -1 shows that the zeros are written by MeasureText and not left over.
    int cx = -1, cy = -1;
    element.MeasureText(&cx, &cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    QWidget parent;
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    // This second Init passes an empty text, yet the width must still exceed 20, so "Open" from
    // the first Init has to survive it.
    element.Init({}, {}, QRect(), &parent, nullptr, {}, 1);
    element.SetFont(&font);
    element.MeasureText(&cx, &cy);
    // The bounds are loose because exact glyph widths depend on the fonts installed.
    EXPECT_GT(cx, 20);
    EXPECT_GE(cy, 14);
}

struct StatePictureCase {
    bool checked, disabled, hovered;
    // Tells which state pictures exist, in the order normal, hover, pressed or checked, disabled;
    // the result is an index into the same order.
    bool present[4];
    int picture;
};

class StatePictureTest : public testing::TestWithParam<StatePictureCase> {};

TEST_P(StatePictureTest, ChoosesByCheckedDisabledHover)
{
    const StatePictureCase c = GetParam();
    EXPECT_EQ(CUiButton::StatePicture(c.checked, c.disabled, c.hovered, c.present), c.picture);
}

// Checked comes first, then disabled, then hover. If the chosen slot is empty the normal picture
// is used: a disabled element without picture 3 gets 0.
INSTANTIATE_TEST_SUITE_P(
    States, StatePictureTest,
    testing::Values(StatePictureCase{false, false, false, {true, true, true, true}, 0},
                    StatePictureCase{false, false, true, {true, true, true, true}, 1},
                    StatePictureCase{true, false, true, {true, true, true, true}, 2},  // checked wins
                    StatePictureCase{false, true, true, {true, true, true, true}, 3},  // disabled over hover
                    StatePictureCase{true, true, false, {true, true, true, true}, 2},
                    StatePictureCase{false, true, false, {true, true, true, false}, 0},  // missing → normal
                    StatePictureCase{false, false, true, {true, false, false, false}, 0}));

class UiButtonIconTest : public testing::Test {
protected:
    // The PDF engine is loaded once for the whole suite, before a test renders an icon.
    static void SetUpTestSuite() { orvend::test::LoadEngineOnce(); }
    // The trailing slash lets the tests append file names directly.
    void SetUp() override { m_dir = QString::fromStdString(orvend::test::MakeScratchDir("kit")) + "/"; }
    QString m_dir;
};

QColor CentreOf(const QImage* image)
{
    // A missing picture gives an invalid colour, which a test can expect as QColor(). The pixel's
    // alpha is dropped, so the result compares equal to an opaque page colour.
    return image ? QColor(image->pixel(image->width() / 2, image->height() / 2)) : QColor();
}

TEST_F(UiButtonIconTest, TwoPageFileGivesItsSecondPageAsHover)
{
    const QString path = m_dir + "two.pdf";
    ASSERT_TRUE(orvend::test::WriteIconPdf(path, 2));
    CUiButton element;
    element.LoadStateIcons(path, 16, 16);
    element.OnMouseEnter();
    EXPECT_EQ(CentreOf(element.CurrentIcon()), IconPageColor(1));
    // The element is still hovered, but checked asks for slot 2. Two pages leave that slot empty,
    // so the normal picture comes back and not the hover one.
    element.SetChecked(1);
    EXPECT_EQ(CentreOf(element.CurrentIcon()), IconPageColor(0));  // no pressed page: normal
}

TEST_F(UiButtonIconTest, AFileThatDoesNotLoadKeepsThePreviousPictures)
{
    const QString path = m_dir + "four.pdf";
    // Six pages are more than the four states; page 3 is still the disabled picture below.
    ASSERT_TRUE(orvend::test::WriteIconPdf(path, 6));
    CUiButton element;
    element.LoadStateIcons(path, 20, 20);
    element.LoadStateIcons(m_dir + "missing.pdf", 20, 20);
    int cx = 0, cy = 0;
    element.GetIconSize(&cx, &cy);
    EXPECT_EQ(QSize(cx, cy), QSize(20, 20));
    element.Enable(0);
    // Disabled uses the fourth slot, which shows that the failed load did not clear the pictures.
    EXPECT_EQ(CentreOf(element.CurrentIcon()), IconPageColor(3));
    // A new file replaces all four, leaving slots its pages do not fill empty.
    const QString single = m_dir + "one.pdf";
    ASSERT_TRUE(orvend::test::WriteIconPdf(single, 1));
    element.LoadStateIcons(single, 20, 20);
    // The element is still disabled, so page 3 of the old file would show up here if its slot had
    // not been emptied.
    EXPECT_EQ(CentreOf(element.CurrentIcon()), IconPageColor(0));
}

TEST_F(UiButtonIconTest, InitLoadsTheIconAtTheKitSize)
{
    CUiButton element;
    // No icon size is set beforehand, so this checks the default of 32 × 32.
    element.Init({}, "Cancel", QRect(0, 0, 40, 40), nullptr, nullptr,
                 orvend::test::BuiltSkinDir() + "ProgressCtrl/CancelBtn.pdf", 10);
    int cx = 0, cy = 0;
    element.GetIconSize(&cx, &cy);
    EXPECT_EQ(QSize(cx, cy), QSize(32, 32));
    EXPECT_EQ(element.GetTooltip(), "Cancel");
}

TEST_F(UiButtonIconTest, PaintsTheIconCentredAndShiftedWhilePressed)
{
    const QString path = m_dir + "paint.pdf";
    ASSERT_TRUE(orvend::test::WriteIconPdf(path, 4));
    QWidget parent;
    CUiButton element;
    // Set before Init, which loads the pictures at the size known by then.
    element.SetIconSize(16, 16);
    element.Init({}, {}, QRect(10, 10, 40, 30), &parent, nullptr, path, 1);
    QImage canvas(80, 60, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        element.Paint(painter);
    }
    // Centred: x = 10 + (40 - 16) / 2 = 22, y = 10 + (30 - 16) / 2 = 17.
    EXPECT_EQ(QColor(canvas.pixel(22, 17)), IconPageColor(0));
    EXPECT_EQ(QColor(canvas.pixel(21, 17)), QColor(Qt::black));
    // The last pixel of the 16 × 16 icon: 22 + 15 = 37 and 17 + 15 = 32.
    EXPECT_EQ(QColor(canvas.pixel(37, 32)), IconPageColor(0));
    element.OnLButtonDown(0);
    // Wiped so that the unpressed icon from the first paint cannot be mistaken for the second.
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        element.Paint(painter);
    }
    // Pressing moves the icon by 2 pixels both ways, from (22, 17) to (24, 19), so (23, 18) is
    // background again.
    EXPECT_EQ(QColor(canvas.pixel(23, 18)), QColor(Qt::black));
    EXPECT_EQ(QColor(canvas.pixel(24, 19)), IconPageColor(0));
}

// An element not shown yet holds no pictures but measures as if it did; its first paint renders
// them. A released element does the same; a file that no longer loads leaves it without any.
TEST_F(UiButtonIconTest, DeferredOrReleasedPicturesAreRenderedWhenPainted)
{
    const QString path = m_dir + "later.pdf";
    ASSERT_TRUE(orvend::test::WriteIconPdf(path, 4));
    struct Case {
        const char* name;
        bool deferred;  // else loaded by Init and released
        bool fileGone;  // the file is removed before the paint
        // An invalid size stands for a paint that finds no pictures; the check below turns it into
        // 0 × 0.
        QSize paintedSize;
    };
    const Case cases[] = {{"deferred", true, false, QSize(16, 16)},
                          {"released", false, false, QSize(16, 16)},
                          {"deferred, file gone", true, true, QSize()},
                          {"released, file gone", false, true, QSize()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case works on its own copy, because some of them delete the file.
        const QString file = m_dir + c.name + ".pdf";
        ASSERT_TRUE(QFile::copy(path, file));
        QWidget parent;
        CUiButton element;
        element.SetIconSize(16, 16);
        // Deferral has to be chosen before Init, which would otherwise load the pictures at once.
        element.SetIconsDeferred(c.deferred ? 1 : 0);
        element.Init({}, {}, QRect(10, 10, 40, 30), &parent, nullptr, file, 1);
        if (!c.deferred) {
            ASSERT_TRUE(element.HoldsStateIcons());
            element.ReleaseStateIcons();
        }
        EXPECT_FALSE(element.HoldsStateIcons());
        EXPECT_EQ(element.CurrentIcon(), nullptr);
        int cx = 0, cy = 0;
        // Layout can run before the first paint, so the size must be right without any picture
        // being held.
        element.GetIconSize(&cx, &cy);
        EXPECT_EQ(QSize(cx, cy), QSize(16, 16)) << "measured as if the pictures were there";
        if (c.fileGone) {
            ASSERT_TRUE(QFile::remove(file));
        }
        QImage canvas(80, 60, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            element.Paint(painter);
        }
        // True even when the file is gone: it says that loading is no longer pending, not that
        // pictures exist. The size of 0 × 0 below tells the two apart.
        EXPECT_TRUE(element.HoldsStateIcons());
        element.GetIconSize(&cx, &cy);
        EXPECT_EQ(QSize(cx, cy), c.paintedSize.isValid() ? c.paintedSize : QSize(0, 0));
        const QColor centre = c.fileGone ? QColor(Qt::black) : IconPageColor(0);
        EXPECT_EQ(QColor(canvas.pixel(22, 17)), centre);
        element.Enable(0);
        // Checks the fourth picture too, so the late load must fill the other states and not just
        // the one painted.
        EXPECT_EQ(CentreOf(element.CurrentIcon()), c.fileGone ? QColor() : IconPageColor(3));
    }
}

TEST(UiButtonPaint, SeparatorIsAGreyLineThroughTheMiddle)
{
    CUiButton separator;
    separator.SetSeparator(1);
    separator.SetRect(QRect(10, 0, 4, 24));
    QImage canvas(30, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    separator.Paint(painter);
    painter.end();
    // The line lies at 10 + 4 / 2 = 12, and the column to its left stays white.
    EXPECT_EQ(QColor(canvas.pixel(12, 10)), QColor(168, 168, 168));
    EXPECT_EQ(QColor(canvas.pixel(11, 10)), QColor(Qt::white));
}

TEST(UiButtonPaint, ArrowWithoutBitmapIsADarkTriangleAtTheRightEnd)
{
    QWidget parent;
    CUiButton element;
    element.Init({}, {}, QRect(0, 0, 60, 24), &parent, nullptr, {}, 1);
    element.SetDropDownArrow(1);
    QImage canvas(60, 24, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    element.Paint(painter);
    painter.end();
    // The 12 × 12 box spans x 48..59, y 6..17; the triangle's top row is at y 10.
    EXPECT_EQ(QColor(canvas.pixel(54, 11)), QColor(54, 54, 54));
    // Inside the arrow's box but above the triangle, so the box itself must not be filled.
    EXPECT_EQ(QColor(canvas.pixel(54, 8)), QColor(Qt::white));
    EXPECT_EQ(QColor(canvas.pixel(40, 11)), QColor(Qt::white));
}

TEST(UiButtonMouse, ClickSendsTheCommandToTheOwnerOrTheMainWindow)
{
    OwnerWindow owner;
    OwnerWindow mainWindow;
    // Shared by all buttons and pointing at a local window, so it is reset to nullptr before that
    // window is destroyed.
    SetCommandMainWindow(&mainWindow);
    CUiButton owned;
    owned.Init("A", {}, QRect(0, 0, 20, 20), &owner, &owner, {}, 33941);
    owned.OnLButtonDown(0);
    EXPECT_TRUE(owned.IsPressed());
    owned.OnLButtonUp(0);
    EXPECT_FALSE(owned.IsPressed());
    EXPECT_EQ(owner.commands, std::vector<int>{33941});

    CUiButton orphan;
    // The owner is still the window here, but the target is null; the command then goes to the
    // main window and not to the owner.
    orphan.Init("B", {}, QRect(0, 0, 20, 20), &owner, nullptr, {}, 57601);
    orphan.OnLButtonDown(0);
    orphan.OnLButtonUp(0);
    EXPECT_EQ(mainWindow.commands, std::vector<int>{57601});
    SetCommandMainWindow(nullptr);
}

TEST(UiButtonMouse, DisabledOrHiddenElementsIgnoreTheMouse)
{
    OwnerWindow owner;
    CUiButton element;
    element.Init("A", {}, QRect(0, 0, 20, 20), &owner, &owner, {}, 5);
    // The whole click is played on a disabled element, then on an enabled but hidden one, so each
    // condition is tested without the other.
    element.Enable(0);
    element.OnMouseEnter();
    element.OnLButtonDown(0);
    element.OnLButtonUp(0);
    EXPECT_FALSE(element.IsHovered());
    EXPECT_TRUE(owner.commands.empty());
    element.Enable(1);
    element.SetVisible(0);
    element.OnLButtonDown(0);
    element.OnLButtonUp(0);
    EXPECT_TRUE(owner.commands.empty());
    // A release without a press on the element is not a click either.
    element.SetVisible(1);
    // The element is enabled and visible by now, so the missing press is the sole reason for
    // silence.
    element.OnLButtonUp(0);
    EXPECT_TRUE(owner.commands.empty());
}

TEST(UiButtonMouse, LeavingClearsHoverAndPress)
{
    OwnerWindow owner;
    CUiButton element;
    element.Init("A", {}, QRect(0, 0, 20, 20), &owner, &owner, {}, 5);
    element.OnMouseEnter();
    element.OnLButtonDown(0);
    // Leaving cancels the press, so letting the button go afterwards is no click.
    element.OnMouseLeave();
    EXPECT_FALSE(element.IsHovered());
    EXPECT_FALSE(element.IsPressed());
    element.OnLButtonUp(0);
    EXPECT_TRUE(owner.commands.empty());
}

TEST(UiButtonMouse, DropDownOpensItsMenuOnThePressAndSendsNothingOnTheRelease)
{
    OwnerWindow owner;
    std::vector<int> menusAsked;
    // The lambda holds a reference to a local vector, which is why the factory must be cleared
    // before the test returns.
    CUiButton::SetMenuFactory([&](int menuId, QWidget*) -> QMenu* {
        menusAsked.push_back(menuId);
        return nullptr;  // nothing to show in the test: a tracked menu would wait for the user
    });
    CUiButton element;
    element.Init("File", {}, QRect(0, 0, 40, 20), &owner, &owner, {}, 34001);
    element.SetMenuId(577);
    element.OnLButtonDown(0);
    // The menu is requested during the press; the release must then not send 34001 as an ordinary
    // button would.
    EXPECT_EQ(menusAsked, std::vector<int>{577});
    element.OnLButtonUp(0);
    EXPECT_TRUE(owner.commands.empty());
    CUiButton::SetMenuFactory(nullptr);
}

TEST(UiButtonMouse, DropDownMenuLeavesOutRemovedCommandsAndSendsTheChosenOne)
{
    OwnerWindow owner;
    owner.resize(300, 200);
    owner.show();
    CUiButton::SetMenuFactory([](int, QWidget* parent) {
        auto* menu = new QMenu(parent);
        for (int id : {33010, 33011, 33012})
            menu->addAction(QString::number(id))->setData(id);
        return menu;
    });
    CUiButton element;
    element.Init("File", {}, QRect(20, 30, 40, 20), &owner, &owner, {}, 34001);
    element.SetMenuId(577);
    // Makes the owner receive the chosen command, with no main window set in this test.
    element.SetMenuOwnerIsMainWindow(0);
    element.SetRemovedCommands({33011});
    QStringList shown;
    QPoint shownAt;
    // Queued before the press, because OnLButtonDown returns only after the menu has closed. The
    // lambda runs inside the menu's event loop, while the locals it refers to are still alive.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            shown.append(action->text());
        shownAt = menu->pos();
        // With 33011 left out the last entry is 33012, the command expected below.
        menu->setActiveAction(menu->actions().last());
        SendKey(menu, Qt::Key_Return);
    });
    element.OnLButtonDown(0);
    EXPECT_EQ(shown, QStringList({"33010", "33012"}));
    // The element starts at y 30 and is 20 high, so the menu's top is at 50.
    EXPECT_EQ(shownAt, owner.mapToGlobal(QPoint(20, 50)));  // under the element's left edge
    EXPECT_EQ(owner.commands, std::vector<int>{33012});
    CUiButton::SetMenuFactory(nullptr);
}

TEST(UiButtonCommandUi, TheOwnerEnablesAndChecks)
{
    OwnerWindow owner;
    CUiButton element;
    element.Init("A", {}, QRect(0, 0, 20, 20), &owner, &owner, {}, 33099);
    element.UpdateCmdUI();  // an owner without a handler changes nothing
    EXPECT_FALSE(element.IsDisabled());
    EXPECT_FALSE(element.IsChecked());
    owner.answersUpdates = true;
    owner.enable = false;
    owner.check = 1;
    element.UpdateCmdUI();
    EXPECT_TRUE(element.IsDisabled());
    EXPECT_TRUE(element.IsChecked());
    // From here on the owner's answer can no longer change the check mark, so it stays set
    // although the owner now says 0.
    element.SetCheckable(0);
    owner.check = 0;
    element.UpdateCmdUI();
    EXPECT_TRUE(element.IsChecked());  // checking requests are ignored once not checkable
}

TEST(UiButtonPopup, GoesCentredOnePixelBelowTheElement)
{
    // Centre of the element 100 + 20 = 120, less half the popup's 120, gives x 60; y is 50 + 30 +
    // 1 = 81. In the second line the odd width rounds down: 33 / 2 = 16, less 5, gives 11.
    EXPECT_EQ(CUiButton::PopupPosition(QRect(100, 50, 40, 30), QSize(120, 60)), QPoint(60, 81));
    EXPECT_EQ(CUiButton::PopupPosition(QRect(0, 0, 33, 10), QSize(10, 10)), QPoint(11, 11));
}

TEST(UiButtonPopup, ShownOnClickAndOnHoverOnlyWhenFlagsAllow)
{
    OwnerWindow owner;
    QWidget popup;
    popup.resize(50, 20);
    CUiButton element;
    element.Init("A", {}, QRect(0, 0, 20, 20), &owner, &owner, {}, 5);
    element.SetPopup(&popup, CUiButton::kPopupOnHoverWhenChecked);
    element.OnMouseEnter();
    EXPECT_FALSE(popup.isVisible());  // not checked yet
    // The popup is decided when the mouse enters, so the element is left and entered again after
    // its state changes.
    element.OnMouseLeave();
    element.SetChecked(1);
    element.OnMouseEnter();
    EXPECT_TRUE(popup.isVisible());
    popup.hide();
    element.OnLButtonDown(0);
    element.OnLButtonUp(0);
    EXPECT_FALSE(popup.isVisible());  // no click flag
    // The element is still checked, so hovering would open the popup if the never-on-hover flag
    // did not take precedence. The click flag works independently of both.
    element.SetPopup(&popup,
                     CUiButton::kPopupOnClick | CUiButton::kPopupNeverOnHover | CUiButton::kPopupOnHoverWhenChecked);
    element.OnMouseLeave();
    element.OnMouseEnter();
    EXPECT_FALSE(popup.isVisible());
    element.OnLButtonDown(0);
    element.OnLButtonUp(0);
    EXPECT_TRUE(popup.isVisible());
}

}  // namespace

namespace {

// Counts the paint events its widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the paint event go on to the widget, so counting does not change what is
        // drawn.
        return false;
    }
};

}  // namespace

TEST(UiButtonUpdate, TheIdleUpdateRepaintsOnlyWhatItChanged)
{
    OwnerWindow owner;
    owner.resize(100, 40);
    owner.answersUpdates = true;
    CUiButton element;
    element.Init("A", {}, QRect(0, 0, 40, 20), &owner, &owner, {}, 1);
    owner.show();
    // Works off the paints caused by showing the window before the counter is installed.
    QApplication::processEvents();
    PaintCounter counter;
    owner.installEventFilter(&counter);
    // The owner answers the same state again and again, as the idle timer asks.
    for (int i = 0; i < 3; ++i) {
        element.UpdateCmdUI();
        // Repaints are queued, so the events are processed after each update; otherwise a needless
        // one would go unnoticed.
        QApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);
    owner.enable = false;
    element.UpdateCmdUI();
    QApplication::processEvents();
    EXPECT_TRUE(element.IsDisabled());
    // One real change gives one paint, so the update neither skips the repaint nor asks for it
    // twice in separate rounds.
    EXPECT_EQ(counter.paints, 1);
}
