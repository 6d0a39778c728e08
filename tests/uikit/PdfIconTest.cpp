/*
 * Checks how PDF pages become icon pictures: loading one page or several at a given size,
 * spreading pages over four state pictures, centring in a rectangle and drawing at an angle. Most
 * tests write a small PDF whose pages have known colours, so the colour of a result tells which
 * page it came from. Placement is tested as plain arithmetic, and rotation by comparing the drawn
 * canvas with one turned by Qt. The engine is loaded once for each suite before anything is
 * rendered.
 */
#include "uikit/PdfIcon.h"

#include "TestIconFiles.h"
#include "common/TestEnvironment.h"

#include <QPainter>
#include <QRect>
#include <gtest/gtest.h>

namespace {

using orvend::test::IconPageColor;
using orvend::test::IsColour;

class PdfIconTest : public testing::Test {
protected:
    static void SetUpTestSuite() { orvend::test::LoadEngineOnce(); }
    // The folder ends in a slash, so tests can append a file name directly.
    void SetUp() override { m_dir = QString::fromStdString(orvend::test::MakeScratchDir("icons")) + "/"; }

    // The name carries both arguments, "icon2.pdf" or "icon2small.pdf", so the two variants can
    // lie side by side within one test. A failed write is reported with EXPECT because the fatal
    // ASSERT macros cannot be used in a function that returns a value.
    QString IconWithPages(int count, bool fullPage = true)
    {
        const QString path = m_dir + QString("icon%1%2.pdf").arg(count).arg(fullPage ? "" : "small");
        EXPECT_TRUE(orvend::test::WriteIconPdf(path, count, fullPage));
        return path;
    }

    QString m_dir;
};

// A result the renderer must leave alone keeps this marker picture.
QImage Marker()
{
    // The 3 by 3 size differs from the sizes the tests ask for, so the size alone shows whether a
    // result was replaced.
    QImage marker(3, 3, QImage::Format_RGB32);
    marker.fill(Qt::black);
    return marker;
}

struct StateCase {
    int pages;
    // For each result: the page it must show, -1 for "set to none", -2 for "left untouched".
    int expected[4];
};

// PdfIconTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class StatePagesTest : public PdfIconTest, public testing::WithParamInterface<StateCase> {};

TEST_P(StatePagesTest, PagesLandInTheirResults)
{
    const StateCase c = GetParam();
    const QString path = IconWithPages(c.pages);
    QImage results[4] = {Marker(), Marker(), Marker(), Marker()};
    RenderPdfStateIcons(path, 20, 20, &results[0], &results[1], &results[2], &results[3]);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (c.expected[i] == -2) {
            EXPECT_EQ(results[i].size(), QSize(3, 3));
        } else if (c.expected[i] == -1) {
            EXPECT_TRUE(results[i].isNull());
        } else {
            // The size must hold before the colour is looked at; a leftover marker or an empty
            // picture ends the test here.
            ASSERT_EQ(results[i].size(), QSize(20, 20));
            EXPECT_TRUE(IsColour(results[i], IconPageColor(c.expected[i])));
        }
    }
}

// With two pages, page 1 goes to the third result and the second is set to none. With three, the
// pages fill the first three results in order. The fourth is touched only when there is a page for
// it.
INSTANTIATE_TEST_SUITE_P(PageRule, StatePagesTest,
                         testing::Values(StateCase{1, {0, -2, -2, -2}},
                                         StateCase{2, {0, -1, 1, -2}},  // no hover picture
                                         StateCase{3, {0, 1, 2, -2}},
                                         StateCase{6, {0, 1, 2, 3}}));  // pages 4 and 5 unused

TEST_F(PdfIconTest, LoadPdfIconPagesStopsAtTheLimitAndReportsAFailedLoad)
{
    // Six pages with a limit of 4 give pages 0 to 3, and the colour of the last one shows that
    // they come in order. A file that cannot be loaded gives no list at all rather than an empty
    // one.
    const auto pages = LoadPdfIconPages(IconWithPages(6), 16, 16, 4);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 4);
    EXPECT_TRUE(IsColour(pages->at(3), IconPageColor(3)));
    EXPECT_FALSE(LoadPdfIconPages(m_dir + "missing.pdf", 16, 16, 4).has_value());
}

