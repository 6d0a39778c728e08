// Rendering pages through the render context and the progressive renderer.
#include <gtest/gtest.h>

#include <string>

#include "RenderFixtures.h"
#include "engine/EngineContext.h"
#include "engine/MatrixImpl.h"
#include "engine/PageImpl.h"
#include "engine/RenderContextImpl.h"

namespace {

using orvend::test::PixelAt;
using orvend::test::SamePixels;
using orvend::test::TestPageSpec;

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueRed = 0xFFFF0000;

// A red rectangle at x 20–60, y 10–40 (points, y up) on a 200 × 100 page.
const std::string kRedBox = "1 0 0 rg 20 10 40 30 re f";

// Text lines and shapes enough to fill several bands.
std::string BusyContent()
{
    // The ' operator moves down by the leading of 16 before it shows its text, so the first
    // baseline is at 760 - 16 = 744 and the 45th at 760 - 720 = 40: the text runs nearly the full
    // height of the page.
    std::string content = "0 0 1 rg 30 30 500 700 re f 0 g BT /F1 14 Tf 40 760 Td 16 TL\n";
    for (int line = 0; line < 45; ++line)
        content += "(Line " + std::to_string(line) + " of a page that is drawn in several steps.) '\n";
    content += "ET 0 0.6 0 rg 300 100 m 500 400 l 100 400 l f\n";
    return content;
}

// Answers yes every time: the renderer pauses after each step.
class AlwaysPause : public IPD_Pause {
public:
    int NeedToPauseNow() override
    {
        // The count lets a test set the number of pauses against the number of calls it made.
        ++asked;
        return 1;
    }
    int asked = 0;
};

// A device that is not the engine's: it keeps what the renderer hands it in its own bitmap.
class CollectingDevice : public IPD_Device {
public:
    // The raster device does the real drawing into m_bitmap; this class only stands between it and
    // the renderer.
    CollectingDevice(int width, int height) : m_bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, width, height))
    {
        m_raster.reset(PDSDK_CreateRasterDevice());
        m_raster->Attach(m_bitmap.get());
    }
    // Nothing to free: the test holds the device as a local variable.
    void Release() override {}
    int DrawBitmap(const IPD_DIBitmap* bitmap, int x, int y, int mode) override
    {
        // Counted before forwarding, so a band counts even when the raster device refuses it.
        ++bands;
        return m_raster->DrawBitmap(bitmap, x, y, mode);
    }
    // Lines and paths are refused, so only what arrives through DrawBitmap can reach the bitmap.
    int DrawLine(int, int, int, int, uint32_t, int, int) override { return PD_ERROR; }
    int DrawPath(const PD_PathPoint*, int, int, uint32_t, uint32_t, int) override { return PD_ERROR; }
    void SetClipRect(const PixelRect& rect) override { m_raster->SetClipRect(rect); }
    PixelRect GetClipRect() const override { return m_raster->GetClipRect(); }
    void SaveState() override {}
    void RestoreState() override {}
    IPD_DIBitmap& Bitmap() { return *m_bitmap; }
    int bands = 0;

private:
    // Declared before m_raster and so destroyed after it: the bitmap outlives the device attached
    // to it.
    EngineRef<IPD_DIBitmap> m_bitmap;
    EngineRef<IPD_RasterDevice> m_raster;
};

