// The raster device: lines, paths, bitmaps, clipping and saved states on an engine bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

namespace {

using BitmapPtr = EngineRef<IPD_DIBitmap>;
using DevicePtr = EngineRef<IPD_RasterDevice>;

constexpr uint32_t kDeviceWhite = 0xFFFFFFFF;

// Builds 0xAARRGGBB from bytes stored as blue, green, red, alpha: 00 00 FF FF reads as 0xFFFF0000,
// opaque red. Rows are found through the stride, which may exceed width times 4. The alpha byte is
// cast before the shift because 0xFF << 24 does not fit a signed int. The caller must keep x and y
// inside the bitmap.
uint32_t DevicePixelAt(const IPD_DIBitmap& bitmap, int x, int y)
{
    const uint8_t* p = bitmap.GetBuffer() + y * bitmap.GetStride() + x * 4;
    return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

// The pixels that differ from white, as (x, y) pairs in row order.
std::vector<std::pair<int, int>> Marked(const IPD_DIBitmap& bitmap)
{
    std::vector<std::pair<int, int>> marked;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (DevicePixelAt(bitmap, x, y) != kDeviceWhite)
                marked.emplace_back(x, y);
    return marked;
}

// Gives each test a new white bitmap of 20 by 10 pixels with a device attached, so Marked reports
// just what that test drew. The SDK is loaded once for the suite, before the first bitmap is made.
class DeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }

    void SetUp() override
    {
        bitmap.reset(PDSDK_NewDIBitmap(PD_BITMAP_RGB, 20, 10));
        bitmap->Clear(0xFFFFFF);
        device.reset(PDSDK_CreateRasterDevice());
        ASSERT_EQ(device->Attach(bitmap.get()), 0);
    }

    // Members are destroyed in reverse order, so the device reference goes before that of the
    // bitmap it draws on.
    BitmapPtr bitmap;
    DevicePtr device;
};

