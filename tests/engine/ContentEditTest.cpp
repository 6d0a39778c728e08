// Editing page objects: move, transform, rotate, remove, clone, insert, reorder, images added,
// replaced, cropped and saved out; every edit written into the content, saved, checked by qpdf
// and seen again after reopening.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ContentFixtures.h"
#include "DocumentTestSupport.h"
#include "RenderFixtures.h"
#include "common/HostileFixtures.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/ViewerContentCache.h"
#include "engine/content/GlyphLayout.h"
#include "engine/content/PageObjectImpl.h"
#include "engine/content/PageObjectList.h"

namespace orvend::test {
namespace {

using orvend::engine::PageImpl;
using orvend::engine::content::PageObjectImpl;

// The values are 0xRRGGBB without alpha, the form ColourAt returns. White is what RenderAt clears
// its bitmap to, so it stands for a point where nothing was painted.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// Two overlapping rectangles, red under blue, and a line of text.
const char* const kTwoRects = "1 0 0 rg 20 20 100 60 re f 0 0 1 rg 60 40 100 50 re f "
                              "BT /F1 12 Tf 20 150 Td (Hello) Tj ET";

// The tests build a page from content stream text, edit it through the page's object list and
// judge the result both by bounds and by rendered pixels. The checks inside the helpers are EXPECT
// ones, so a failed load or save is recorded while the test goes on with what came back.
class ContentEditTest : public EngineDocumentTest {
protected:
    DocumentPtr Open(const std::string& path)
    {
        // Starting at -1 makes a load that does not write the status fail the check below.
        int status = -1;
        DocumentPtr document = LoadDocument(path, &status);
        EXPECT_EQ(status, 0) << path;
        return document;
    }

    DocumentPtr OpenContent(const std::string& content, float width = 200, float height = 200)
    {
        // The file name is fixed, so a second call in one test would write over the file of the
        // first document.
        return Open(WriteTestPdf(PathIn("page.pdf"), {TestPageSpec{width, height, 0, content}}));
    }

    // Saves, checks the file with qpdf and opens it again.
    DocumentPtr SaveAndReopen(IPD_Document* document)
    {
        // Counting up gives each save of a test its own file, saved1.pdf and then saved2.pdf, so a
        // document reopened from an earlier save keeps the file it was read from.
        const std::string path = PathIn("saved" + std::to_string(++m_saves) + ".pdf");
        CreatorPtr creator(PDSDK_NewCreator());
        EXPECT_EQ(creator->Attach(document, PD_CREATE_COMPRESS | PD_CREATE_REMOVE_UNUSED), 0);
        EXPECT_EQ(creator->Save(path.c_str(), nullptr, nullptr), PD_SAVE_OK);
        // MuPDF can repair a broken file while loading it, so reopening alone would not prove the
        // file sound. qpdf therefore looks at it first.
        EXPECT_EQ(RunQpdf({"--check", path}), 0);
        return Open(path);
    }

    // The box is in page space, with y pointing up. If GetBounds fails, the failure is recorded
    // and the box is returned as it stands.
    static FloatRect Bounds(IPD_PageObject* object)
    {
        FloatRect box;
        EXPECT_EQ(object->GetBounds(&box), 0);
        return box;
    }

    // The colour (0xRRGGBB) the page shows at the page-space point, drawn at 72 dpi.
    static uint32_t ColourAt(IPD_Page* page, float x, float y)
    {
        // The page is rendered afresh on each call, so the colour shows the edits made up to then.
        // At 72 dpi one pixel is one point.
        EngineRef<IPD_DIBitmap> bitmap(RenderAt(page, 72));
        const int column = static_cast<int>(x);
        // Page y counts up from the bottom and bitmap rows count down from the top: on a page 200
        // high, y = 30 is row 170. A y of 0 would give row 200, one past the last, so the point
        // must lie above the bottom edge.
        const int row = static_cast<int>(page->GetHeight() - y);
        return PixelAt(*bitmap, column, row) & 0xFFFFFF;
    }