class RenderTest : public ::testing::Test {
protected:
    // WriteTestPdf needs the engine's context, so the engine is loaded before the first test of
    // the suite opens a file.
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }

    // Opens a new file of these pages and keeps the document for the test.
    void Open(const std::vector<TestPageSpec>& pages)
    {
        const std::string path = orvend::test::WriteTestPdf(folder.Path() + "/test.pdf", pages);
        document.reset(PDSDK_NewDocument());
        ASSERT_EQ(document->Load(path.c_str(), 0), 0);
    }

    EngineRef<IPD_Page> Page(int index) { return EngineRef<IPD_Page>(document->GetPage(index)); }

    // The page drawn into a new white bitmap of width × height with the view rotation.
    EngineRef<IPD_DIBitmap> Render(IPD_Page* page, int width, int height, int rotation = 0,
                                   PD_RenderOptions options = {})
    {
        // The identity is only a starting value; GetDisplayMatrix fills in the mapping from the
        // page to the bitmap.
        EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
        EXPECT_EQ(page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, rotation), 0);
        EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, width, height));
        // The colour has no alpha bits, yet untouched pixels read back as opaque white, which the
        // tests rely on.
        bitmap->Clear(0xFFFFFF);
        EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
        EXPECT_EQ(context->AppendPage(page, matrix.get()), 0);
        EXPECT_EQ(context->Render(bitmap.get(), &options), 0);
        return bitmap;
    }

    // A context with the page and (when asked) its annotations, mapped onto width × height.
    EngineRef<IPD_RenderContext> ContextFor(IPD_Page* page, int width, int height, bool annotations)
    {
        EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
        page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
        EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
        // The page goes in before its annotations, so they are drawn over it, and the shared
        // matrix keeps the two aligned.
        context->AppendPage(page, matrix.get());
        IPD_AnnotList* annots = annotations ? page->GetAnnotList() : nullptr;
        // The null test in the condition covers both a caller that wants no annotations and a page
        // that returns no list.
        for (int i = 0; annots && i < annots->Count(); ++i)
            EXPECT_EQ(annots->GetAnnot(i)->AppendToRenderContext(page, context.get(), matrix.get(), 0), 0);
        return context;
    }

    // Declared before document, so the document is released before the folder and the file in it
    // are removed.
    orvend::test::ScratchFolder folder{"render"};
    EngineRef<IPD_Document> document;
};

TEST_F(RenderTest, RedRectangleLandsWherePageSpaceSaysAtTwoScales)
{
    Open({{200, 100, 0, kRedBox}});
    auto page = Page(0);
    auto bitmap = Render(page.get(), 200, 100);
    // y up in the page: 10–40 becomes rows 60–90.
    EXPECT_EQ(PixelAt(*bitmap, 40, 75), kOpaqueRed);
    // This point and the next lie just inside opposite corners of the box, clear of edges that
    // anti-aliasing could blend.
    EXPECT_EQ(PixelAt(*bitmap, 21, 61), kOpaqueRed);
    EXPECT_EQ(PixelAt(*bitmap, 58, 88), kOpaqueRed);
    // The four white points lie above, left of, right of and below the box, so a shift or a wrong
    // size shows on some side.
    EXPECT_EQ(PixelAt(*bitmap, 40, 50), kOpaqueWhite);
    EXPECT_EQ(PixelAt(*bitmap, 10, 75), kOpaqueWhite);
    EXPECT_EQ(PixelAt(*bitmap, 62, 75), kOpaqueWhite);
    EXPECT_EQ(PixelAt(*bitmap, 40, 92), kOpaqueWhite);

    // At double scale the box covers x 40–120 and rows 120–180; 38 and 118 are two pixels outside
    // its left and top edges.
    auto twice = Render(page.get(), 400, 200);
    EXPECT_EQ(PixelAt(*twice, 80, 150), kOpaqueRed);
    EXPECT_EQ(PixelAt(*twice, 38, 150), kOpaqueWhite);
    EXPECT_EQ(PixelAt(*twice, 80, 118), kOpaqueWhite);
}

TEST_F(RenderTest, ViewRotationAndPageRotateGiveTheSamePicture)
{
    Open({{200, 100, 0, kRedBox}, {200, 100, 90, kRedBox}});
    auto plain = Page(0);
    auto rotatedPage = Page(1);
    // A quarter turn clockwise: page (x, y) lands at (y, x) in a 100 × 200 bitmap.
    auto turnedByView = Render(plain.get(), 100, 200, 1);
    // Bitmap (25, 40) is page point (40, 25), inside the box; (75, 40) is page point (40, 75),
    // above it. A flipped or opposite turn would not give this pair.
    EXPECT_EQ(PixelAt(*turnedByView, 25, 40), kOpaqueRed);
    EXPECT_EQ(PixelAt(*turnedByView, 75, 40), kOpaqueWhite);
    auto turnedByPage = Render(rotatedPage.get(), 100, 200, 0);
    // Equal bytes show that /Rotate 90 and a view rotation of 1 turn the page the same way.
    EXPECT_TRUE(SamePixels(*turnedByView, *turnedByPage));
}

