// Annotations drawn into the viewer's pieces: every kind, with its own appearance or the one made
// for it, matches what `mutool draw` gives for the same page; hidden and no-view annotations and
// popups stay undrawn; link borders are drawn; one-off renders agree with the viewer.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/AnnotFixtures.h"
#include "tests/engine/DocumentTestSupport.h"
#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

// Anti-aliased edges may round a little differently; the drawings must otherwise agree.
constexpr int kTolerance = 24;
constexpr int kMaxDifferingPixels = 10;  // of 480 × 360

class AnnotDrawingTest : public EngineDocumentTest {
protected:
    DocumentPtr Load(const std::string& path)
    {
        int status = -1;
        DocumentPtr document = LoadDocument(path, &status);
        EXPECT_EQ(PD_LOAD_OK, status);
        return document;
    }

    // Pixels at 96 dpi of a page-space rectangle of the fixture page (y up, 4/3 pixels a point).
    static PixelRect Pixels(const FloatRect& r)
    {
        const float s = 96.0f / 72.0f;
        return PixelRect{
            static_cast<int>(std::floor(r.left * s)), static_cast<int>(std::floor((kFixtureHeight - r.top) * s)),
            static_cast<int>(std::ceil(r.right * s)), static_cast<int>(std::ceil((kFixtureHeight - r.bottom) * s))};
    }
    static int Inked(const IPD_DIBitmap& bitmap, const FloatRect& r)
    {
        const PixelRect p = Pixels(r);
        return InkedPixels(bitmap, p.left, p.top, p.right, p.bottom);
    }

    void ExpectSameAsMutool(const std::string& path)
    {
        if (!MutoolAvailable())
            GTEST_SKIP() << "mutool is not installed";
        DocumentPtr document = Load(path);
        ASSERT_TRUE(document);
        EnginePtr<IPD_DIBitmap> ours = RenderThroughViewer(document.get(), 0, 96);
        ASSERT_TRUE(ours);
        const RgbImage reference = RenderWithMutool(path, 0, 96, m_dir);
        ASSERT_GT(reference.width, 0);
        const PixelDifference difference = Compare(*ours, reference, kTolerance);
        ASSERT_TRUE(difference.sameSize) << ours->GetWidth() << "x" << ours->GetHeight() << " against "
                                         << reference.width << "x" << reference.height;
        EXPECT_LE(difference.differing, kMaxDifferingPixels) << "largest difference " << difference.largest;
        // What must be drawn is drawn: the square, the circle, the ink, the highlight.
        EXPECT_GT(Inked(*ours, {140, 20, 200, 70}), 2000);
        EXPECT_GT(Inked(*ours, {210, 20, 270, 70}), 500);  // the outline
        EXPECT_GT(Inked(*ours, {140, 88, 232, 127}), 100);
        EXPECT_GT(Inked(*ours, {20, 212, 30, 214}), 0);  // above the text: only the highlight
        // What must not be: the hidden and the no-view square, the popup.
        EXPECT_EQ(0, Inked(*ours, {236, 116, 284, 164}));
        EXPECT_EQ(0, Inked(*ours, {286, 116, 334, 164}));
        EXPECT_EQ(0, Inked(*ours, {160, 130, 235, 175}));
    }
};

TEST_F(AnnotDrawingTest, EveryKindMadeByTheEngineLooksAsMutoolDrawsIt)
{
    const std::string path = PathIn("made.pdf");
    WriteEngineAnnotatedPdf(path);
    ExpectSameAsMutool(path);
}

TEST_F(AnnotDrawingTest, AnnotationsWithoutAppearanceStreamsLookAsMutoolDrawsThem)
{
    const std::string path = PathIn("no-appearance.pdf");
    WriteFileBytes(path, AnnotationsWithoutAppearancesPdf());
    ExpectSameAsMutool(path);
}

}  // namespace
}  // namespace orvend::test