    int m_saves = 0;
};

// The numbers go left, bottom, right, top. The slack takes up the float rounding of boxes that
// were transformed or read back from a saved file.
void ExpectRect(const FloatRect& box, float left, float bottom, float right, float top, float slack = 0.01f)
{
    EXPECT_NEAR(box.left, left, slack);
    EXPECT_NEAR(box.bottom, bottom, slack);
    EXPECT_NEAR(box.right, right, slack);
    EXPECT_NEAR(box.top, top, slack);
}

TEST_F(ContentEditTest, ObjectsComeInPaintingOrderWithTheirKinds)
{
    DocumentPtr document = OpenContent(kTwoRects);
    PagePtr page(document->GetPage(0));
    ASSERT_EQ(page->CountObjects(), 3);
    EXPECT_TRUE(page->GetObject(0)->IsPath());
    EXPECT_TRUE(page->GetObject(1)->IsPath());
    EXPECT_TRUE(page->GetObject(2)->IsText());
    EXPECT_EQ(page->GetObject(2)->IsImage(), nullptr);
    // The valid indexes are 0 to 2; one past the end gives null.
    EXPECT_EQ(page->GetObject(3), nullptr);
    EXPECT_EQ(page->IndexOfObject(page->GetObject(1)), 1);
    ExpectRect(Bounds(page->GetObject(0)), 20, 20, 120, 80);
    // The red rectangle covers x 20 to 120 and y 20 to 80, the blue one x 60 to 160 and y 40 to
    // 90. So (100, 60) lies in both and (30, 30) in the red one alone.
    EXPECT_EQ(page->FindObjectAt(PointF{100, 60}), page->GetObject(1));  // the top one
    EXPECT_EQ(page->FindObjectAt(PointF{30, 30}), page->GetObject(0));
    EXPECT_EQ(page->FindObjectAt(PointF{190, 190}), nullptr);
    EXPECT_EQ(page->GetObjectsStatus(), PD_CONTENT_EDITABLE);
}

// A stroked straight line (a table's ruling) covers its stroke's width, not nothing.
TEST_F(ContentEditTest, AStrokedStraightLineHasTheBoxOfItsStroke)
{
    DocumentPtr document = OpenContent("2 w 20 100 m 180 100 l S 50 20 m 50 180 l S");
    PagePtr page(document->GetPage(0));
    ASSERT_EQ(page->CountObjects(), 2);
    // Half the width of 2 is added on all four sides, at the ends of the line too: x 20 to 180
    // becomes 19 to 181, and y 100 becomes 99 to 101.
    ExpectRect(Bounds(page->GetObject(0)), 19, 99, 181, 101);
    ExpectRect(Bounds(page->GetObject(1)), 49, 19, 51, 181);
}

TEST_F(ContentEditTest, TranslateMovesTheObjectInTheFileAndTheView)
{
    DocumentPtr document = OpenContent(kTwoRects);
    PagePtr page(document->GetPage(0));
    IPD_PageObject* red = page->GetObject(0);
    EXPECT_EQ(ColourAt(page.get(), 30, 30), kRed);
    ASSERT_EQ(red->Translate(0, 100), 0);
    ExpectRect(Bounds(red), 20, 120, 120, 180);
    // The blue rectangle starts at x = 60, so nothing covers (30, 30) once the red one has gone.
    EXPECT_EQ(ColourAt(page.get(), 30, 30), kWhite);
    EXPECT_EQ(ColourAt(page.get(), 30, 130), kRed);

    // The reopened document reads its objects from the saved file, so the checks below hold only
    // if the move was written into the content and not just kept in the object list.
    DocumentPtr reopened = SaveAndReopen(document.get());
    PagePtr again(reopened->GetPage(0));
    ASSERT_EQ(again->CountObjects(), 3);
    ExpectRect(Bounds(again->GetObject(0)), 20, 120, 120, 180);
    EXPECT_EQ(ColourAt(again.get(), 30, 130), kRed);
}

TEST_F(ContentEditTest, FormsShadingsInlineImagesAndMarkedPointsAreObjectsToo)
{
    DocumentPtr forms = Open(WriteFixture(m_dir, "forms.pdf", FormsPdf()));
    PagePtr formPage(forms->GetPage(0));
    // FormsPdf paints the logo of row 0, column 0 first, so that use has index 0.
    IPD_PageObject* logo = formPage->GetObject(0);
    ASSERT_EQ(logo->GetType(), PD_PAGEOBJ_FORM);
    ExpectRect(Bounds(logo), 40, 60, 100, 90);  // its 100 × 50 box at scale 0.6
    ASSERT_EQ(logo->Translate(0, 400), 0);
    ExpectRect(Bounds(logo), 40, 460, 100, 490);

    DocumentPtr hard = Open(WriteFixture(m_dir, "hard.pdf", HardCasesPdf()));
    PagePtr page(hard->GetPage(0));
    int shadings = 0, images = 0, marks = 0, texts = 0;
    for (int i = 0; i < page->CountObjects(); ++i) {
        IPD_PageObject* object = page->GetObject(i);
        switch (object->GetType()) {
        case PD_PAGEOBJ_SHADING:
            // /Sh1 extends past both ends of its axis, so the clip is what bounds it. The count
            // goes up after the comparison: the second shading, which is clipped by text, is
            // counted but its box is not compared.
            if (shadings++ == 0)
                ExpectRect(Bounds(object), 60, 560, 260, 660);  // the sh cut by its clip
            break;
        case PD_PAGEOBJ_IMAGE:
            EXPECT_TRUE(object->IsImage());
            ++images;
            break;
        case PD_PAGEOBJ_MARK: {
            FloatRect box = Bounds(object);
            // A marked point paints nothing, but it is still listed, so its box must be obtainable
            // and empty.
            EXPECT_EQ(box.Width(), 0);
            ++marks;
            break;
        }
        case PD_PAGEOBJ_TEXT: {
            // Every text has an area, vertical writing and Type 3 glyphs included.
            FloatRect box = Bounds(object);
            EXPECT_GT(box.Width(), 1) << i;
            EXPECT_GT(box.Height(), 1) << i;
            ++texts;
            break;
        }
        default: break;
        }
    }
    // These are the two sh operators. The rectangle filled through the shading pattern /P3 is a
    // path and does not count here.
    EXPECT_EQ(shadings, 2);
    EXPECT_EQ(images, 7);  // six inline, one XObject
    EXPECT_EQ(marks, 2);
    // The page content has eleven operators that show a string, from (CLIP) to (tagged text). The
    // check is a lower bound and does not tie the test to one text object per operator.
    EXPECT_GE(texts, 10);
}

TEST_F(ContentEditTest, ViewersDrawAnEditedPageAgain)
{
    DocumentPtr document = OpenContent(kTwoRects);
    PagePtr page(document->GetPage(0));
    orvend::engine::ViewerContentCache cache;
    ASSERT_TRUE(cache.Get(0, page.get(), 0, 0));
    EXPECT_TRUE(cache.IsCurrent(0, page.get()));
    // A small move is enough: what counts is that the page changed after the cache recorded it.
    ASSERT_EQ(page->GetObject(0)->Translate(5, 0), 0);
    EXPECT_FALSE(cache.IsCurrent(0, page.get()));  // recorded before the edit
    // IsCurrent tells that the entry is out of date; it takes another Get to record the page
    // again.
    ASSERT_TRUE(cache.Get(0, page.get(), 0, 0));
    EXPECT_TRUE(cache.IsCurrent(0, page.get()));
}

TEST_F(ContentEditTest, TransformRotateAndCopyFromRestore)
{
    DocumentPtr document = OpenContent(kTwoRects);
    PagePtr page(document->GetPage(0));
    IPD_PageObject* red = page->GetObject(0);
    // The clone is taken before the first edit and keeps the old state, so that CopyFrom can put
    // it back at the end.
    EngineRef<IPD_PageObject> before(red->Clone());

    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    // The first rectangle is the target and the second the source. The red box of 100 × 60 goes
    // onto one of 50 × 30, a scale of 0.5 with no shift, since 20 × 0.5 is already 10.
    ASSERT_EQ(matrix->MatchRect(FloatRect{10, 10, 60, 40}, FloatRect{20, 20, 120, 80}), 0);
    ASSERT_EQ(red->Transform(matrix.get()), 0);
    ExpectRect(Bounds(red), 10, 10, 60, 40);

    ASSERT_EQ(red->Rotate(90), 0);  // about its centre (35, 25)
    // A quarter turn swaps the sides of the 50 × 30 box: x is 35 ± 15, which is 20 to 50, and y is
    // 25 ± 25, which is 0 to 50.
    ExpectRect(Bounds(red), 20, 0, 50, 50);

    // The state is copied into the same object, so the pointer and its place on the page stay
    // good, and both edits are undone in one step.
    ASSERT_EQ(red->CopyFrom(before.get()), 0);
    ExpectRect(Bounds(red), 20, 20, 120, 80);
    EXPECT_EQ(ColourAt(page.get(), 30, 30), kRed);
}

TEST_F(ContentEditTest, RemoveCloneInsertAndReorder)
{
    DocumentPtr document = OpenContent(kTwoRects);
    PagePtr page(document->GetPage(0));
    IPD_PageObject* red = page->GetObject(0);
    IPD_PageObject* blue = page->GetObject(1);
    // Both rectangles cover (100, 60), so the colour there tells which of them is painted last.
    EXPECT_EQ(ColourAt(page.get(), 100, 60), kBlue);

    ASSERT_EQ(page->MoveObjectToFront(red), 0);
    // The front is the end of the list, because objects are painted in list order. The red
    // rectangle is now above the text as well.
    EXPECT_EQ(page->IndexOfObject(red), 2);
    EXPECT_EQ(ColourAt(page.get(), 100, 60), kRed);
    ASSERT_EQ(page->MoveObjectTo(red, 0), 0);
    EXPECT_EQ(ColourAt(page.get(), 100, 60), kBlue);

    EngineRef<IPD_PageObject> copy(blue->Clone());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Translate(0, 100), 0);  // a free copy moves without touching the page
    EXPECT_EQ(ColourAt(page.get(), 100, 160), kWhite);
    // Inserting at the count appends, which paints the copy on top of the rest.
    ASSERT_EQ(page->InsertObject(page->CountObjects(), copy.get()), 0);
    // Without release() the EngineRef would let go of the object when the test ends, although the
    // page holds it by then.
    IPD_PageObject* inserted = copy.release();  // the page owns it now
    EXPECT_EQ(page->CountObjects(), 4);
    EXPECT_EQ(ColourAt(page.get(), 100, 160), kBlue);
    EXPECT_NE(page->InsertObject(0, inserted), 0);  // already on the page