TEST_F(RenderTest, ParsedAndUnparsedPagesRenderAlike)
{
    Open({{612, 792, 0, BusyContent()}});
    auto page = Page(0);
    // Has to come before Parse, or both pictures would be drawn from the parsed page.
    auto direct = Render(page.get(), 306, 396);
    ASSERT_EQ(page->Parse(), 0);
    auto fromParsed = Render(page.get(), 306, 396);
    EXPECT_TRUE(SamePixels(*direct, *fromParsed));
    // Keeps two blank pictures from passing as alike: at half scale this pixel is page point (200,
    // 592), within the blue box.
    EXPECT_NE(PixelAt(*direct, 100, 100), kOpaqueWhite);
}

TEST_F(RenderTest, GrayModeLeavesNoColour)
{
    Open({{200, 100, 0, kRedBox}});
    auto page = Page(0);
    auto gray = Render(page.get(), 200, 100, 0, PD_RenderOptions{PD_COLOR_GRAY, 0});
    const uint32_t p = PixelAt(*gray, 40, 75);
    EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
    EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    // White also has three equal channels, so the value must be below 255 to prove that the box
    // was drawn.
    EXPECT_LT(p & 0xFF, 0xFFu);
}

TEST_F(RenderTest, BadInputsEndInAStatus)
{
    Open({{200, 100, 0, kRedBox}});
    auto page = Page(0);
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    EXPECT_NE(context->AppendPage(nullptr, matrix.get()), 0);
    EXPECT_NE(context->AppendPage(page.get(), nullptr), 0);
    EXPECT_NE(context->Render(nullptr, nullptr), 0);

    EngineRef<IPD_ProgressiveRenderer> renderer(PDSDK_NewProgressiveRenderer());
    EXPECT_EQ(renderer->GetStatus(), PD_PROGRESS_READY);
    // With no drawing started there is nothing to go on with, so the renderer stays ready instead
    // of failing.
    EXPECT_EQ(renderer->Continue(nullptr), PD_PROGRESS_READY);
    EngineRef<IPD_RasterDevice> device(PDSDK_CreateRasterDevice());
    EXPECT_EQ(renderer->StartOnBitmap(nullptr, device.get(), nullptr, nullptr), PD_PROGRESS_FAILED);
    EXPECT_EQ(renderer->StartOnBitmap(context.get(), nullptr, nullptr, nullptr), PD_PROGRESS_FAILED);
    // A device without a bitmap has nothing to draw into.
    EXPECT_EQ(renderer->StartOnBitmap(context.get(), device.get(), nullptr, nullptr), PD_PROGRESS_FAILED);
}

class ProgressiveRenderTest : public RenderTest {
protected:
    // The same numbers as the page size in points, so one pixel is one point and the tests can
    // read positions straight from the content.
    static constexpr int kWidth = 612, kHeight = 792;

    void SetUp() override
    {
        Open({{612, 792, 0, BusyContent(), true}});
        page = Page(0);
    }

    EngineRef<IPD_DIBitmap> WhiteBitmap()
    {
        EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, kWidth, kHeight));
        bitmap->Clear(0xFFFFFF);
        return bitmap;
    }

    // Draws page and annotations progressively; pause null runs to the end in one call.
    EngineRef<IPD_DIBitmap> RenderInSteps(IPD_Pause* pause, int* calls, PixelRect clip = {0, 0, kWidth, kHeight})
    {
        auto bitmap = WhiteBitmap();
        EngineRef<IPD_RasterDevice> device(PDSDK_CreateRasterDevice());
        device->Attach(bitmap.get());
        device->SetClipRect(clip);
        auto context = ContextFor(page.get(), kWidth, kHeight, true);
        EngineRef<IPD_ProgressiveRenderer> renderer(PDSDK_NewProgressiveRenderer());
        // The first step is already drawn in this call, so calls starts at 1 and grows with each
        // Continue.
        int status = renderer->StartOnBitmap(context.get(), device.get(), nullptr, pause);
        context.reset();  // the renderer took what it needs
        *calls = 1;
        // Any status but TOBECONTINUED ends the loop, so a failure midway stops it too and is
        // caught by the check for DONE.
        while (status == PD_PROGRESS_TOBECONTINUED) {
            status = renderer->Continue(pause);
            ++*calls;
        }
        EXPECT_EQ(status, PD_PROGRESS_DONE);
        return bitmap;
    }

    // As a member of the derived class it is destroyed before the document in the base, so the
    // page is released first.
    EngineRef<IPD_Page> page;
};