TEST_F(DeviceTest, LineIncludesBothEndPoints)
{
    ASSERT_EQ(device->DrawLine(2, 3, 5, 3, 0xFF000000, 0, 0), 0);
    EXPECT_EQ(Marked(*bitmap), (std::vector<std::pair<int, int>>{{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
}

TEST_F(DeviceTest, LineFromPointToItselfIsADot)
{
    device->DrawLine(7, 7, 7, 7, 0xFF000000, 0, 0);
    EXPECT_EQ(Marked(*bitmap), (std::vector<std::pair<int, int>>{{7, 7}}));
}

TEST_F(DeviceTest, SteepLineHasOnePixelPerRow)
{
    // x moves 2 over 4 rows, half a pixel per row: 1, 1.5, 2, 2.5, 3. The expected pixels show
    // that halves round up, giving 1, 2, 2, 3, 3.
    device->DrawLine(1, 0, 3, 4, 0xFF000000, 0, 0);
    EXPECT_EQ(Marked(*bitmap), (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {2, 2}, {3, 3}, {3, 4}}));
}

TEST_F(DeviceTest, LineIsCutAtTheBitmapEdgeHoweverFarItReaches)
{
    // The ends lie 4,000,000,000 apart, more than a 32-bit int holds, so the line's length must
    // not be computed in that type. What remains is the row's 20 pixels, x from 0 to 19.
    device->DrawLine(-2000000000, 4, 2000000000, 4, 0xFF000000, 0, 0);
    const auto marked = Marked(*bitmap);
    ASSERT_EQ(marked.size(), 20u);
    EXPECT_EQ(marked.front(), std::make_pair(0, 4));
    EXPECT_EQ(marked.back(), std::make_pair(19, 4));
}

// In mode 0 the opacity is the top byte of argb and the alpha argument is ignored; in mode 2 it is
// the other way round.
struct AlphaCase {
    uint32_t argb;
    int mode;
    int alpha;
    uint32_t expected;  // on white
};

class DeviceLineAlphaTest : public DeviceTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(DeviceLineAlphaTest, OpacityComesFromColourOrArgument)
{
    const AlphaCase c = GetParam();
    device->DrawLine(0, 0, 0, 0, c.argb, c.mode, c.alpha);
    EXPECT_EQ(DevicePixelAt(*bitmap, 0, 0), c.expected);
}

// Each channel is blended as white minus (255 - colour) * alpha / 255, rounded. For black at 45
// that is 255 - 45 = 210, or 0xD2. For the red channel 0xCE at 100 it is 255 - 49 * 100 / 255,
// about 235.8, so 236 or 0xEC.
INSTANTIATE_TEST_SUITE_P(Modes, DeviceLineAlphaTest,
                         ::testing::Values(AlphaCase{0xFF000000, 0, 0, 0xFF000000},  // opaque black
                                           AlphaCase{0x00000000, 0, 0, kDeviceWhite},  // alpha 0 draws nothing
                                           AlphaCase{0x2D000000, 2, 45, 0xFFD2D2D2},  // shadow: 45/255 of black
                                           AlphaCase{0xFF000000, 2, 45,
                                                     0xFFD2D2D2},  // mode 2 ignores the colour's alpha
                                           AlphaCase{0x2D000000, 2, 0, kDeviceWhite},
                                           AlphaCase{0x64CED6E1, 0, 0, 0xFFECEFF3}));  // page border grey at alpha 100

TEST_F(DeviceTest, ClipLimitsLinesAndRestoreBringsItBack)
{
    device->SaveState();
    // The rectangle is left, top, right, bottom, with the right edge excluded: 5 to 8 lets columns
    // 5, 6 and 7 through.
    device->SetClipRect({5, 0, 8, 10});
    EXPECT_EQ(device->GetClipRect(), (PixelRect{5, 0, 8, 10}));
    device->DrawLine(0, 1, 19, 1, 0xFF000000, 0, 0);
    EXPECT_EQ(Marked(*bitmap), (std::vector<std::pair<int, int>>{{5, 1}, {6, 1}, {7, 1}}));
    device->RestoreState();
    EXPECT_EQ(device->GetClipRect(), (PixelRect{0, 0, 20, 10}));
    device->RestoreState();  // nothing saved: nothing happens
    // A clip reaching past the bitmap is cut to it, so reading it back gives the bitmap's own
    // bounds and not the values passed in.
    device->SetClipRect({-10, -10, 100, 100});
    EXPECT_EQ(device->GetClipRect(), (PixelRect{0, 0, 20, 10}));
}

TEST_F(DeviceTest, DrawBitmapPlacesAndClips)
{
    BitmapPtr red(PDSDK_NewDIBitmap(PD_BITMAP_RGB, 3, 2));
    red->Clear(0xFF0000);
    device->SetClipRect({0, 0, 10, 10});
    // The 3 by 2 bitmap would cover columns 8 to 10 and rows 9 to 10. The clip ends before column
    // 10 and row 10, which leaves two pixels.
    ASSERT_EQ(device->DrawBitmap(red.get(), 8, 9, 0), 0);
    EXPECT_EQ(Marked(*bitmap), (std::vector<std::pair<int, int>>{{8, 9}, {9, 9}}));
    EXPECT_EQ(DevicePixelAt(*bitmap, 8, 9), 0xFFFF0000u);
    EXPECT_NE(device->DrawBitmap(nullptr, 0, 0, 0), 0);
}

PD_PathPoint Move(float x, float y)
{
    return {x, y, PD_PATH_MOVETO};
}
PD_PathPoint Line(float x, float y)
{
    return {x, y, PD_PATH_LINETO};
}

TEST_F(DeviceTest, FilledRectanglePathCoversItsPixels)
{
    const PD_PathPoint box[] = {Move(2, 2), Line(6, 2), Line(6, 5), Line(2, 5), Line(2, 2)};
    // A stroke width of 0 and a stroke colour of 0 leave just the fill.
    ASSERT_EQ(device->DrawPath(box, 5, 0, 0xFF0000FF, 0, PD_FILL_ALTERNATE), 0);
    EXPECT_EQ(DevicePixelAt(*bitmap, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(DevicePixelAt(*bitmap, 5, 4), 0xFF0000FFu);
    EXPECT_EQ(DevicePixelAt(*bitmap, 6, 4), kDeviceWhite);
    EXPECT_EQ(DevicePixelAt(*bitmap, 1, 2), kDeviceWhite);
    // Columns 2 to 5 times rows 2 to 4 make 12. A fill leaves out its right and bottom edges,
    // whereas DrawLine includes both end points.
    EXPECT_EQ(Marked(*bitmap).size(), 12u);
}

TEST_F(DeviceTest, EvenOddLeavesHoleWindingFillsIt)
{
    // Outer square 0..8 and inner square 2..6, both drawn the same way round.
    const PD_PathPoint squares[] = {Move(0, 0), Line(8, 0), Line(8, 8), Line(0, 8), Line(0, 0),
                                    Move(2, 2), Line(6, 2), Line(6, 6), Line(2, 6), Line(2, 2)};
    // From (4, 4) outwards a ray crosses two edges. Two is even, so the alternate rule leaves a
    // hole; both squares turn the same way, so the winding number is 2, not zero, and the winding
    // rule fills it.
    device->DrawPath(squares, 10, 0, 0xFF000000, 0, PD_FILL_ALTERNATE);
    EXPECT_EQ(DevicePixelAt(*bitmap, 4, 4), kDeviceWhite);
    EXPECT_EQ(DevicePixelAt(*bitmap, 1, 1), 0xFF000000u);
    // This draws over the first result, so the centre is still white beforehand and its change
    // comes from the winding fill.
    device->DrawPath(squares, 10, 0, 0xFF000000, 0, PD_FILL_WINDING);
    EXPECT_EQ(DevicePixelAt(*bitmap, 4, 4), 0xFF000000u);
}

TEST_F(DeviceTest, StrokeOnlyLeavesInsideUntouched)
{
    const PD_PathPoint box[] = {
        Move(2, 2), Line(12, 2), Line(12, 8), Line(2, 8), {2, 2, PD_PATH_LINETO | PD_PATH_CLOSE}};
    // The fill colour 0 has alpha 0 and so paints nothing. A width of 2 centred on y = 2 spans 1
    // to 3, which is rows 1 and 2.
    ASSERT_EQ(device->DrawPath(box, 5, 2, 0, 0xFF00FF00, PD_FILL_ALTERNATE), 0);
    EXPECT_EQ(DevicePixelAt(*bitmap, 7, 5), kDeviceWhite);  // inside
    EXPECT_EQ(DevicePixelAt(*bitmap, 7, 1), 0xFF00FF00u);  // the 2-pixel stroke straddles y = 2
    EXPECT_EQ(DevicePixelAt(*bitmap, 7, 2), 0xFF00FF00u);
    EXPECT_EQ(DevicePixelAt(*bitmap, 7, 4), kDeviceWhite);
}

TEST_F(DeviceTest, PathIsClipped)
{
    device->SetClipRect({0, 0, 4, 10});
    // The box has no closing point; filling joins the last point to the first. Clipped to 4
    // columns by 10 rows, it marks 40 pixels.
    const PD_PathPoint box[] = {Move(0, 0), Line(20, 0), Line(20, 10), Line(0, 10)};
    device->DrawPath(box, 4, 0, 0xFF000000, 0, PD_FILL_WINDING);
    EXPECT_EQ(DevicePixelAt(*bitmap, 3, 5), 0xFF000000u);
    EXPECT_EQ(DevicePixelAt(*bitmap, 4, 5), kDeviceWhite);
    EXPECT_EQ(Marked(*bitmap).size(), 40u);
}

TEST_F(DeviceTest, BadPathsEndInAStatus)
{
    // A line has no starting point unless a move comes before it.
    const PD_PathPoint startsWithLine[] = {Line(1, 1), Line(2, 2)};
    EXPECT_NE(device->DrawPath(startsWithLine, 2, 1, 0xFF000000, 0xFF000000, 1), 0);
    // A Bézier segment takes three points, two controls and an end, and here there are two.
    const PD_PathPoint shortCurve[] = {Move(0, 0), {1, 1, PD_PATH_BEZIERTO}, {2, 2, PD_PATH_BEZIERTO}};
    EXPECT_NE(device->DrawPath(shortCurve, 3, 1, 0, 0xFF000000, 1), 0);
    const PD_PathPoint unknown[] = {Move(0, 0), {1, 1, 0}};
    EXPECT_NE(device->DrawPath(unknown, 2, 1, 0, 0xFF000000, 1), 0);
    EXPECT_NE(device->DrawPath(nullptr, 3, 1, 0, 0xFF000000, 1), 0);
    EXPECT_NE(device->DrawPath(startsWithLine, 0, 1, 0, 0xFF000000, 1), 0);
    // A refused path must leave no pixels behind, not even from the valid points before the bad
    // one. The colours above are opaque black, so partial drawing would show.
    EXPECT_TRUE(Marked(*bitmap).empty());
}

// Uses no fixture, so the device has no bitmap when the drawing calls arrive; they must return a
// status instead of touching pixels.
TEST(DeviceWithoutBitmapTest, DrawingBeforeAttachFails)
{
    DevicePtr device(PDSDK_CreateRasterDevice());
    EXPECT_NE(device->DrawLine(0, 0, 1, 1, 0xFF000000, 0, 0), 0);
    const PD_PathPoint dot[] = {Move(0, 0)};
    EXPECT_NE(device->DrawPath(dot, 1, 1, 0, 0xFF000000, 1), 0);
    EXPECT_NE(device->Attach(nullptr), 0);
}

}  // namespace