    ASSERT_EQ(page->RemoveObject(blue), 0);
    EXPECT_EQ(page->IndexOfObject(blue), -1);
    EXPECT_EQ(blue->GetType(), PD_PAGEOBJ_PATH);  // still a valid object
    // The red rectangle ends at x = 120, so at x = 140 the colour depends on the blue one alone.
    EXPECT_EQ(ColourAt(page.get(), 140, 60), kWhite);
    // Index 1 is where the blue rectangle was before its removal, so the painting order is
    // restored too.
    ASSERT_EQ(page->InsertObject(1, blue), 0);  // a removed object goes back (undo of a delete)
    EXPECT_EQ(ColourAt(page.get(), 140, 60), kBlue);
    ASSERT_EQ(page->RemoveObject(red), 0);

    DocumentPtr reopened = SaveAndReopen(document.get());
    PagePtr again(reopened->GetPage(0));
    // Four objects less the red one leaves blue, the text and the moved copy.
    ASSERT_EQ(again->CountObjects(), 3);
    EXPECT_EQ(ColourAt(again.get(), 30, 30), kWhite);
    EXPECT_EQ(ColourAt(again.get(), 140, 60), kBlue);
    EXPECT_EQ(ColourAt(again.get(), 100, 160), kBlue);
}

TEST_F(ContentEditTest, AddReplaceCropAndSaveOutImages)
{
    DocumentPtr document = OpenContent("");
    PagePtr page(document->GetPage(0));
    const std::string bluePng = WriteSolidPng(PathIn("blue.png"), 40, 40, kBlue);
    // The two pictures differ in pixel size as well as colour, so GetPixelWidth tells which of
    // them an object holds.
    const std::string redPng = WriteSolidPng(PathIn("red.png"), 3, 2, kRed);

    // The last argument is the opacity on a scale of 0 to 255, so 255 paints the picture solid.
    IPD_PageObject* image = page->AddImageObject(bluePng.c_str(), 0, 0, 100, 100, 255.0f);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->IsImage());
    EXPECT_EQ(page->IndexOfObject(image), page->CountObjects() - 1);
    EXPECT_EQ(image->IsImage()->GetPixelWidth(), 40);
    EXPECT_EQ(ColourAt(page.get(), 50, 50), kBlue);
    EXPECT_EQ(page->AddImageObject(PathIn("missing.png").c_str(), 0, 0, 10, 10, 255.0f), nullptr);

