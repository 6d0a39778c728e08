// What page objects hold of the resources they use.
#include <gtest/gtest.h>

#include <mupdf/pdf.h>

#include <string>

#include "ContentFixtures.h"
#include "DocumentTestSupport.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/content/PageObjectList.h"

namespace orvend::test {
namespace {

using orvend::engine::PageImpl;

// MuPDF counts an object's references in 16 bits: past 32767 the count wraps and the object is
// never freed, not even with its document. A page that draws one image through one ExtGState
// 40,000 times must leave both counts as it found them once its objects are gone.
TEST_F(EngineDocumentTest, AResourceUsedTensOfThousandsOfTimesIsLetGoWithThePageObjects)
{
    constexpr int kUses = 40000;
    const std::string path = WriteFixture(m_dir, "many.pdf", ManyUsesOfOneResourcePdf(kUses));
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(status, 0);
    fz_context* ctx = orvend::engine::ThreadContext();
    PagePtr page(document->GetPage(0));
    ASSERT_TRUE(page);
    pdf_obj* resources = pdf_page_resources(ctx, PageImpl::From(page.get())->PdfPage());
    // Kept here, with the category that holds the state: what the page parsed goes with it
    // unless someone holds it.
    pdf_obj* states = pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, pdf_dict_get(ctx, resources, PDF_NAME(ExtGState))));
    pdf_obj* image = pdf_keep_obj(ctx, pdf_dict_getp(ctx, resources, "XObject/Im"));
    pdf_obj* gs = pdf_keep_obj(ctx, pdf_dict_get(ctx, states, PDF_NAME(G)));
    ASSERT_TRUE(image && gs);
    const int imageRefs = pdf_obj_refs(ctx, image);
    const int gsRefs = pdf_obj_refs(ctx, gs);

    EXPECT_EQ(PageImpl::From(page.get())->Objects().Count(), kUses);
    // Held by the objects while they live (a wrapped count is negative) ...
    const int imageHeld = pdf_obj_refs(ctx, image);
    const int gsHeld = pdf_obj_refs(ctx, gs);
    EXPECT_GT(imageHeld, imageRefs);
    EXPECT_LT(imageHeld, imageRefs + 100);
    EXPECT_GT(gsHeld, gsRefs);
    EXPECT_LT(gsHeld, gsRefs + 100);

    // ... and let go with them (MuPDF's own cache may keep the image's one).
    page.reset();
    EXPECT_GT(pdf_obj_refs(ctx, image), 0);
    EXPECT_LT(pdf_obj_refs(ctx, image), imageHeld);
    EXPECT_EQ(pdf_obj_refs(ctx, gs), gsRefs);
    pdf_drop_obj(ctx, image);
    pdf_drop_obj(ctx, gs);
    pdf_drop_obj(ctx, states);
}

}  // namespace
}  // namespace orvend::test
