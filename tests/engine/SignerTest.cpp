// Signatures: a picture becomes a one-page document, whose page goes onto another page as one
// form object that moves, scales and leaves like any object, keeps its mark through a save, and
// draws the same in the open document and in the saved file.
#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "DocumentTestSupport.h"
#include "RenderFixtures.h"
#include "engine/IPD_Signer.h"

namespace orvend::test {
namespace {

constexpr uint32_t kPaperWhite = 0xFFFFFF;
// PixelAt is masked to its low 24 bits before a comparison, so this constant and the white above
// leave the top byte at zero.
constexpr uint32_t kSignatureBlue = 0x0000FF;

class SignerTest : public EngineDocumentTest {
protected:
    // Draws the page at 72 dpi, one pixel to a point, so page coordinates serve as pixel
    // positions. Rows count down from the top while page y counts up from the bottom: y 120 on a
    // page 300 high is read from row 180. Each call renders anew, so an edit made just before it
    // shows.
    static uint32_t ColourAt(IPD_Page* page, float x, float y)
    {
        EngineRef<IPD_DIBitmap> bitmap(RenderAt(page, 72));
        return PixelAt(*bitmap, static_cast<int>(x), static_cast<int>(page->GetHeight() - y)) & 0xFFFFFF;
    }
    static FloatRect Bounds(IPD_PageObject* object)
    {
        FloatRect box;
        EXPECT_EQ(object->GetBounds(&box), 0);
        return box;
    }
    // A signature document made from a blue picture of width × height pixels.
    DocumentPtr BlueSignature(int width, int height)
    {
        // The picture stays in the test's folder as sign.png, where a test can import it again by
        // name after this helper returns.
        const std::string png = WriteSolidPng(PathIn("sign.png"), width, height, kSignatureBlue);
        DocumentPtr signature(PDSDK_NewDocument());
        EngineRef<IPD_Signer> signer(PDSDK_CreateSigner());
        EXPECT_EQ(signer->ImageToDocument(png.c_str(), signature.get()), 0);
        return signature;
    }
};

TEST_F(SignerTest, APictureBecomesOnePageOfItsOwnSize)
{
    DocumentPtr signature = BlueSignature(120, 40);
    ASSERT_EQ(signature->CountPages(), 1);
    PagePtr page(signature->GetPage(0));
    // A pixel of the picture becomes a point of the page, so 120 by 40 pixels give a page of 120
    // by 40 points.
    EXPECT_FLOAT_EQ(page->GetWidth(), 120);
    EXPECT_FLOAT_EQ(page->GetHeight(), 40);
    EXPECT_EQ(ColourAt(page.get(), 60, 20), kSignatureBlue);

    EngineRef<IPD_Signer> signer(PDSDK_CreateSigner());
    DocumentPtr none(PDSDK_NewDocument());
    EXPECT_NE(signer->ImageToDocument(PathIn("missing.png").c_str(), none.get()), 0);
    // A failed import must leave the target document without pages, not with a blank one.
    EXPECT_EQ(none->CountPages(), 0);
    // A document that already holds pages is not overwritten.
    EXPECT_NE(signer->ImageToDocument(PathIn("sign.png").c_str(), signature.get()), 0);
    // sign.png is there and was read once already, so the refusal comes from the page the document
    // holds, and that page must still be the only one.
    EXPECT_EQ(signature->CountPages(), 1);
}

TEST_F(SignerTest, APlacedSignatureIsOneMarkedFormThatMovesAndSurvivesASave)
{
    DocumentPtr signature = BlueSignature(100, 50);
    int status = -1;
    // The page starts with a red square as object 0, an ordinary object to tell the signature
    // from.
    DocumentPtr document =
        LoadDocument(WriteTestPdf(PathIn("page.pdf"), {TestPageSpec{300, 300, 0, "1 0 0 rg 0 0 20 20 re f"}}), &status);
    ASSERT_EQ(status, 0);
    PagePtr page(document->GetPage(0));
    EngineRef<IPD_Signer> signer(PDSDK_CreateSigner());

    // The numbers are left, bottom, width and height: the box checked below runs from 100 to 180
    // across and from 100 to 140 up. The signature page is 100 by 50, so it shrinks to 0.8 both
    // ways.
    IPD_PageObject* placed = signer->PlaceSignature(page.get(), 100, 100, 80, 40, signature.get());
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->GetType(), PD_PAGEOBJ_FORM);
    EXPECT_NE(placed->GetId(), 0);
    // The new object goes last in the page's order, so it is drawn over what was there.
    EXPECT_EQ(page->IndexOfObject(placed), page->CountObjects() - 1);
    EXPECT_TRUE(signer->IsSignature(placed));
    EXPECT_FALSE(signer->IsSignature(page->GetObject(0)));
    FloatRect box = Bounds(placed);
    EXPECT_NEAR(box.left, 100, 0.01);
    EXPECT_NEAR(box.bottom, 100, 0.01);
    EXPECT_NEAR(box.right, 180, 0.01);
    EXPECT_NEAR(box.top, 140, 0.01);
    // The first point is the middle of the box; the second lies 20 points beyond its right edge.
    EXPECT_EQ(ColourAt(page.get(), 140, 120), kSignatureBlue);
    EXPECT_EQ(ColourAt(page.get(), 200, 120), kPaperWhite);

