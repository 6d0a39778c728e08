#include "DocumentTestSupport.h"
#include "common/PdfBuilder.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Matrix.h"

namespace orvend::test {
namespace {

class PageTest : public EngineDocumentTest {};

PointF Map(IPD_Matrix* matrix, float x, float y)
{
    PointF point{x, y};
    matrix->TransformPoint(point);
    return point;
}

// A page 200 x 100 with its media box offset from the origin, and a /Rotate of its own.
std::string OffsetPagePdf(int rotate)
{
    return BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [10 20 210 120] /Rotate " + std::to_string(rotate) + " >>"});
}

struct Corners {
    int rotation;  // page /Rotate plus view rotation, in quarter turns
    PointF topLeft, topRight, bottomLeft;  // pixel positions of the page's corners
};

class PageDisplayMatrix : public PageTest, public testing::WithParamInterface<Corners> {};

TEST_P(PageDisplayMatrix, MapsThePageCornersOntoThePixelRectangle)
{
    const Corners& c = GetParam();
    // The same total turn reached through the page's /Rotate and through the view's rotation.
    for (int pageTurns = 0; pageTurns < 2; ++pageTurns) {
        const int viewTurns = (c.rotation - pageTurns + 4) % 4;
        WriteFileBytes(PathIn("p.pdf"), OffsetPagePdf(90 * pageTurns));
        int status = -1;
        DocumentPtr document = LoadDocument(PathIn("p.pdf"), &status);
        ASSERT_EQ(PD_LOAD_OK, status);
        PagePtr page(document->GetPage(0));
        ASSERT_TRUE(page);
        const bool quarter = c.rotation % 2 == 1;
        const int width = quarter ? 50 : 400, height = quarter ? 400 : 50;
        EngineRef<IPD_Matrix> m(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
        ASSERT_EQ(0, page->GetDisplayMatrix(m.get(), 5, 7, width, height, viewTurns));
        const PointF tl = Map(m.get(), 10, 120), tr = Map(m.get(), 210, 120), bl = Map(m.get(), 10, 20);
        EXPECT_NEAR(c.topLeft.x, tl.x, 1e-3);
        EXPECT_NEAR(c.topLeft.y, tl.y, 1e-3);
        EXPECT_NEAR(c.topRight.x, tr.x, 1e-3);
        EXPECT_NEAR(c.topRight.y, tr.y, 1e-3);
        EXPECT_NEAR(c.bottomLeft.x, bl.x, 1e-3);
        EXPECT_NEAR(c.bottomLeft.y, bl.y, 1e-3);
    }
}

// Pixel rectangle: left 5, top 7; 400 x 50 upright, 50 x 400 turned a quarter.
INSTANTIATE_TEST_SUITE_P(Rotations, PageDisplayMatrix,
                         testing::Values(Corners{0, {5, 7}, {405, 7}, {5, 57}}, Corners{1, {55, 7}, {55, 407}, {5, 7}},
                                         Corners{2, {405, 57}, {5, 57}, {405, 7}},
                                         Corners{3, {5, 407}, {5, 7}, {55, 407}}));

TEST_F(PageTest, BoxesSizesRotationAndUserUnit)
{
    WriteFileBytes(PathIn("boxes.pdf"),
                   BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 270"
                             " /MediaBox [612 792 0 0] >>",
                             "<< /Type /Page /Parent 2 0 R /CropBox [100 100 300 400]"
                             " /UserUnit 2.5 >>",
                             "<< /Type /Page /Parent 2 0 R /Rotate -90 /MediaBox [0 0 300 200] >>"}));
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("boxes.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    PagePtr first(document->GetPage(0));
    PagePtr second(document->GetPage(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ((FloatRect{0, 0, 612, 792}), first->GetPageBox());  // inherited, corners ordered
    EXPECT_EQ((FloatRect{100, 100, 300, 400}), first->GetCropBox());
    EXPECT_FLOAT_EQ(200, first->GetWidth());
    EXPECT_FLOAT_EQ(300, first->GetHeight());
    EXPECT_EQ(3, first->GetRotation());
    EXPECT_FLOAT_EQ(2.5f, first->GetUserUnit());
    EXPECT_EQ((FloatRect{}), second->GetCropBox());
    EXPECT_FLOAT_EQ(300, second->GetWidth());
    EXPECT_FLOAT_EQ(200, second->GetHeight());
    EXPECT_EQ(3, second->GetRotation());
    EXPECT_FLOAT_EQ(1.0f, second->GetUserUnit());
}

TEST_F(PageTest, HandlesStayWithTheirPagesWhenOtherPagesComeAndGo)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 3));
    std::vector<int> handles;
    for (int i = 0; i < 3; ++i)
        handles.push_back(PagePtr(document->GetPage(i))->GetHandle());
    EXPECT_NE(handles[0], handles[1]);
    EXPECT_NE(handles[1], handles[2]);
    EXPECT_GT(handles[0], 0);
    // The same page asked for twice gives the same handle.
    EXPECT_EQ(handles[1], PagePtr(document->GetPage(1))->GetHandle());

