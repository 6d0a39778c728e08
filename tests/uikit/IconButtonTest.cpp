/*
 * Checks which page of an icon PDF the button paints in its normal, hot and disabled states, and
 * how a click moves the check between grouped buttons. MakeIcon writes a PDF with a given number
 * of pages, and PictureCentre reads the pixel that should carry the colour of the page on show.
 * Comparing it with IconPageColor tells which page was chosen. The last test checks the same
 * choice as pure logic, without a widget.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "TestIconFiles.h"
#include "WidgetEvents.h"
#include "common/TestEnvironment.h"
#include "uikit/IconButton.h"

using namespace orvend::test;

namespace {

QString MakeIcon(int pages)
{
    LoadEngineOnce();
    const QString path = QDir(QString::fromStdString(MakeScratchDir("iconbtn"))).filePath("icon.pdf");
    EXPECT_TRUE(WriteIconPdf(path, pages));
    return path;
}

QColor PictureCentre(CIconButton& button)
{
    // No text: the 20 x 20 picture is centred in the 60 x 60 button, under an empty text line.
    const QImage image = button.grab().toImage();
    const int textHeight = QFontMetrics(button.font()).height();
    // The picture, a gap of 4 and one text line are centred as a block. With a text height of 16,
    // top is (60 - 40) / 2 = 10 and the sample falls at y = 20. This holds only for a 60 × 60
    // button with a 20 × 20 picture.
    const int top = (60 - (20 + 4 + textHeight)) / 2;
    return image.pixelColor(30, top + 10);
}

}  // namespace

TEST(IconButtonTest, OnePageIconShowsTheSamePictureInEveryState)
{
    CIconButton button;
    button.resize(60, 60);
    button.SetIcon(MakeIcon(1), 20, 20);
    EXPECT_EQ(PictureCentre(button), IconPageColor(0));
    SendEnter(&button);
    EXPECT_EQ(PictureCentre(button), IconPageColor(0));
    SendLeave(&button);
    button.setEnabled(false);
    EXPECT_EQ(PictureCentre(button), IconPageColor(0));
}

TEST(IconButtonTest, HoverShowsTheHotPictureAndDisabledTheFourth)
{
    CIconButton button;
    button.resize(60, 60);
    button.SetIcon(MakeIcon(4), 20, 20);
    SendEnter(&button);
    EXPECT_EQ(PictureCentre(button), IconPageColor(1));
    // The hover must end first, so that the next sample shows the disabled state by itself.
    SendLeave(&button);
    button.setEnabled(false);
    EXPECT_EQ(PictureCentre(button), IconPageColor(3));
}

TEST(IconButtonTest, TwoPageIconPutsItsSecondPageIntoTheDisabledSlot)
{
    CIconButton button;
    button.SetIcon(MakeIcon(2), 20, 20);
    EXPECT_FALSE(button.Pictures()[CIconButton::NormalPicture].isNull());
    EXPECT_TRUE(button.Pictures()[CIconButton::HotPicture].isNull());
    EXPECT_TRUE(button.Pictures()[CIconButton::PressedPicture].isNull());
    EXPECT_FALSE(button.Pictures()[CIconButton::DisabledPicture].isNull());
}

TEST(IconButtonTest, ClickChecksAndUnchecksTheGroupWithAnInsetPanel)
{
    CIconButton a, b;
    for (CIconButton* button : {&a, &b}) {
        button->resize(60, 60);
        button->SetBkColor(0xFFFFFF);
        button->SetCheckedBkColor(0x0000FF);
    }
    a.AddGroupPeer(&b);
    b.AddGroupPeer(&a);
    a.SetCheck(1);
    SendClick(&b, QPoint(30, 30));
    EXPECT_EQ(a.GetCheck(), 0);
    EXPECT_EQ(b.GetCheck(), 1);
    const QImage image = b.grab().toImage();
    // The checked colour starts 4 pixels in: (3,3) still shows the normal background and (4,4) is
    // the first panel pixel on the diagonal.
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(255, 0, 0));
}

TEST(IconButtonTest, PictureSlotChoice)
{
    using B = CIconButton;
    EXPECT_EQ(B::ChoosePictureSlot(true, false, false), B::NormalPicture);
    EXPECT_EQ(B::ChoosePictureSlot(true, false, true), B::PressedPicture);
    // Precedence when several flags are set: disabled beats hot, and hot beats pressed.
    EXPECT_EQ(B::ChoosePictureSlot(true, true, true), B::HotPicture);
    EXPECT_EQ(B::ChoosePictureSlot(false, true, true), B::DisabledPicture);
}