TEST_F(ProgressiveRenderTest, PausedAfterEveryStepEndsWithTheSamePixels)
{
    int uninterruptedCalls = 0, pausedCalls = 0;
    auto whole = RenderInSteps(nullptr, &uninterruptedCalls);
    AlwaysPause pause;
    auto paused = RenderInSteps(&pause, &pausedCalls);
    EXPECT_EQ(uninterruptedCalls, 1);
    EXPECT_GE(pausedCalls, 3);  // 792 rows make several steps
    // The step that finishes the drawing asks no more: with four calls, the pause is asked three
    // times.
    EXPECT_EQ(pause.asked, pausedCalls - 1);
    EXPECT_TRUE(SamePixels(*whole, *paused));
    // The annotation (yellow inside, 120–180 × 20–80 from the top) was drawn too, and the page content.
    EXPECT_EQ(PixelAt(*whole, 150, 50), 0xFFFFFF00u);
    // Row 757 is about y 35 in the page: inside the corner of the blue box at (30, 30) and left of
    // the text, which starts at x 40.
    EXPECT_NE(PixelAt(*whole, 35, 792 - 35), kOpaqueWhite);
}

TEST_F(ProgressiveRenderTest, MatchesAOneGoRenderOfTheSameItems)
{
    int calls = 0;
    AlwaysPause pause;
    auto progressive = RenderInSteps(&pause, &calls);
    auto once = WhiteBitmap();
    auto context = ContextFor(page.get(), kWidth, kHeight, true);
    // Null options here match the null given to StartOnBitmap, so the two drawings differ only in
    // being done in steps.
    ASSERT_EQ(context->Render(once.get(), nullptr), 0);
    // Byte equality also means that no seam shows where one step ends and the next begins.
    EXPECT_TRUE(SamePixels(*progressive, *once));
}

TEST_F(ProgressiveRenderTest, StaysInsideTheDeviceClip)
{
    int calls = 0;
    auto clipped = RenderInSteps(nullptr, &calls, PixelRect{100, 300, 200, 400});
    auto whole = RenderInSteps(nullptr, &calls);
    // The blue box covers this point, so it stays white only because the clip keeps the drawing
    // out.
    EXPECT_EQ(PixelAt(*clipped, 35, 792 - 35), kOpaqueWhite);
    EXPECT_EQ(PixelAt(*clipped, 150, 350), PixelAt(*whole, 150, 350));
    // Without this, the comparison above would also hold if both bitmaps were blank here.
    EXPECT_NE(PixelAt(*clipped, 150, 350), kOpaqueWhite);
}

TEST_F(ProgressiveRenderTest, OtherDevicesGetTheDrawingInBands)
{
    CollectingDevice device(kWidth, kHeight);
    // Cleared to the same white as the bitmap it is compared with, since the bands are laid over
    // what is already there.
    device.Bitmap().Clear(0xFFFFFF);
    auto context = ContextFor(page.get(), kWidth, kHeight, true);
    EngineRef<IPD_ProgressiveRenderer> renderer(PDSDK_NewProgressiveRenderer());
    AlwaysPause pause;
    // Start takes any IPD_Device, where StartOnBitmap is given a raster device. The device is
    // declared before the renderer and so outlives it.
    int status = renderer->Start(context.get(), &device, nullptr, &pause);
    while (status == PD_PROGRESS_TOBECONTINUED)
        status = renderer->Continue(&pause);
    ASSERT_EQ(status, PD_PROGRESS_DONE);
    EXPECT_GE(device.bands, 3);
    int calls = 0;
    auto direct = RenderInSteps(nullptr, &calls);
    // Bands drawn on transparency and then laid on white round a little differently at the
    // anti-aliased edges than drawing on white directly.
    EXPECT_LE(orvend::test::MaxChannelDifference(device.Bitmap(), *direct), 2);
    // Inside the square the yellow is opaque and away from any edge, so here the colour must be
    // exact, without the tolerance of 2.
    EXPECT_EQ(PixelAt(device.Bitmap(), 150, 50), 0xFFFFFF00u);
}

}  // namespace