TEST_F(PdfIconTest, UnloadableFilesAndPagesYieldNoBitmap)
{
    const QString path = IconWithPages(3);
    EXPECT_TRUE(LoadPdfIconBitmap(m_dir + "missing.pdf", 0, 16, 16).isNull());
    EXPECT_TRUE(LoadPdfIconBitmap(path, 3, 16, 16).isNull());  // index equal to the page count
    const QString locked = m_dir + "locked.pdf";
    ASSERT_TRUE(orvend::test::EncryptWithQpdf(path, locked));
    EXPECT_TRUE(LoadPdfIcon(locked, 16, 16).isNull());
    QImage results[4] = {Marker(), Marker(), Marker(), Marker()};
    // A file that fails to open leaves all four results as they were, the second too, which a
    // two-page file would have set to none.
    RenderPdfStateIcons(locked, 16, 16, &results[0], &results[1], &results[2], &results[3]);
    for (const QImage& result : results)
        EXPECT_EQ(result.size(), QSize(3, 3));
}

TEST_F(PdfIconTest, RendersAtExactlyTheAskedSizeOnWhite)
{
    // The small variant leaves a margin around the coloured square, which makes the ground
    // visible, and 48 by 32 shows that width and height are not swapped.
    const QImage icon = LoadPdfIconBitmap(IconWithPages(2, false), 1, 48, 32);
    ASSERT_EQ(icon.size(), QSize(48, 32));
    EXPECT_TRUE(IsColour(icon, IconPageColor(1)));
    EXPECT_EQ(icon.pixel(1, 1), qRgb(255, 255, 255));  // outside the drawn square
    EXPECT_EQ(qAlpha(icon.pixel(47, 31)), 255);
    // LoadPdfIcon takes no page index and gives page 0.
    EXPECT_TRUE(IsColour(LoadPdfIcon(IconWithPages(2), 12, 12), IconPageColor(0)));
}

struct PlacementCase {
    QRect rect;
    int width, height, x, y;
};

class IconPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(IconPlacementTest, CentresOnlyWhereThePictureIsSmaller)
{
    const PlacementCase c = GetParam();
    const IconPlacement at = PlaceIconInRect(c.rect, c.width, c.height);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
}

// First case: x = 10 + (33 − 16) / 2 = 18 with the half pixel dropped, and y = 20 + (40 − 16) / 2
// = 32. Each axis is decided alone: in the 8 px wide rectangle x stays at the left edge, 10, while
// y is still centred at 32.
INSTANTIATE_TEST_SUITE_P(Placement, IconPlacementTest,
                         testing::Values(PlacementCase{QRect(10, 20, 33, 40), 16, 16, 18, 32},
                                         PlacementCase{QRect(10, 20, 16, 16), 16, 16, 10, 20},  // exact size
                                         PlacementCase{QRect(10, 20, 8, 40), 16, 16, 10, 32},  // overhangs
                                         PlacementCase{QRect(0, 0, 8, 8), 16, 16, 0, 0}));

TEST_F(PdfIconTest, RotatedIconAtAngleZeroMatchesTheKeptBitmap)
{
    const QString path = IconWithPages(1, false);
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::gray);
    QPainter painter(&canvas);
    DrawRotatedPdfIcon(painter, QRect(0, 0, 40, 40), path, 0, 0, 24, 24);
    painter.end();
    const QImage kept = LoadPdfIconBitmap(path, 0, 24, 24);
    // A 24 px icon centred in 40 px starts at (40 − 24) / 2 = 8. The pixel at (2, 2) lies outside
    // it and must keep the canvas grey, so the icon's white ground may not spill over.
    EXPECT_EQ(canvas.copy(8, 8, 24, 24), kept);
    EXPECT_EQ(canvas.pixel(2, 2), QColor(Qt::gray).rgb());
}

TEST_F(PdfIconTest, RotatedIconTurnsCounterClockwise)
{
    // The built spinner: a loader arc open at its upper right; a quarter turn moves the gap.
    const QString spinner = orvend::test::BuiltSkinDir() + "ProgressCtrl/Loading.pdf";
    auto draw = [&](float angle) {
        QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        DrawRotatedPdfIcon(painter, QRect(0, 0, 64, 64), spinner, 0, angle, 64, 64);
        return canvas;
    };
    const QImage still = draw(0);
    const QImage turned = draw(90);
    QTransform quarter;
    quarter.rotate(-90);  // Qt turns clockwise for positive angles
    const QImage expected = still.transformed(quarter);
    // Smoothed edges differ between the two ways of turning, so a pixel counts only when its grey
    // is off by more than 96, and fewer than 4096 / 50 = 81 such pixels are accepted.
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (std::abs(qGray(turned.pixel(x, y)) - qGray(expected.pixel(x, y))) > 96)
                ++differing;
    EXPECT_LT(differing, 64 * 64 / 50);
    // Guards the tolerance above: a blank canvas or a picture that ignores the angle could
    // otherwise pass.
    EXPECT_NE(still, turned);
}

}  // namespace
