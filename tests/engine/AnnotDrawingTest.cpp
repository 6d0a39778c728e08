// Annotations drawn into the viewer's pieces: every kind, with its own appearance or the one made
// for it, matches what `mutool draw` gives for the same page; hidden and no-view annotations and
// popups stay undrawn; link borders are drawn; one-off renders agree with the viewer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/PdfBuilder.h"
#include "engine/DocumentImpl.h"
#include "engine/LocalAppearances.h"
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
        EngineRef<IPD_DIBitmap> ours = RenderThroughViewer(document.get(), 0, 96);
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

// The page with its annotations one by one through a render context, as a one-off render (a
// thumbnail, a print band) does, at 96 dpi; betweenAppendAndRender runs once all is appended.
EngineRef<IPD_DIBitmap> RenderOneOff(IPD_Document* document, uint32_t flags = 0,
                                     const std::function<void()>& betweenAppendAndRender = nullptr)
{
    PagePtr page(document->GetPage(0));
    const int width = 480, height = 360;
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB32, width, height));
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    bitmap->Clear(0xFFFFFF);
    page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
    context->AppendPage(page.get(), matrix.get());
    IPD_AnnotList* annots = page->GetAnnotList();
    for (int i = 0; i < annots->Count(); ++i)
        annots->GetAnnot(i)->AppendToRenderContext(page.get(), context.get(), matrix.get(), 0);
    if (betweenAppendAndRender)
        betweenAppendAndRender();
    PD_RenderOptions options;
    options.flags = flags;
    EXPECT_EQ(PD_OK, context->Render(bitmap.get(), &options));
    context.reset();
    return bitmap;
}

TEST_F(AnnotDrawingTest, AOneOffRenderDrawsTheAnnotationsAsTheViewerDoes)
{
    const std::string path = PathIn("no-appearance.pdf");
    WriteFileBytes(path, AnnotationsWithoutAppearancesPdf());
    DocumentPtr document = Load(path);
    EngineRef<IPD_DIBitmap> viewer = RenderThroughViewer(document.get(), 0, 96);
    EngineRef<IPD_DIBitmap> oneOff = RenderOneOff(document.get());
    ASSERT_TRUE(viewer && oneOff);
    EXPECT_LE(MaxChannelDifference(*viewer, *oneOff), kTolerance);
    EXPECT_GT(Inked(*oneOff, {140, 20, 200, 70}), 2000);
}

// MuPDF keeps the appearances it made for display in a table of the document as long as the file's
// (2.7 MB on a book of 68,000 objects) for the document's life. A still viewer lets it go while the
// pages in view stay open; the annotations are drawn as before, their appearances made again, also
// by a render that had them appended before they went.
TEST_F(AnnotDrawingTest, AppearancesMadeForDisplayGoWhileThePageStaysOpenAndComeBackWhenDrawn)
{
    const std::string path = PathIn("no-appearance.pdf");
    WriteFileBytes(path, AnnotationsWithoutAppearancesPdf());
    DocumentPtr document = Load(path);
    ASSERT_TRUE(document);
    engine::DocumentImpl* impl = engine::DocumentImpl::From(document.get());
    PagePtr page(document->GetPage(0));
    ASSERT_TRUE(page);
    ASSERT_TRUE(engine::LocalAppearances::Held(impl->PdfDocument())) << "made when the page was loaded";
    EngineRef<IPD_DIBitmap> before = RenderOneOff(document.get());

    impl->DropUnheldObjects();
    EXPECT_FALSE(engine::LocalAppearances::Held(impl->PdfDocument()));
    EXPECT_EQ(page->GetAnnotList()->GetAnnot(5)->GetSubtype(), PD_ANNOT_SQUARE) << "the file's dictionaries";
    EngineRef<IPD_DIBitmap> after = RenderOneOff(document.get());
    EngineRef<IPD_DIBitmap> appendedBefore =
        RenderOneOff(document.get(), 0, [&] { impl->DropUnheldObjects(); });
    ASSERT_TRUE(before && after && appendedBefore);
    EXPECT_EQ(MaxChannelDifference(*before, *after), 0);
    EXPECT_EQ(MaxChannelDifference(*before, *appendedBefore), 0);
    EXPECT_GT(Inked(*after, {140, 20, 200, 70}), 2000);
    if (MutoolAvailable()) {
        const PixelDifference difference = Compare(*after, RenderWithMutool(path, 0, 96, m_dir), kTolerance);
        EXPECT_TRUE(difference.sameSize);
        EXPECT_LE(difference.differing, kMaxDifferingPixels) << "largest difference " << difference.largest;
    }
}

