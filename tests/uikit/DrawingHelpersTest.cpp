#include "uikit/DrawingHelpers.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QImage Canvas(int width, int height, QColor ground)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(ground);
    return image;
}

bool Near(QRgb pixel, QColor expected, int tolerance = 3)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
        std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
        std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

struct RadiiCase {
    float width, height, divisor, rx, ry;
};

class RoundedRectRadiiTest : public testing::TestWithParam<RadiiCase> {};

TEST_P(RoundedRectRadiiTest, FollowsTheTenPixelRule)
{
    const RadiiCase c = GetParam();
    const QPointF radii = RoundedRectRadii(c.width, c.height, c.divisor);
    EXPECT_FLOAT_EQ(radii.x(), c.rx);
    EXPECT_FLOAT_EQ(radii.y(), c.ry);
}

INSTANTIATE_TEST_SUITE_P(Radii, RoundedRectRadiiTest,
                         testing::Values(RadiiCase{200, 40, 10, 10, 2},  // differ by 8: elliptic corners
                                         RadiiCase{300, 40, 10, 2, 2},  // differ by 13: both the smaller
                                         RadiiCase{40, 300, 10, 2, 2},  // the same turned upright
                                         RadiiCase{64, 24, 2, 16, 6},  // differ by exactly 10: kept
                                         RadiiCase{100, 30, 4, 12.5f, 3.75f}));

TEST(DrawRoundedRect, OutlineOnlyLeavesTheInteriorUntouched)
{
    QImage image = Canvas(100, 40, Qt::white);
    QPainter painter(&image);
    DrawRoundedRect(painter, 10, 5, 80, 30, 4, qRgba(255, 0, 0, 255), 2, true, false, false, 0);
    painter.end();
    EXPECT_TRUE(Near(image.pixel(50, 20), Qt::white));
    EXPECT_TRUE(Near(image.pixel(50, 5), Qt::red, 40));  // the top edge, half a pixel wide each side
}

TEST(DrawRoundedRect, OutlineIsDrawnOverTheFill)
{
    QImage image = Canvas(100, 40, Qt::white);
    QPainter painter(&image);
    DrawRoundedRect(painter, 10, 5, 80, 30, 4, qRgba(255, 0, 0, 255), 3, true, false, true, qRgba(0, 0, 255, 255));
    painter.end();
    EXPECT_TRUE(Near(image.pixel(50, 20), Qt::blue));
    EXPECT_TRUE(Near(image.pixel(50, 5), Qt::red));
    EXPECT_TRUE(Near(image.pixel(10, 20), Qt::red));
    EXPECT_TRUE(Near(image.pixel(1, 1), Qt::white));  // outside the rounded corner
}

TEST(DrawRoundedRect, CornersAreCutByTheRadii)
{
    QImage image = Canvas(100, 100, Qt::white);
    QPainter painter(&image);
    DrawRoundedRect(painter, 0, 0, 100, 100, 2, 0, 0, false, false, true, qRgba(0, 0, 0, 255));
    painter.end();
    // rx = ry = 100 / 2 / 2 = 25: the corner pixel lies outside the arc.
    EXPECT_TRUE(Near(image.pixel(2, 2), Qt::white));
    EXPECT_TRUE(Near(image.pixel(50, 2), Qt::black));
    EXPECT_TRUE(Near(image.pixel(50, 50), Qt::black));
}

TEST(DrawRoundedRect, DashedOutlineLeavesGaps)
{
    QImage image = Canvas(200, 40, Qt::white);
    QPainter painter(&image);
    DrawRoundedRect(painter, 10, 10, 180, 20, 4, qRgba(0, 0, 0, 255), 1, true, true, false, 0);
    painter.end();
    int dark = 0, light = 0;
    for (int x = 30; x < 170; ++x)
        (qRed(image.pixel(x, 10)) < 128 ? dark : light)++;
    EXPECT_GT(dark, 20);
    EXPECT_GT(light, 20);
}

TEST(ShadowGrey, TableRowsAsStored)
{
    EXPECT_EQ(ShadowGrey(0), 207);
    EXPECT_EQ(ShadowGrey(5), 224);
    EXPECT_EQ(ShadowGrey(47), 238);
    EXPECT_EQ(ShadowGrey(48), 187);
    EXPECT_EQ(ShadowGrey(53), 221);
}