    // Crop to the upper half; the crop travels with the picture.
    ASSERT_EQ(image->IsImage()->SetClipRect(0, 100, 100, 50), 0);
    // The arguments 0, 100, 100, 50 give left 0, top 100, right 100 and bottom 50, so the upper 50
    // points of the picture stay visible.
    ExpectRect(Bounds(image), 0, 50, 100, 100);
    EXPECT_EQ(ColourAt(page.get(), 50, 25), kWhite);
    EXPECT_EQ(ColourAt(page.get(), 50, 75), kBlue);
    ASSERT_EQ(image->Translate(100, 0), 0);
    EXPECT_EQ(ColourAt(page.get(), 150, 25), kWhite);
    EXPECT_EQ(ColourAt(page.get(), 150, 75), kBlue);
    // Left and right are both 10, which leaves no width, so the crop is refused.
    EXPECT_NE(image->IsImage()->SetClipRect(10, 10, 10, 20), 0);

    // The new picture takes the old one's place, frame and crop.
    ASSERT_EQ(image->SetId(page->NewObjectId()), 0);
    const int id = image->GetId();
    IPD_PageObject* replaced = page->ReplaceImage(image, redPng.c_str());
    ASSERT_TRUE(replaced);
    // ReplaceImage puts a new object on the page and takes the old one off, so callers have to go
    // on with the returned pointer. The id moves over to the new object.
    EXPECT_EQ(page->IndexOfObject(image), -1);
    EXPECT_EQ(page->IndexOfObject(replaced), 0);
    EXPECT_EQ(replaced->GetId(), id);
    EXPECT_EQ(replaced->IsImage()->GetPixelWidth(), 3);
    // The cropped box, x 0 to 100 and y 50 to 100, was moved 100 to the right before the
    // replacement.
    ExpectRect(Bounds(replaced), 100, 50, 200, 100);
    EXPECT_EQ(ColourAt(page.get(), 150, 75), kRed);
    // A file that cannot be loaded gives null. The count of 1 after reopening shows that the
    // failed attempts left no extra object behind.
    EXPECT_EQ(page->ReplaceImage(replaced, PathIn("missing.png").c_str()), nullptr);

    // SetRect places what the page shows on the rectangle.
    ASSERT_EQ(replaced->IsImage()->SetRect(0, 0, 50, 20), 0);
    // The visible part was 100 × 50, so fitting it to 50 × 20 scales it by 0.5 across and 0.4
    // upwards.
    ExpectRect(Bounds(replaced), 0, 0, 50, 20);

