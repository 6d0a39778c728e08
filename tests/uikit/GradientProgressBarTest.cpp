// The progress bar's fill arithmetic and the 64-band gradient, checked on real pixels.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "uikit/GradientPainter.h"
#include "uikit/GradientProgressBar.h"

namespace {

TEST(GradientPainterTest, BandColourMixesBothEndsInSixtyFourths)
{
    EXPECT_EQ(CGradientPainter::BandColour(0x000000, 0xFFFFFF, 0), 0x000000u);
    EXPECT_EQ(CGradientPainter::BandColour(0x000000, 0xFFFFFF, 32), 0x7F7F7Fu);  // 255 × 32 / 64, truncated
    // Channels mix separately: the low byte falls to 255 × 48 / 64 = 191 (0xBF) while the high
    // byte rises to 255 × 16 / 64 = 63 (0x3F), both truncated.
    EXPECT_EQ(CGradientPainter::BandColour(0x0000FF, 0xFF0000, 16), 0x3F00BFu);
}

TEST(GradientPainterTest, HorizontalFillRunsFromFirstToSecondColour)
{
    QImage image(128, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CGradientPainter(painter).Fill(image.rect(), 0x000000, 0xFFFFFF, false);
    painter.end();
    EXPECT_EQ(qRed(image.pixel(0, 1)), 0);
    EXPECT_EQ(qRed(image.pixel(64, 1)), (255 * 32) >> 6);  // pixel 64 lies in band 32
    // The last band has index 63, so the fill ends at 251 and does not quite reach the second
    // colour's 255.
    EXPECT_EQ(qRed(image.pixel(127, 1)), (255 * 63) >> 6);
}

TEST(GradientPainterTest, VerticalFillGrowsFromTheBottomAndHonoursHeadAndTail)
{
    QImage image(4, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CGradientPainter(painter).Fill(image.rect(), 0x000000, 0xFFFFFF, true);
    painter.end();
    EXPECT_EQ(qRed(image.pixel(1, 63)), 0);
    // With 64 rows each band is one row high; row 0 is band 63 and has the value 251, hence a
    // lower bound instead of 255.
    EXPECT_GT(qRed(image.pixel(1, 0)), 240);

    QImage headed(100, 2, QImage::Format_RGB32);
    headed.fill(Qt::white);
    QPainter headPainter(&headed);
    // Head 20 and tail 10 leave 70 of the 100 pixels, x = 20 to 89, for the bands.
    CGradientPainter(headPainter).Fill(headed.rect(), 0x0000FF, 0xFF0000, false, 20, 10);
    headPainter.end();
    EXPECT_EQ(headed.pixel(10, 0), qRgb(255, 0, 0));  // solid head in the first colour
    EXPECT_EQ(headed.pixel(95, 0), qRgb(0, 0, 255));  // solid tail in the second colour
    EXPECT_EQ(headed.pixel(20, 0), qRgb(255, 0, 0));  // the bands start after the head
}

TEST(GradientPainterTest, EqualColoursFillSolid)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CGradientPainter(painter).Fill(image.rect(), 0x007D00, 0x007D00, false);
    painter.end();
    // The far corner is sampled to show that the solid fill reaches the last row and column.
    EXPECT_EQ(image.pixel(9, 9), qRgb(0, 125, 0));
}

TEST(GradientProgressBarTest, FilledWidthIsPositionOverUpperWithoutSubtractingLower)
{
    // Arguments are lower, upper, position and width: 1 × 200 / 10 = 20. Subtracting the lower
    // bound first would give 0.
    EXPECT_EQ(CGradientProgressBar::FilledWidth(1, 10, 1, 200), 20);
    EXPECT_EQ(CGradientProgressBar::FilledWidth(0, 3, 1, 300), 100);
    // A position above the upper bound, or below the lower one as in the next check, yields no
    // width at all, which callers must tell apart from a width of 0.
    EXPECT_EQ(CGradientProgressBar::FilledWidth(0, 10, 11, 300), std::nullopt);
    EXPECT_EQ(CGradientProgressBar::FilledWidth(5, 10, 4, 300), std::nullopt);
    // An upper bound of 0 gives 0 here instead of a division by zero; the percentage keeps the
    // same rule.
    EXPECT_EQ(CGradientProgressBar::FilledWidth(0, 0, 0, 300), 0);
    EXPECT_EQ(CGradientProgressBar::PercentText(3, 2), 66);
    EXPECT_EQ(CGradientProgressBar::PercentText(0, 0), 0);
}

TEST(GradientProgressBarTest, PaintsTheFilledPartGreenAndTheRestWhite)
{
    CGradientProgressBar bar;
    bar.resize(200, 12);
    bar.SetRange32(0, 10);
    bar.SetPos(5);
    const QImage image = bar.grab().toImage();
    // The fill is 5 × 200 / 10 = 100 pixels wide, so x = 10 lies inside it and x = 190 beyond it.
    EXPECT_EQ(image.pixel(10, 6), qRgb(0, 125, 0));
    EXPECT_EQ(image.pixel(190, 2), qRgb(255, 255, 255));
}

TEST(GradientProgressBarTest, PositionIsClampedToTheRangeLikeTheStandardControl)
{
    CGradientProgressBar bar;
    bar.SetRange32(0, 10);
    // SetPos returns the previous position, here the initial 0, and not the clamped value it has
    // just stored.
    EXPECT_EQ(bar.SetPos(15), 0);
    EXPECT_EQ(bar.GetPos(), 10);
    // Changing the range does not pull the position in: it stays at 10, below 20. Had it moved to
    // 20, the fill would be 20 × 50 / 30 = 33 pixels wide and would cover the sample at x = 25.
    bar.SetRange32(20, 30);
    const QImage image = [&] {
        bar.resize(50, 10);
        return bar.grab().toImage();
    }();
    // Outside the new range the whole bar takes the button face colour.
    EXPECT_EQ(QColor(image.pixel(25, 5)), bar.palette().color(QPalette::Button));
}

}  // namespace