TEST(DrawDropShadow, FillsTheSixPixelMarginAroundThePanel)
{
    // A popup of 60 × 40 whose panel is its client area shrunk by 6 on every side; the canvas is
    // larger so that the marks of the bottom-right corner below the client can be seen too.
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const EdgeRect outer{0, 0, 60, 40};
    const EdgeRect inner{6, 6, 54, 34};
    QPainter painter(&image);
    DrawDropShadow(painter, outer, inner);
    painter.end();

    // Greys are compared within 2: the painter keeps alpha-premultiplied pixels.
    const auto grey = [&](int x, int y) { return qRed(image.pixel(x, y)); };
    // The leftmost side line is at x = 1 (inner left − 5); x = 0 has corner dots only.
    EXPECT_EQ(qAlpha(image.pixel(1, 20)), 45);
    EXPECT_NEAR(grey(1, 20), 221, 2);
    EXPECT_EQ(qAlpha(image.pixel(0, 20)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 6)), 45);  // top-left corner dot (m 0, n 0): T[7]
    EXPECT_NEAR(grey(0, 6), 212, 2);
    EXPECT_EQ(qAlpha(image.pixel(0, 1)), 45);  // (m 0, n 5): T[2]
    EXPECT_NEAR(grey(0, 1), 215, 2);
    // Next to the panel the darkest grey of the ramp.
    EXPECT_NEAR(grey(30, 6), 187, 2);
    EXPECT_NEAR(grey(30, 34), 187, 2);
    EXPECT_NEAR(grey(55, 20), 187, 2);  // right side starts one past the inner right edge
    // The panel itself stays untouched.
    EXPECT_EQ(qAlpha(image.pixel(30, 20)), 0);
    // Bottom-right corner: (m 5, n 7) is left out, (m 3, n 7) is a dot of T[25] = 216.
    EXPECT_EQ(qAlpha(image.pixel(55 + 5, 34 + 7)), 0);
    EXPECT_NEAR(grey(55 + 3, 34 + 7), 216, 2);
}

// The side lines of the ramp run the panel's whole length on every side, and the panel's middle
// stays untouched, whatever the panel's shape (wide as the page bar, tall, one pixel high, with
// the outer left edge far out).
TEST(DrawDropShadow, SideLinesRunTheWholeLengthOfEverySide)
{
    const struct {
        EdgeRect outer;
        EdgeRect inner;
    } cases[] = {
        {{0, 0, 552, 56}, {6, 6, 546, 50}},
        {{0, 0, 32, 312}, {6, 6, 26, 306}},
        {{0, 0, 80, 13}, {6, 6, 74, 7}},
        {{0, 0, 120, 60}, {26, 6, 114, 54}},
    };
    for (const auto& c : cases) {
        const EdgeRect& in = c.inner;
        SCOPED_TRACE(testing::Message() << "panel " << in.left << "," << in.top << " - " << in.right << "," << in.bottom);
        QImage image(in.right + 12, in.bottom + 12, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DrawDropShadow(painter, c.outer, in);
        painter.end();
        // Where two marks meet (the panel's corners, the corner dots) the pixel is darker: there
        // only the mark's presence is checked; elsewhere its grey, to the premultiplied rounding.
        int wrong = 0;
        const auto expectRamp = [&](int x, int y, int i) {
            const QRgb pixel = image.pixel(x, y);
            const bool marked = qAlpha(pixel) > 45 || (qAlpha(pixel) == 45 && std::abs(qRed(pixel) - ShadowGrey(48 + i)) <= 3);
            if (!marked && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y << " alpha " << qAlpha(pixel) << " grey " << qRed(pixel);
        };
        for (int i = 0; i < 6; ++i) {
            for (int x = in.left; x <= in.right; ++x) {
                expectRamp(x, in.top - i, i);
                expectRamp(x, in.bottom + i, i);
            }
            for (int y = in.top + 1; y < in.bottom; ++y) {
                expectRamp(in.left - i, y, i);
                expectRamp(in.right + 1 + i, y, i);
            }
        }
        for (int y = in.top + 1; y < in.bottom; ++y)
            for (int x = in.left + 1; x <= in.right; ++x)
                if (qAlpha(image.pixel(x, y)) != 0 && ++wrong <= 5)
                    ADD_FAILURE() << "inside the panel " << x << "," << y;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(SliderTrackPath, EndsReachBeyondTheRectangle)
{
    const EdgeRect rect{20, 10, 120, 18};  // height 8: the left end 2 beyond, the right end 4 beyond
    const QRectF bounds = SliderTrackPath(rect).boundingRect();
    EXPECT_DOUBLE_EQ(bounds.left(), 18);
    EXPECT_DOUBLE_EQ(bounds.right(), 124);
    EXPECT_DOUBLE_EQ(bounds.top(), 10);
    EXPECT_DOUBLE_EQ(bounds.bottom(), 18);
}

TEST(DrawSliderTrack, GradientRunsFromWhiteToTheColour)
{
    QImage image = Canvas(240, 40, Qt::black);
    QPainter painter(&image);
    DrawSliderTrack(painter, EdgeRect{20, 10, 200, 30}, true, 0x29EAFF);
    painter.end();
    EXPECT_TRUE(Near(image.pixel(21, 20), Qt::white, 6));
    EXPECT_TRUE(Near(image.pixel(199, 20), QColor(255, 234, 41), 6));
    const QRgb middle = image.pixel(110, 20);
    EXPECT_TRUE(Near(middle, QColor(255, 244, 148), 8));
}

TEST(DrawSliderTrack, PlainFillUsesTheColourRefChannels)
{
    QImage image = Canvas(240, 40, Qt::black);
    QPainter painter(&image);
    DrawSliderTrack(painter, EdgeRect{20, 10, 200, 30}, false, 0x00FF8040);  // blue FF, green 80, red 40
    painter.end();
    EXPECT_TRUE(Near(image.pixel(100, 20), QColor(0x40, 0x80, 0xFF)));
    EXPECT_TRUE(Near(image.pixel(100, 5), Qt::black));
}

}  // namespace