    // The call takes no format argument; the name's extension is what differs between the three
    // saves.
    for (const char* name : {"out.png", "out.jpg", "out.bmp"}) {
        const std::string path = PathIn(name);
        ASSERT_EQ(replaced->IsImage()->SaveToFile(path.c_str()), 0) << name;
        EngineRef<IPD_DIBitmap> saved(PDSDK_LoadDIBitmap(path.c_str()));
        ASSERT_TRUE(saved) << name;
        // The saved file has the full 3 × 2 pixels: the crop and the scaling on the page do not
        // reach into it.
        EXPECT_EQ(saved->GetWidth(), 3);
        EXPECT_EQ(saved->GetHeight(), 2);
        const uint32_t pixel = PixelAt(*saved, 1, 1);
        EXPECT_GE((pixel >> 16) & 255, 240u) << name;  // JPEG is lossy: red within a few steps
        EXPECT_LE((pixel >> 8) & 255, 16u) << name;
        EXPECT_LE(pixel & 255, 16u) << name;
    }

    DocumentPtr reopened = SaveAndReopen(document.get());
    PagePtr again(reopened->GetPage(0));
    ASSERT_EQ(again->CountObjects(), 1);
    ASSERT_TRUE(again->GetObject(0)->IsImage());
    ExpectRect(Bounds(again->GetObject(0)), 0, 0, 50, 20);
    EXPECT_EQ(ColourAt(again.get(), 25, 10), kRed);
}

TEST_F(ContentEditTest, AddedImageWithOpacityIsTranslucent)
{
    DocumentPtr document = OpenContent("");
    PagePtr page(document->GetPage(0));
    const std::string png = WriteSolidPng(PathIn("black.png"), 4, 4, 0x000000);
    ASSERT_TRUE(page->AddImageObject(png.c_str(), 0, 0, 100, 100, 127.5f));
    const uint32_t colour = ColourAt(page.get(), 50, 50);
    // An opacity of 127.5 out of 255 is one half, and black at one half over white gives about
    // 128. The result is grey, so checking one channel is enough.
    EXPECT_NEAR(static_cast<int>(colour & 0xFF), 128, 3);
}

TEST_F(ContentEditTest, JpegPicturesAreSavedWithTheirOwnBytes)
{
    DocumentPtr document = Open(DataFile("scan.pdf"));
    PagePtr page(document->GetPage(0));
    IPD_PageObject* scan = page->GetObject(0);
    ASSERT_TRUE(scan && scan->IsImage());
    const std::string path = PathIn("scan.jpg");
    ASSERT_EQ(scan->IsImage()->SaveToFile(path.c_str()), 0);
    // The embedded JPEG stream, byte for byte.
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_page* pdfPage = PageImpl::From(page.get())->PdfPage();
    // The resources may be inherited from a parent in the page tree. Entry 0 of /XObject is taken
    // as the scan, so the data file must list that picture first.
    pdf_obj* xobjects =
        pdf_dict_get(ctx, pdf_dict_get_inheritable(ctx, pdfPage->obj, PDF_NAME(Resources)), PDF_NAME(XObject));
    // The raw stream is the data before its filters are undone, here the JPEG file itself.
    // Decoding and encoding it again would change the bytes and fail the comparison.
    fz_buffer* raw = pdf_load_raw_stream(ctx, pdf_dict_get_val(ctx, xobjects, 0));
    unsigned char* data = nullptr;
    // The pointer reaches into the buffer and is not a copy, so the comparison has to come before
    // the buffer is dropped.
    const size_t length = fz_buffer_storage(ctx, raw, &data);
    EXPECT_EQ(ReadFileBytes(path), std::string(reinterpret_cast<char*>(data), length));
    fz_drop_buffer(ctx, raw);
}

TEST_F(ContentEditTest, ClipSharedWithOtherObjectsStaysWhenOneMoves)
{
    // Two rectangles painted through one clip, and a third with a clip of its own.
    DocumentPtr document = OpenContent("q 0 0 100 100 re W n 1 0 0 rg 10 10 50 50 re f 0 0 1 rg 60 60 80 80 re f Q "
                                       "q 120 0 60 60 re W n 0 1 0 rg 110 10 100 100 re f Q");
    PagePtr page(document->GetPage(0));
    ASSERT_EQ(page->CountObjects(), 3);
    // The blue rectangle reaches x and y 140, but the clip ends at 100.
    ExpectRect(Bounds(page->GetObject(1)), 60, 60, 100, 100);
    ExpectRect(Bounds(page->GetObject(2)), 120, 10, 180, 60);

    ASSERT_EQ(page->GetObject(1)->Translate(-30, -30), 0);
    // Moved by -30 the rectangle spans 30 to 110 and is cut at 100. Had the clip moved along, the
    // box would end at 70 and the red rectangle would have lost part of its clip.
    ExpectRect(Bounds(page->GetObject(1)), 30, 30, 100, 100);  // still cut by the shared clip
    ASSERT_EQ(page->GetObject(2)->Translate(0, 100), 0);
    // A clip left behind at y 0 to 60 would hide the moved rectangle, which now starts at y = 110.
    ExpectRect(Bounds(page->GetObject(2)), 120, 110, 180, 160);  // its own clip went along

    DocumentPtr reopened = SaveAndReopen(document.get());
    PagePtr again(reopened->GetPage(0));
    ExpectRect(Bounds(again->GetObject(1)), 30, 30, 100, 100);
    ExpectRect(Bounds(again->GetObject(2)), 120, 110, 180, 160);
}