// An annotation whose dictionary is written into its page's /Annots itself holds the dictionary
// changed for its appearance, naming the table's objects: the table stays while its page is open.
TEST_F(AnnotDrawingTest, AnAnnotationWrittenIntoItsPageKeepsItsAppearancesWhileThePageIsOpen)
{
    const std::string path = PathIn("direct.pdf");
    WriteFileBytes(path, BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 270] /Annots [<< /Type /Annot "
                                   "/Subtype /Square /F 4 /Rect [140 20 200 70] /C [0 0 1] /IC [1 1 0] /BS << /W 3 >> "
                                   ">>] >>"}));
    DocumentPtr document = Load(path);
    ASSERT_TRUE(document);
    engine::DocumentImpl* impl = engine::DocumentImpl::From(document.get());
    PagePtr page(document->GetPage(0));
    ASSERT_TRUE(page && engine::LocalAppearances::Held(impl->PdfDocument()));
    impl->DropUnheldObjects();
    EXPECT_TRUE(engine::LocalAppearances::Held(impl->PdfDocument()));
    page.reset();
    impl->DropUnheldObjects();
    EXPECT_FALSE(engine::LocalAppearances::Held(impl->PdfDocument()));
}

TEST_F(AnnotDrawingTest, PrintingDrawsWhatIsMarkedForPrintNotWhatIsMarkedForTheScreen)
{
    const std::string path = PathIn("no-appearance.pdf");
    WriteFileBytes(path, AnnotationsWithoutAppearancesPdf());
    DocumentPtr document = Load(path);
    EngineRef<IPD_DIBitmap> printed = RenderOneOff(document.get(), PD_RENDER_PRINTING);
    EXPECT_GT(Inked(*printed, {286, 116, 334, 164}), 200);  // the no-view square prints
    EXPECT_EQ(0, Inked(*printed, {236, 116, 284, 164}));  // the hidden one does not
}

TEST_F(AnnotDrawingTest, AnnotationsWithoutAppearanceStayDrawnAfterAnEdit)
{
    // MuPDF throws away the appearances it made for display whenever the document is edited; the
    // viewer has them made again before it records the page.
    const std::string path = PathIn("no-appearance.pdf");
    WriteFileBytes(path, AnnotationsWithoutAppearancesPdf());
    DocumentPtr document = Load(path);
    EngineRef<IPD_DIBitmap> ours = RenderThroughViewer(document.get(), 0, 96, [](IPD_Viewer& viewer, IPD_Page& page) {
        // A move, as the arrow keys make it: no new appearance is asked for.
        IPD_Annot* square = page.GetAnnotList()->GetAnnot(5);
        const FloatRect before = square->GetRect();
        ASSERT_EQ(PD_OK, square->MoveBy(0, 100));
        const FloatRect after = square->GetRect();
        viewer.InvalidatePageRect(0, FloatRect{before.left, before.bottom, after.right, after.top});
    });
    ASSERT_TRUE(ours);
    EXPECT_GT(Inked(*ours, {210, 20, 270, 70}), 500);  // the circle, still without its own stream
    EXPECT_GT(Inked(*ours, {20, 212, 30, 214}), 0);  // the highlight
    EXPECT_EQ(0, Inked(*ours, {145, 25, 195, 65}));  // the square left its place
    EXPECT_GT(Inked(*ours, {145, 125, 195, 165}), 2000);
}

TEST_F(AnnotDrawingTest, LinksShowTheirOwnAppearanceOrTheirBorderAndPopupsNothing)
{
    const std::string box = "0 0 1 rg 0 0 50 30 re f";  // a blue box filling its form
    const std::string page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 270] /Annots [4 0 R 5 0 R 7 0 R 8 0 R] >>";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page,
        // A link with an appearance stream of its own, and one with a green dashed border.
        "<< /Type /Annot /Subtype /Link /Rect [20 200 70 230] /F 4 /Border [0 0 0] /AP << /N 6 0 R >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [100 180 200 240] /F 4 /C [0 1 0] /BS << /W 3 /S /D /D [6 3] >> >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 50 30] /Length " + std::to_string(box.size()) + " >>\nstream\n" +
            box + "\nendstream",
        // A popup that has an appearance stream and is open: still never drawn.
        "<< /Type /Annot /Subtype /Popup /Rect [20 20 120 120] /Open true /F 4 /AP << /N 6 0 R >> >>",
        // A hidden link with a border: not drawn.
        "<< /Type /Annot /Subtype /Link /Rect [220 20 320 120] /F 6 /C [1 0 0] /BS << /W 4 >> >>",
    };
    const std::string path = PathIn("links.pdf");
    WriteFileBytes(path, BuildPdf(objects));
    DocumentPtr document = Load(path);
    EngineRef<IPD_DIBitmap> ours = RenderThroughViewer(document.get(), 0, 96);
    ASSERT_TRUE(ours);
    const PixelRect own = Pixels({20, 200, 70, 230});
    EXPECT_EQ(0xFF0000FFu, PixelAt(*ours, (own.left + own.right) / 2, (own.top + own.bottom) / 2));
    const PixelRect bordered = Pixels({100, 180, 200, 240});
    const int edge = InkedPixels(*ours, bordered.left, bordered.top, bordered.left + 5, bordered.bottom);
    EXPECT_GT(edge, 30);
    EXPECT_LT(edge, 4 * bordered.Height());  // dashed: gaps in the edge
    EXPECT_EQ(0, Inked(*ours, {110, 190, 190, 230}));  // nothing inside the border
    EXPECT_EQ(0, Inked(*ours, {20, 20, 120, 120}));  // the popup
    EXPECT_EQ(0, Inked(*ours, {215, 15, 325, 125}));  // the hidden link
}

}  // namespace
}  // namespace orvend::test