    // Saved and loaded again, every page keeps its handle.
    CreatorPtr creator(PDSDK_NewCreator());
    creator->Attach(document.get(), PD_CREATE_REMOVE_UNUSED | PD_CREATE_COMPRESS);
    ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("h.pdf").c_str(), nullptr, nullptr));
    int status = -1;
    DocumentPtr loaded = LoadDocument(PathIn("h.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(handles[i], PagePtr(loaded->GetPage(i))->GetHandle());

    // With the first page taken out of the document, the others keep theirs.
    pdf_document* pdf = engine::DocumentImpl::From(loaded.get())->PdfDocument();
    pdf_delete_page(engine::ThreadContext(), pdf, 0);
    ASSERT_EQ(2, loaded->CountPages());
    EXPECT_EQ(handles[1], PagePtr(loaded->GetPage(0))->GetHandle());
    EXPECT_EQ(handles[2], PagePtr(loaded->GetPage(1))->GetHandle());
}

TEST_F(PageTest, ParseAndUpdateContent)
{
    WriteFileBytes(PathIn("content.pdf"),
                   BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                             "<< /Length 22 >>\nstream\n0 0 m 100 100 l S\n   \nendstream"}));
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("content.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    PagePtr page(document->GetPage(0));
    EXPECT_EQ(0, page->IsParsed());
    EXPECT_EQ(0, page->Parse());
    EXPECT_EQ(1, page->IsParsed());
    EXPECT_EQ(0, page->UpdateContent());
    EXPECT_EQ(1, page->IsParsed());  // parsed again at once
}

TEST_F(PageTest, PageOutlivingAClosedDocumentAnswersEmpty)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 50, 1));
    PagePtr page(document->GetPage(0));
    document->Close(0);
    EXPECT_EQ(0, page->GetHandle());
    EXPECT_EQ(0.0f, page->GetWidth());
    EXPECT_NE(0, page->Parse());
    document.reset();  // and the page is released after its document without harm
}

}  // namespace
}  // namespace orvend::test

namespace orvend::test {
namespace {

// A page in a transparency group whose resources carry overprint settings, directly and in a
// form it draws: MuPDF reads them when it loads the page.
std::string OverprintPdf()
{
    const std::string content = "q /GS1 gs 0 0 1 rg 10 10 100 100 re f Q /F Do /GS2 gs 1 0 0 rg 200 200 50 50 re f";
    const std::string form = "/GS3 gs 0 1 0 rg 0 0 40 40 re f";
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Group << /S /Transparency /CS /DeviceRGB >> "
        "/Resources << /ExtGState << /GS1 << /OP true /op true /OPM 1 >> /GS2 5 0 R >> /XObject << /F 6 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /ExtGState /OP true /op false /CA 0.5 >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] /Matrix [1 0 0 1 150 20] "
        "/Resources << /ExtGState << /GS3 << /OP true /op true >> >> >> /Length " +
            std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
    });
}

}  // namespace

// The same file whose cross-reference sends object 5 (an ExtGState) to a wrong offset: MuPDF
// repairs the file while it loads the page.
std::string OverprintPdfWithABrokenOffset()
{
    std::string bytes = OverprintPdf();
    const size_t xref = bytes.find("\nxref\n") + 1;
    // Entries are 20 bytes each after "xref\n0 7\n"; object 5's is the sixth.
    const size_t entry = bytes.find('\n', bytes.find('\n', xref) + 1) + 1 + 5 * 20;
    bytes.replace(entry, 10, "0000000011");
    return bytes;
}

class OverprintPage : public PageTest, public testing::WithParamInterface<bool> {};

// Loading, reading, editing and saving such a page and letting go of everything leaves nothing
// behind (the sanitizer stage of CI checks for leaks).
TEST_P(OverprintPage, IsLetGoOfWhole)
{
    const std::string path = PathIn("overprint.pdf");
    WriteFileBytes(path, GetParam() ? OverprintPdfWithABrokenOffset() : OverprintPdf());
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    {
        PagePtr page(document->GetPage(0));
        ASSERT_TRUE(page);
        ASSERT_GE(page->CountObjects(), 2);
        for (int i = 0; i < page->CountObjects(); ++i) {
            FloatRect bounds;
            EXPECT_EQ(PD_OK, page->GetObject(i)->GetBounds(&bounds));
        }
        EXPECT_EQ(PD_OK, page->GetObject(0)->Translate(5, 5));
        EXPECT_EQ(PD_OK, page->UpdateContent());
        EXPECT_EQ(PD_OK, page->Parse());
    }
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    creator->Attach(document.get(), 12);
    const std::string saved = PathIn("overprint-saved.pdf");
    EXPECT_EQ(PD_SAVE_OK, creator->Save(saved.c_str(), nullptr, nullptr));
    creator.reset();
    PagePtr again(document->GetPage(0));
    document->Close(1);
    EXPECT_EQ(PD_LOAD_OK, document->Load(saved.c_str(), 1));
    EXPECT_GE(again->CountObjects(), 2);
    again.reset();
    document.reset();
}

INSTANTIATE_TEST_SUITE_P(Files, OverprintPage, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Damaged" : "Sound"; });

}  // namespace orvend::test