TEST_F(ContentEditTest, IdsAreUniqueAndSurviveRewriteSaveAndReload)
{
    // The path is kept because the test later saves the document over this same file.
    const std::string path = WriteTestPdf(PathIn("ids.pdf"), {TestPageSpec{200, 200, 0, kTwoRects}});
    DocumentPtr document = Open(path);
    PagePtr page(document->GetPage(0));
    IPD_PageObject* objects[3];
    for (int i = 0; i < 3; ++i) {
        objects[i] = page->GetObject(i);
        // Objects read from a page without ids report 0, which stands for no id.
        ASSERT_EQ(objects[i]->GetId(), 0);
        ASSERT_EQ(objects[i]->SetId(page->NewObjectId()), 0);
    }
    EXPECT_NE(objects[0]->GetId(), objects[1]->GetId());
    EXPECT_NE(objects[1]->GetId(), objects[2]->GetId());
    EXPECT_NE(objects[0]->SetId(objects[1]->GetId()), 0);  // taken by another object of the page

    // An edit rewrites the content; the objects and their ids stay.
    ASSERT_EQ(objects[0]->Translate(1, 1), 0);
    // Rewriting here, without waiting for a save, shows that the list is not rebuilt with new
    // objects when the content is written.
    ASSERT_TRUE(PageImpl::From(page.get())->Objects().Rewrite());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page->GetObject(i), objects[i]);

    // Saved over its own file and taken up again: the same objects, the same ids.
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Attach(document.get(), PD_CREATE_COMPRESS), 0);
    ASSERT_EQ(creator->Save(path.c_str(), nullptr, nullptr), PD_SAVE_OK);
    // The document and page handles stay in use across Close and Load. The page's list has to
    // match its existing objects to the content just saved, or the pointers in objects would no
    // longer be the ones on the page.
    document->Close(1);
    ASSERT_EQ(document->Load(path.c_str(), 1), 0);
    ASSERT_EQ(page->CountObjects(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page->GetObject(i), objects[i]);
        EXPECT_EQ(page->GetObject(i)->GetId(), objects[i]->GetId());
    }
    ASSERT_EQ(objects[1]->Translate(0, 50), 0);  // still editable after the reload
    // The blue rectangle was not moved before, so y 40 to 90 becomes 90 to 140.
    ExpectRect(Bounds(objects[1]), 60, 90, 160, 140);

    // A clone inserted next to its original loses the id, which must stay unique.
    EngineRef<IPD_PageObject> copy(objects[2]->Clone());
    // A free clone keeps the id, since uniqueness counts within a page. It is reset to 0 on
    // insertion.
    EXPECT_EQ(copy->GetId(), objects[2]->GetId());
    ASSERT_EQ(page->InsertObject(3, copy.get()), 0);
    EXPECT_EQ(copy.release()->GetId(), 0);
}

TEST_F(ContentEditTest, ContentReplacedUnderneathIsReadAgain)
{
    DocumentPtr document = OpenContent(kTwoRects);
    PagePtr page(document->GetPage(0));
    const int handle = page->GetHandle();
    // The snapshot is taken before the edit. It stays with the test after it is copied back, which
    // is why the test destroys it at the end.
    IPD_PageSnapshot* before = PDSDK_ClonePageHandler(document.get(), handle);
    ASSERT_TRUE(before);
    IPD_PageObject* red = page->GetObject(0);
    ASSERT_EQ(page->RemoveObject(red), 0);
    ASSERT_EQ(page->CountObjects(), 2);

    // A page snapshot put back brings the old content: the list follows it.
    ASSERT_EQ(PDSDK_CopyPageHandler(document.get(), handle, before), 0);
    // The content changed without going through the object list, so the list has to notice this
    // and read the page again.
    EXPECT_EQ(page->CountObjects(), 3);
    EXPECT_EQ(red->GetType(), PD_PAGEOBJ_PATH);  // pointers handed out stay valid
    EXPECT_EQ(ColourAt(page.get(), 30, 30), kRed);
    PDSDK_DestroyPageHandlerClone(before);
}

