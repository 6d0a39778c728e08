// Skin button: colour choice by state, hover, Enter, the busy icon's place and its steps.
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "tests/uikit/TestIconFiles.h"
#include "uikit/SkinButton.h"

namespace {

// Hover is simulated by sending the event directly, so the result doesn't depend on where the real
// pointer is and the window needn't be shown.
void Enter(QWidget& widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&widget, &enter);
}

void Leave(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

// The button belongs to the parent, which deletes it, so the returned pointer is good only while
// the parent lives.
CSkinButton* PrimaryButton(QWidget* parent)
{
    auto* button = new CSkinButton(QStringLiteral("OK"), parent);
    button->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover, CSkinButton::kPrimaryBkDisabled);
    button->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                          CSkinButton::kPrimaryTextDisabled);
    // The pixel tests rely on this size: (6, 18) is at mid-height, left of the centred text, and
    // (60, 0) is on the top line of the frame.
    button->resize(120, 36);
    return button;
}

TEST(SkinButtonTest, PrimaryButtonIsPurpleAndLighterWhileHovered)
{
    QWidget window;
    CSkinButton* button = PrimaryButton(&window);
    // Away from the text: the fill colour.
    EXPECT_EQ(button->grab().toImage().pixel(6, 18), qRgb(192, 143, 255));
    Enter(*button);
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(button->grab().toImage().pixel(6, 18), qRgb(211, 177, 255));
    Leave(*button);
    EXPECT_FALSE(button->IsHovered());
    EXPECT_EQ(button->grab().toImage().pixel(6, 18), qRgb(192, 143, 255));
}

// Disabled takes precedence over hover for fill, frame and text alike. On an enabled button hover
// changes the fill, while the frame stays in the normal colour.
TEST(SkinButtonTest, DisabledButtonUsesDisabledColoursEvenWhenHovered)
{
    QWidget window;
    CSkinButton* button = PrimaryButton(&window);
    button->setEnabled(false);
    Enter(*button);
    EXPECT_EQ(button->FillColour(), CSkinButton::kPrimaryBkDisabled);
    EXPECT_EQ(button->FrameColour(), CSkinButton::kPrimaryBkDisabled);
    EXPECT_EQ(button->TextColour(), CSkinButton::kPrimaryTextDisabled);
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixel(6, 18), qRgb(231, 231, 231));
    EXPECT_EQ(image.pixel(60, 0), qRgb(231, 231, 231));  // frame
}

TEST(SkinButtonTest, EnabledFrameKeepsTheNormalColourWhileHovered)
{
    QWidget window;
    CSkinButton* button = PrimaryButton(&window);
    Enter(*button);
    EXPECT_EQ(button->grab().toImage().pixel(60, 0), qRgb(192, 143, 255));
}

TEST(SkinButtonTest, EnterClicksTheFocusedButton)
{
    QWidget window;
    CSkinButton* button = PrimaryButton(&window);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // The key press alone makes the click; no release is sent. Sending it straight to the button
    // also avoids the need for an active window with real focus.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(clicks, 1);
}

// The icon's left is (width - text width) / 2 - 32 and its top (height - 24) / 2, both in whole
// pixels rounded down. For 121 x 35 with 10 px of text that is 111 / 2 = 55, less 32, and 11 / 2 =
// 5.
TEST(SkinButtonTest, BusyIconSitsThirtyTwoPixelsLeftOfTheText)
{
    EXPECT_EQ(CSkinButton::SpinIconRect(QSize(120, 36), 0), QRect(60 - 32, 6, 24, 24));
    EXPECT_EQ(CSkinButton::SpinIconRect(QSize(120, 36), 40), QRect(40 - 32, 6, 24, 24));
    EXPECT_EQ(CSkinButton::SpinIconRect(QSize(121, 35), 10), QRect(55 - 32, 5, 24, 24));
}

TEST(SkinButtonTest, SpinTurnsFortyDegreesAStepAndNineStepsATurn)
{
    CSkinButton button;
    button.StartSpin(300);
    EXPECT_TRUE(button.IsSpinning());
    // The steps are made by hand, and no event loop runs here to let a timer add one. Eight steps
    // of 40 give 320, and the ninth reaches 360, which wraps to 0.
    for (int step = 0; step < 8; ++step)
        button.AdvanceSpin();
    EXPECT_EQ(button.Angle(), 320);
    button.AdvanceSpin();
    EXPECT_EQ(button.Angle(), 0);
    button.StopSpin();
    EXPECT_FALSE(button.IsSpinning());
}

}  // namespace

namespace {

TEST(SkinButtonPictureTest, SpinningButtonDrawsTheBusyIconLeftOfItsText)
{
    // The busy icon is a PDF, so the engine has to be loaded before the button can draw it.
    orvend::test::LoadEngineOnce();
    QWidget window;
    auto* button = new CSkinButton(QStringLiteral("Sign in"), &window);
    button->SetBkColors(CSkinButton::kSecondaryBkNormal, CSkinButton::kSecondaryBkHover,
                        CSkinButton::kSecondaryBkDisabled);
    button->SetTextColors(CSkinButton::kSecondaryText, CSkinButton::kSecondaryText, CSkinButton::kSecondaryText);
    button->resize(200, 40);
    button->SetIconPath(orvend::test::BuiltSkinDir() + QStringLiteral("Loading_Mini.pdf"));
    const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
    // The same calculation as the button's own, from the width of the text in the button's font.
    // The icon is 24 px wide and starts 32 px before the text, which leaves a gap of 8 px.
    const QRect icon = CSkinButton::SpinIconRect(button->size(), textWidth);
    // Counts the pixels in the icon's place that aren't the plain secondary fill.
    auto differing = [&](const QImage& image) {
        int count = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                if (image.pixel(x, y) != qRgb(247, 247, 247))
                    ++count;
        return count;
    };
    // Zero before the spin proves that neither text nor frame reaches into this rectangle, so what
    // differs later can only be the icon. The same count after StopSpin shows that the icon is
    // removed again.
    EXPECT_EQ(differing(button->grab().toImage()), 0);
    button->StartSpin(300);
    EXPECT_GT(differing(button->grab().toImage()), 10);
    button->StopSpin();
    EXPECT_EQ(differing(button->grab().toImage()), 0);
}

}  // namespace
