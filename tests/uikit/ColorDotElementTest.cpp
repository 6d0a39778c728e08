// Colour dot element: fixed measure and the dot's looks.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "uikit/ColorDotElement.h"

namespace {

// The mid-grey ground differs from the dot colours, white and black, so a pixel the element left
// alone can be told apart. The image has the same 48 by 48 size as the rectangle given in MakeDot.
QImage PaintDot(CColorDotElement& dot)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    QPainter painter(&image);
    dot.Paint(painter);
    return image;
}

// The caller owns the returned element; the tests hold it in a unique_ptr.
CColorDotElement* MakeDot(QWidget* parent, UiColorRef colour)
{
    auto* dot = new CColorDotElement;
    dot->Init(QString(), QString(), QRect(0, 0, 48, 48), parent, parent, QString(), 1);
    dot->SetColor(colour);
    return dot;
}

TEST(ColorDotElementTest, MeasuresThirtyTwoSquareAlways)
{
    CColorDotElement dot;
    int cx = 0, cy = 0;
    dot.Measure(&cx, &cy, 1);
    EXPECT_EQ(QSize(cx, cy), QSize(32, 32));
    dot.Measure(&cx, &cy, 0);
    EXPECT_EQ(QSize(cx, cy), QSize(32, 32));
    // The circle is centred in the rectangle: 8 + (32 - 20) / 2 = 14.
    EXPECT_EQ(CColorDotElement::CircleRect(QRectF(8, 8, 32, 32), 20), QRectF(14, 14, 20, 20));
}

TEST(ColorDotElementTest, PlainDotShowsItsColourAndCheckedDotAWhiteCentre)
{
    // Declared before the dot, so the dot is destroyed first and its parent outlives it.
    QWidget owner;
    // Colours are 0x00BBGGRR, so 0x0000FF is red.
    std::unique_ptr<CColorDotElement> dot(MakeDot(&owner, 0x0000FF));
    QImage image = PaintDot(*dot);
    EXPECT_EQ(image.pixel(24, 24), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(128, 128, 128));

    dot->SetChecked(1);
    image = PaintDot(*dot);
    EXPECT_EQ(image.pixel(24, 24), qRgb(255, 255, 255));  // white centre of d / 2
    EXPECT_EQ(image.pixel(24, 16), qRgb(255, 0, 0));  // the colour ring
    EXPECT_GT(qGray(image.pixel(24, 13)), 240);  // white ring of d + 2 (one anti-aliased pixel)
}

TEST(ColorDotElementTest, NoColourDrawsACrossedOutCircle)
{
    QWidget owner;
    std::unique_ptr<CColorDotElement> dot(MakeDot(&owner, 0x0000FF));
    dot->SetNoColor(true);
    const QImage image = PaintDot(*dot);
    // This point is inside the circle, about 6 pixels from its centre, so ground grey here means
    // there is no fill.
    EXPECT_EQ(image.pixel(20, 20), qRgb(128, 128, 128));  // not filled
    // Anti-aliasing may spread the line over neighbouring pixels, so the darkest of a 3 by 3 block
    // is taken instead of one exact pixel.
    int darkest = 255;  // somewhere on the diagonal line through the centre
    for (int y = 23; y <= 25; ++y)
        for (int x = 23; x <= 25; ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_LT(darkest, 100);  // darker than the grey ground
}

TEST(ColorDotElementTest, OutlineDrawsABlackRingAroundTheColour)
{
    QWidget owner;
    std::unique_ptr<CColorDotElement> dot(MakeDot(&owner, 0x00FF00));
    dot->SetOutline(true);
    const QImage image = PaintDot(*dot);
    EXPECT_EQ(image.pixel(24, 24), qRgb(0, 255, 0));
    // The same pixel just above the coloured circle that is white on a checked dot.
    EXPECT_LT(qGray(image.pixel(24, 13)), 60);
}

}  // namespace