TEST_F(ContentEditTest, DamagedContentIsRefusedAndLeftAsItWas)
{
    // One good rectangle comes before 150 stray braces, so there is an object to list and to try
    // to edit although the content as a whole is damaged.
    std::string content = "1 0 0 rg 10 10 50 50 re f ";
    for (int i = 0; i < 150; ++i)
        content += "} ";
    DocumentPtr document = OpenContent(content);
    PagePtr page(document->GetPage(0));
    EXPECT_EQ(page->GetObjectsStatus(), PD_CONTENT_DAMAGED);
    ASSERT_EQ(page->CountObjects(), 1);
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_obj* contents = pdf_dict_get(ctx, PageImpl::From(page.get())->PdfPage()->obj, PDF_NAME(Contents));
    // The object number of /Contents serves as the mark of the old content. If a refused edit had
    // put a new stream in its place, the number would differ afterwards.
    const int number = pdf_to_num(ctx, contents);
    EXPECT_NE(page->GetObject(0)->Translate(10, 10), 0);
    EXPECT_NE(page->RemoveObject(page->GetObject(0)), 0);
    EXPECT_EQ(pdf_to_num(ctx, pdf_dict_get(ctx, PageImpl::From(page.get())->PdfPage()->obj, PDF_NAME(Contents))),
              number);
    ExpectRect(Bounds(page->GetObject(0)), 10, 10, 60, 60);
}