    // The box now spans 150 to 230, so x 200 falls inside it and x 120, blue until now, is bare
    // paper again.
    ASSERT_EQ(placed->Translate(50, 0), 0);
    EXPECT_EQ(ColourAt(page.get(), 200, 120), kSignatureBlue);
    EXPECT_EQ(ColourAt(page.get(), 120, 120), kPaperWhite);

    // The signature document may go; the page keeps its own copy.
    signature.reset();
    const std::string saved = PathIn("saved.pdf");
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Attach(document.get(), PD_CREATE_REMOVE_UNUSED), 0);
    ASSERT_EQ(creator->Save(saved.c_str(), nullptr, nullptr), PD_SAVE_OK);
    EXPECT_EQ(RunQpdf({"--check", saved}), 0);
    DocumentPtr reopened = LoadDocument(saved, &status);
    ASSERT_EQ(status, 0);
    PagePtr again(reopened->GetPage(0));
    // The red square and the form come back in the same order, so the signature is object 1. The
    // mark is read from the file, as this object was loaded afresh.
    ASSERT_EQ(again->CountObjects(), 2);
    EXPECT_TRUE(signer->IsSignature(again->GetObject(1)));
    EXPECT_EQ(ColourAt(again.get(), 200, 120), kSignatureBlue);
}

TEST_F(SignerTest, NothingIsPlacedOnAnEmptyRectangleOrFromAnEmptyDocument)
{
    // The signature is a good one, so the first and third refusals below can only come from the
    // zero width and the missing page.
    DocumentPtr signature = BlueSignature(10, 10);
    DocumentPtr empty(PDSDK_NewDocument());
    int status = -1;
    DocumentPtr document = LoadDocument(WriteTestPdf(PathIn("page.pdf"), {TestPageSpec{300, 300, 0, ""}}), &status);
    PagePtr page(document->GetPage(0));
    EngineRef<IPD_Signer> signer(PDSDK_CreateSigner());
    EXPECT_EQ(signer->PlaceSignature(page.get(), 0, 0, 0, 10, signature.get()), nullptr);
    EXPECT_EQ(signer->PlaceSignature(page.get(), 0, 0, 10, 10, empty.get()), nullptr);
    EXPECT_EQ(signer->PlaceSignature(nullptr, 0, 0, 10, 10, signature.get()), nullptr);
    // The page was written without content, so even one object here would be the leftover of a
    // refused placement.
    EXPECT_EQ(page->CountObjects(), 0);
}

}  // namespace
}  // namespace orvend::test
