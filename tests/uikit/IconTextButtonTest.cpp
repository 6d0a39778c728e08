/*
 * Covers the icon and text button through simulated mouse input and grabbed pixels: toggle groups,
 * the pressed offset, the disabled look, the icon chosen for each state, layout arithmetic and
 * text drawing. Ground and face get contrasting colours, so one pixel tells which of them was
 * painted there. MakeTextIcon supplies PDFs whose page colours identify the icon on show. Tests
 * that go through several states undo one before entering the next, because states can mask each
 * other.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "TestIconFiles.h"
#include "WidgetEvents.h"
#include "common/TestEnvironment.h"
#include "uikit/IconTextButton.h"

using namespace orvend::test;

namespace {

QColor PixelAt(QWidget& widget, const QPoint& point)
{
    return widget.grab().toImage().pixelColor(point);
}

QString MakeTextIcon(int pages)
{
    LoadEngineOnce();
    const QString path = QDir(QString::fromStdString(MakeScratchDir("itb"))).filePath("icon.pdf");
    EXPECT_TRUE(WriteIconPdf(path, pages));
    return path;
}

}  // namespace

TEST(IconTextButtonTest, ClickOnTogglePeerChecksItAndUnchecksTheOtherBeforeTheOwnerHears)
{
    CIconTextButton first, second;
    for (CIconTextButton* button : {&first, &second}) {
        button->resize(60, 30);
        button->SetToggle(true);
    }
    first.AddGroupPeer(&second);
    second.AddGroupPeer(&first);
    first.SetChecked(true);

    // The slot records both check states at the moment clicked is emitted. Looking after the click
    // would not show whether the group had been updated before or after the owner was told.
    std::vector<std::pair<bool, bool>> statesSeenByOwner;
    QObject::connect(&second, &QPushButton::clicked,
                     [&] { statesSeenByOwner.emplace_back(first.IsChecked(), second.IsChecked()); });
    SendClick(&second, QPoint(30, 15));

    // Stops the test if the signal did not arrive exactly once, since the next line reads element
    // 0.
    ASSERT_EQ(statesSeenByOwner.size(), 1u);
    EXPECT_EQ(statesSeenByOwner[0], std::make_pair(false, true));
}

TEST(IconTextButtonTest, AddGroupPeerIgnoresNullSelfAndDuplicates)
{
    CIconTextButton a, b;
    a.SetToggle(true);
    a.resize(40, 20);
    a.AddGroupPeer(nullptr);
    a.AddGroupPeer(&a);
    a.AddGroupPeer(&b);
    a.AddGroupPeer(&b);
    b.SetChecked(true);
    SendClick(&a, QPoint(5, 5));
    // If a were kept in its own peer list, unchecking the peers could clear the check that the
    // click has just set.
    EXPECT_TRUE(a.IsChecked());
    EXPECT_FALSE(b.IsChecked());
}

TEST(IconTextButtonTest, NonToggleFaceMovesByTwoPixelsWhilePressedToggleDoesNot)
{
    for (bool toggle : {false, true}) {
        // A new button for each pass, so no pressed or toggle state carries over from the first
        // mode to the second.
        CIconTextButton button;
        button.resize(40, 40);
        button.SetToggle(toggle);
        button.SetGroundColor(0x0000FF);  // red ground
        button.SetBkColors(0x00FF00, 0x00FF00, 0x00FF00);  // green face
        SendMousePress(&button, QPoint(20, 20));
        ASSERT_TRUE(button.isDown());
        // Just inside the top-left rounded corner of the unmoved face.
        const QColor corner = PixelAt(button, QPoint(1, 3));
        // Red at (1,3) means the face has moved away and bared the ground: shifted by 2 it starts
        // at x = 2. The comparison therefore expects red for the plain button and no red for the
        // toggle.
        EXPECT_EQ(corner == QColor(255, 0, 0), !toggle) << "toggle " << toggle;
        SendMouseRelease(&button, QPoint(20, 20));
    }
}

TEST(IconTextButtonTest, DisabledButtonShowsOnlyTheGroundNoRoundedFill)
{
    CIconTextButton button;
    button.resize(40, 30);
    button.SetGroundColor(0x0000FF);
    button.SetBkColors(0x00FF00, 0x00FF00, 0x00FF00);
    EXPECT_EQ(PixelAt(button, QPoint(20, 15)), QColor(0, 255, 0));
    button.setEnabled(false);
    // The same pixel was green while enabled, so red here proves that the face is skipped and not
    // merely drawn in another shade.
    EXPECT_EQ(PixelAt(button, QPoint(20, 15)), QColor(255, 0, 0));
}

TEST(IconTextButtonTest, TwoPageIconShowsItsSecondPageOnlyWhileDisabled)
{
    CIconTextButton button;
    button.resize(40, 40);
    button.SetIconSize(16, 16);
    button.SetIcon(MakeTextIcon(2));
    ASSERT_FALSE(button.Icons()[CIconTextButton::NormalIcon].isNull());
    EXPECT_TRUE(button.Icons()[CIconTextButton::HotIcon].isNull());
    EXPECT_FALSE(button.Icons()[CIconTextButton::DisabledIcon].isNull());

    // A 16 × 16 icon centred in the 40 × 40 button spans 12 to 27 on both axes, so (20,20) lies
    // well inside it.
    const QPoint centre(20, 20);
    EXPECT_EQ(PixelAt(button, centre), IconPageColor(0));
    SendEnter(&button);
    EXPECT_EQ(PixelAt(button, centre), IconPageColor(0)) << "hover falls back to the normal icon";
    SendLeave(&button);
    button.setEnabled(false);
    EXPECT_EQ(PixelAt(button, centre), IconPageColor(1));
}

TEST(IconTextButtonTest, FourPageIconPutsEachPageIntoItsState)
{
    CIconTextButton button;
    button.resize(40, 40);
    // Six pages are written although the states checked here use pages 1, 2 and 3, so surplus
    // pages must not disturb the mapping.
    button.SetIcon(MakeTextIcon(6));
    const QPoint centre(20, 20);
    SendEnter(&button);
    EXPECT_EQ(PixelAt(button, centre), IconPageColor(1));
    SendLeave(&button);
    // The checked state shows the third page even though SetToggle was not called.
    button.SetChecked(true);
    EXPECT_EQ(PixelAt(button, centre), IconPageColor(2));
    button.SetChecked(false);
    button.setEnabled(false);
    EXPECT_EQ(PixelAt(button, centre), IconPageColor(3));
}

TEST(IconTextButtonTest, MissingIconFileKeepsTheButtonWithoutIcons)
{
    CIconTextButton button;
    button.SetIcon(QStringLiteral("/nonexistent/icon.pdf"));
    // A file that cannot be loaded must leave null images in the slots, not stale or partly filled
    // ones.
    for (const QImage& icon : button.Icons())
        EXPECT_TRUE(icon.isNull());
}

TEST(IconTextButtonTest, LayoutArithmetic)
{
    const QRect r(0, 0, 100, 30);
    // Centred: (100 - 16) / 2 = 42 and (30 - 16) / 2 = 7. The left position needs both flags; with
    // the last one false the icon returns to the centre.
    EXPECT_EQ(CIconTextButton::IconPosition(r, QSize(16, 16), false, true), QPoint(42, 7));
    EXPECT_EQ(CIconTextButton::IconPosition(r, QSize(16, 16), true, true), QPoint(4, 7));
    EXPECT_EQ(CIconTextButton::IconPosition(r, QSize(16, 16), true, false), QPoint(42, 7));
    // Pressed face: the icon-left position stays at x = 4 of the window.
    EXPECT_EQ(CIconTextButton::IconPosition(r.translated(2, 2), QSize(16, 16), true, true), QPoint(4, 9));
    EXPECT_EQ(CIconTextButton::OutlineRect(r, 1, false), QRectF(0, 0, 99, 29));
    // The origin stays at (0,0) while the size shrinks, by 1 pixel in the case above and by 4 in
    // this one.
    EXPECT_EQ(CIconTextButton::OutlineRect(r, 2, true), QRectF(0, 0, 96, 26));
}

TEST(IconTextButtonTest, TextNeedsAFont)
{
    CIconTextButton button;
    button.resize(80, 30);
    button.setText(QStringLiteral("WWWW"));
    button.SetTextColors(0x000000, 0x000000);
    // Counts pixels with a grey value below 80, each true comparison adding 1. Black text is the
    // expected source of such pixels, so the count stands for visible text.
    auto darkPixels = [&button] {
        const QImage image = button.grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 80;
        return dark;
    };
    // Text and colours are already set, so a count of 0 shows that nothing is drawn until SetFont
    // is called.
    EXPECT_EQ(darkPixels(), 0);
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    button.SetFont(&font);
    // A low bound is enough to prove that text appeared, without depending on exact glyph shapes
    // or smoothing.
    EXPECT_GT(darkPixels(), 10);
}