TEST_F(ContentEditTest, ReadingOverTheWorkBoundIsRefused)
{
    std::string content;
    for (int i = 0; i < 100'000; ++i)
        content += "0 0 1 1 re f\n";
    const std::string path = WriteTestPdf(PathIn("long.pdf"), {TestPageSpec{200, 200, 0, content}});
    {
        // The bound holds inside this block. The same file is opened again after it, to show that
        // the size alone does not make the page uneditable.
        ScopedWorkBounds bounds(5, 1024);  // five milliseconds for one page's work
        DocumentPtr document = Open(path);
        PagePtr page(document->GetPage(0));
        EXPECT_EQ(page->GetObjectsStatus(), PD_CONTENT_OVER_BOUND);
        ASSERT_GT(page->CountObjects(), 0);
        // How far the reading gets in the given time depends on the machine, so the test asks for
        // some objects but fewer than the total.
        EXPECT_LT(page->CountObjects(), 100'000);  // what was read before the bound
        // Writing the content back from a list that was cut short would lose the objects not yet
        // read, so edits are refused.
        EXPECT_NE(page->GetObject(0)->Translate(1, 1), 0);
    }
    DocumentPtr document = Open(path);
    PagePtr page(document->GetPage(0));
    EXPECT_EQ(page->GetObjectsStatus(), PD_CONTENT_EDITABLE);
    EXPECT_EQ(page->CountObjects(), 100'000);
}

TEST_F(ContentEditTest, ClonesCarryTheirResourcesIntoAnotherDocument)
{
    const std::string png = WriteSolidPng(PathIn("blue.png"), 8, 8, kBlue);
    // The copy is declared outside the block so that it outlives the document it was cloned from.
    EngineRef<IPD_PageObject> copy;
    {
        DocumentPtr source = OpenContent("");
        PagePtr page(source->GetPage(0));
        IPD_PageObject* image = page->AddImageObject(png.c_str(), 10, 10, 50, 50, 255.0f);
        ASSERT_TRUE(image);
        copy.reset(image->Clone());
    }  // the source document is gone; the copy keeps what it needs

    WriteBlankPdf(PathIn("target.pdf"), 1, 200, 200);
    DocumentPtr target = Open(PathIn("target.pdf"));
    PagePtr page(target->GetPage(0));
    ASSERT_EQ(page->InsertObject(0, copy.get()), 0);
    copy.release();
    EXPECT_EQ(ColourAt(page.get(), 30, 30), kBlue);
    DocumentPtr reopened = SaveAndReopen(target.get());
    PagePtr again(reopened->GetPage(0));
    EXPECT_EQ(ColourAt(again.get(), 30, 30), kBlue);
}

TEST_F(ContentEditTest, ResourcesSharedWithOtherPagesAreNotChanged)
{
    // Both pages of the hard cases use one resource dictionary (object 5).
    DocumentPtr document = Open(WriteFixture(m_dir, "hard.pdf", HardCasesPdf()));
    PagePtr first(document->GetPage(0));
    PagePtr second(document->GetPage(1));
    fz_context* ctx = orvend::engine::ThreadContext();
    // This reads the page's own /Resources entry without following the reference, so the result
    // can be tested for being indirect and for its object number.
    auto resources = [&](IPD_Page* page) {
        return pdf_dict_get(ctx, PageImpl::From(page)->PdfPage()->obj, PDF_NAME(Resources));
    };
    pdf_obj* shared = resources(first.get());
    ASSERT_TRUE(pdf_is_indirect(ctx, shared));
    const int xobjects = pdf_dict_len(ctx, pdf_dict_get(ctx, shared, PDF_NAME(XObject)));

    const std::string png = WriteSolidPng(PathIn("blue.png"), 4, 4, kBlue);
    ASSERT_TRUE(second->AddImageObject(png.c_str(), 10, 10, 50, 50, 255.0f));
    // Adding a picture needs a new /XObject entry. Written into the shared dictionary, it would
    // turn up on the first page too, so neither the reference nor the number of entries there may
    // change.
    EXPECT_EQ(resources(first.get()), shared);
    EXPECT_EQ(pdf_dict_len(ctx, pdf_dict_get(ctx, shared, PDF_NAME(XObject))), xobjects);
    EXPECT_NE(pdf_to_num(ctx, resources(second.get())), pdf_to_num(ctx, shared));  // a copy of its own
    // The copy keeps the old entries, which the second page's content still names, and gains one
    // for the new picture.
    EXPECT_EQ(pdf_dict_len(ctx, pdf_dict_get(ctx, resources(second.get()), PDF_NAME(XObject))), xobjects + 1);
}

TEST_F(ContentEditTest, PatternFillsMoveWithTheirObject)
{
    DocumentPtr document = Open(WriteFixture(m_dir, "hard.pdf", HardCasesPdf()));
    PagePtr page(document->GetPage(0));
    // A rectangle filled with a horizontal yellow-to-green shading pattern placed at x = 300.
    IPD_PageObject* gradient = page->FindObjectAt(PointF{310, 640});
    ASSERT_TRUE(gradient);
    // The sample lies 2 points inside the left edge, where the gradient is still nearly pure
    // yellow: red and green high, blue low.
    const uint32_t yellow = ColourAt(page.get(), 302, 640);
    EXPECT_GT(yellow >> 16, 230u);
    EXPECT_GT((yellow >> 8) & 255, 230u);
    ASSERT_EQ(gradient->Translate(100, 0), 0);
    // Had the pattern stayed behind, x = 402 would be 102 of 220 points along the gradient, with
    // red near 137, and the limit of 230 would catch it.
    const uint32_t moved = ColourAt(page.get(), 402, 640);  // the left edge after the move
    EXPECT_GT(moved >> 16, 230u);
    EXPECT_GT((moved >> 8) & 255, 230u);
    EXPECT_LT(moved & 255, 40u);
    DocumentPtr reopened = SaveAndReopen(document.get());
    PagePtr again(reopened->GetPage(0));
    EXPECT_EQ(ColourAt(again.get(), 402, 640), moved);
}

TEST_F(ContentEditTest, ObjectsOfAHiddenLayerAreNotFoundAtAPoint)
{
    DocumentPtr document = Open(WriteFixture(m_dir, "hard.pdf", HardCasesPdf()));
    PagePtr page(document->GetPage(0));
    EXPECT_EQ(page->FindObjectAt(PointF{350, 160}), nullptr);  // the red rectangle of the hidden layer
    // This point is in a rectangle outside the layer, which shows that the search works on this
    // page and the null above comes from the layer.
    EXPECT_NE(page->FindObjectAt(PointF{320, 110}), nullptr);
}

TEST_F(ContentEditTest, RemovedGlyphsLeaveTheOthersInPlace)
{
    DocumentPtr document = Open(DataFile("paper.pdf"));
    PagePtr page(document->GetPage(0));
    PageObjectImpl* text = nullptr;
    // The search stops at the first text with more than 20 codes, which leaves glyphs on both
    // sides of the ones removed.
    for (int i = 0; i < page->CountObjects() && !text; ++i)
        if (page->GetObject(i)->IsText() && PageObjectImpl::From(page->GetObject(i))->CountGlyphCodes() > 20)
            text = PageObjectImpl::From(page->GetObject(i));
    ASSERT_TRUE(text);
    // Lays the text out afresh on each call and gives the origin of each glyph in page space: the
    // glyph's own matrix first, then the object's.
    auto origins = [&] {
        std::vector<fz_point> points;
        orvend::engine::content::LayoutShow(
            text->Data().text, text->Data().show, [&](const orvend::engine::content::GlyphPlacement& glyph) {
                points.push_back(fz_transform_point_xy(0, 0, fz_concat(glyph.trm, text->Data().ctm)));
            });
        return points;
    };
    const std::vector<fz_point> before = origins();
    ASSERT_EQ(text->RemoveGlyphCodes(5, 4), 0);
    const std::vector<fz_point> after = origins();
    ASSERT_EQ(after.size(), before.size() - 4);
    for (size_t i = 0; i < after.size(); ++i) {
        // Codes 5 to 8 are gone, so glyphs 0 to 4 keep their index, and glyph 5 of the new layout
        // is glyph 9 of the old one. Equal positions mean that the gap stayed open and the rest
        // did not close up.
        const size_t j = i < 5 ? i : i + 4;
        EXPECT_NEAR(after[i].x, before[j].x, 0.01) << i;
        EXPECT_NEAR(after[i].y, before[j].y, 0.01) << i;
    }
    // The codes now run from 0 to size - 1, so a start at size is out of range and refused.
    EXPECT_NE(text->RemoveGlyphCodes(static_cast<int>(after.size()), 1), 0);
}

}  // namespace
}  // namespace orvend::test
