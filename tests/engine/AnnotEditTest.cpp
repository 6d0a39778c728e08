// Annotation properties the handlers and panes change, read back after a save (checked by qpdf)
// and a reload; geometry setters that make the appearance anew; ink strokes, erasing and the
// rectangle hit test; popups linked both ways; what is never hit.
#include <gtest/gtest.h>

#include <mupdf/pdf.h>

#include <vector>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

class AnnotEditTest : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        m_doc = LoadMarkedDocument(PathIn("doc.pdf"), 1, 300);
        ASSERT_TRUE(m_doc);
        m_page.reset(m_doc->GetPage(0));
        m_list = m_page->GetAnnotList();
        ASSERT_TRUE(m_list);
    }
    void TearDown() override { m_page.reset(); }

    IPD_AnnotList* Reload()
    {
        m_page.reset();
        m_reloaded = SaveCheckAndReload(m_doc.get(), PathIn("saved.pdf"));
        EXPECT_TRUE(m_reloaded);
        m_page.reset(m_reloaded->GetPage(0));
        return m_page->GetAnnotList();
    }

    // Pixels of the page drawn with its annotations that are not white, inside a page rectangle
    // (the page is 300 × 100 at one pixel a point; its own content is a box at 10–20 × 10–40,
    // which the tests keep clear of).
    int Inked(const FloatRect& r)
    {
        IPD_Document* document = m_reloaded ? m_reloaded.get() : m_doc.get();
        EngineRef<IPD_DIBitmap> bitmap = RenderPageWithAnnots(document, 0);
        int inked = 0;
        for (int y = static_cast<int>(100 - r.top); y < static_cast<int>(100 - r.bottom); ++y)
            for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x)
                inked += PixelAt(*bitmap, x, y) != 0xFFFFFFFFu;
        return inked;
    }

    IPD_Annot* Make(int kind, const std::vector<PointF>& points)
    {
        IPD_Annot* annot = m_list->CreateAnnot(kind);
        EXPECT_TRUE(annot);
        EXPECT_EQ(PD_OK, annot->SetPoints(points.data(), static_cast<int>(points.size()), 0));
        return annot;
    }

    DocumentPtr m_doc, m_reloaded;
    PagePtr m_page;
    IPD_AnnotList* m_list = nullptr;
};

TEST_F(AnnotEditTest, StylesEndingsIconsAndHighlightModesSurviveASave)
{
    IPD_Annot* line = Make(PD_ANNOT_LINE, {{10, 10}, {90, 60}});
    ASSERT_EQ(PD_OK, line->SetLineEndings(PD_LINE_END_OPEN_ARROW, PD_LINE_END_SLASH));
    ASSERT_EQ(PD_OK, line->SetBorderStyle(PD_BORDER_DASHED));
    EXPECT_EQ(PD_ANNOT_ID_ARROW, line->GetId());
    IPD_Annot* polyline = Make(PD_ANNOT_POLYLINE, {{10, 10}, {50, 50}, {90, 10}});
    ASSERT_EQ(PD_OK, polyline->SetLineEndings(PD_LINE_END_R_CLOSED_ARROW, PD_LINE_END_DIAMOND));
    IPD_Annot* note = Make(PD_ANNOT_TEXT, {{100, 60}, {120, 80}});
    ASSERT_EQ(PD_OK, note->SetIconName("Key"));
    IPD_Annot* link = m_list->CreateAnnot(PD_ANNOT_LINK);
    ASSERT_EQ(PD_OK, link->SetHighlightMode(PD_HIGHLIGHT_PUSH));
    ASSERT_EQ(PD_OK, link->SetBorderStyle(PD_BORDER_UNDERLINE));
    IPD_Annot* square = Make(PD_ANNOT_SQUARE, {{150, 10}, {200, 60}});
    // Kinds without the property refuse it and keep their answers.
    EXPECT_EQ(PD_ERROR, square->SetLineEndings(PD_LINE_END_SQUARE, PD_LINE_END_SQUARE));
    EXPECT_EQ(PD_ERROR, square->SetIconName("Key"));
    EXPECT_EQ(PD_ERROR, line->SetLineEndings(PD_LINE_END_SLASH + 1, 0));
    EXPECT_EQ(PD_ERROR, line->SetBorderStyle(7));
    int start = -1, end = -1;
    EXPECT_EQ(PD_ERROR, square->GetLineEndings(&start, &end));

    IPD_AnnotList* list = Reload();
    ASSERT_EQ(5, list->Count());
    ASSERT_EQ(PD_OK, list->GetAnnot(0)->GetLineEndings(&start, &end));
    EXPECT_EQ(PD_LINE_END_OPEN_ARROW, start);
    EXPECT_EQ(PD_LINE_END_SLASH, end);
    EXPECT_EQ(PD_BORDER_DASHED, list->GetAnnot(0)->GetBorderStyle());
    ASSERT_EQ(PD_OK, list->GetAnnot(1)->GetLineEndings(&start, &end));
    EXPECT_EQ(PD_LINE_END_R_CLOSED_ARROW, start);
    EXPECT_EQ(PD_LINE_END_DIAMOND, end);
    EXPECT_STREQ("Key", list->GetAnnot(2)->GetIconName());
    EXPECT_EQ(PD_HIGHLIGHT_PUSH, list->GetAnnot(3)->GetHighlightMode());
    EXPECT_EQ(PD_BORDER_UNDERLINE, list->GetAnnot(3)->GetBorderStyle());
    EXPECT_EQ(PD_BORDER_SOLID, list->GetAnnot(4)->GetBorderStyle());
    EXPECT_EQ(PD_HIGHLIGHT_INVERT, list->GetAnnot(4)->GetHighlightMode());  // the default of ISO 32000
}

TEST_F(AnnotEditTest, DatesWithTheirOffsetAreKeptAsWritten)
{
    IPD_Annot* square = Make(PD_ANNOT_SQUARE, {{150, 10}, {200, 60}});
    ASSERT_EQ(PD_OK, square->SetDate("D:20240705093000+02'00'", 0));
    ASSERT_EQ(PD_OK, square->SetDate("D:20240105093000-03'30'", 1));
    IPD_AnnotList* list = Reload();
    EXPECT_STREQ("D:20240705093000+02'00'", list->GetAnnot(0)->GetDate(0));
    EXPECT_STREQ("D:20240105093000-03'30'", list->GetAnnot(0)->GetDate(1));
}

TEST_F(AnnotEditTest, ReshapingMakesTheAppearanceAnewWithoutBeingAsked)
{
    // A line from lower left to upper right, redrawn from upper left to lower right: stretching
    // the old appearance over the new rectangle would still show the first diagonal.
    IPD_Annot* line = Make(PD_ANNOT_LINE, {{40, 10}, {120, 90}});
    line->SetColor(0x000000FF);
    line->SetBorderWidth(3);
    ASSERT_EQ(PD_OK, line->UpdateAppearance());
    const PointF turned[] = {{40, 90}, {120, 10}};
    ASSERT_EQ(PD_OK, line->SetPoints(turned, 2, 0));
    EXPECT_GT(Inked({45, 80, 50, 85}), 0);  // near (47, 83) on the new line
    EXPECT_EQ(0, Inked({45, 15, 50, 20}));  // on the old one only

    // Resizing keeps the stroke width: a square made twice as wide still has a 3-point border.
    IPD_Annot* square = Make(PD_ANNOT_SQUARE, {{150, 10}, {190, 50}});
    square->SetColor(0x00FF0000);
    square->SetBorderWidth(3);
    ASSERT_EQ(PD_OK, square->UpdateAppearance());
    const FloatRect before = square->GetRect();
    ASSERT_EQ(PD_OK,
              square->Resize(FloatRect{before.left, before.bottom, before.left + 2 * before.Width(), before.top}));
    const FloatRect after = square->GetRect();
    EXPECT_NEAR(after.Width(), 2 * before.Width(), 0.5);
    const float middle = (after.bottom + after.top) / 2;
    EXPECT_EQ(0, Inked({after.left + 4, middle - 1, after.left + 10, middle + 1}));  // inside the border
    EXPECT_GT(Inked({after.left, middle - 1, after.left + 3, middle + 1}), 0);
}

TEST_F(AnnotEditTest, DashedBordersAreDrawnDashed)
{
    IPD_Annot* solid = Make(PD_ANNOT_SQUARE, {{40, 10}, {120, 90}});
    IPD_Annot* dashed = Make(PD_ANNOT_SQUARE, {{160, 10}, {240, 90}});
    for (IPD_Annot* square : {solid, dashed}) {
        square->SetColor(0x00000000);
        square->SetBorderWidth(2);
    }
    ASSERT_EQ(PD_OK, dashed->SetBorderStyle(PD_BORDER_DASHED));
    ASSERT_EQ(PD_OK, solid->UpdateAppearance());
    ASSERT_EQ(PD_OK, dashed->UpdateAppearance());
    Reload();
    // Along the bottom edge the solid border inks every column, the dashed one about half.
    const int solidInk = Inked({50, 10, 110, 13});
    const int dashedInk = Inked({170, 10, 230, 13});
    EXPECT_GT(solidInk, 100);
    EXPECT_LT(dashedInk, solidInk * 3 / 4);
    EXPECT_GT(dashedInk, solidInk / 4);
}

TEST_F(AnnotEditTest, InkStrokesAreAddedReadAndKeptThroughASave)
{
    IPD_Annot* ink = Make(PD_ANNOT_INK, {{10, 10}, {20, 30}, {30, 10}});
    const PointF second[] = {{50, 50}, {60, 70}};
    ASSERT_EQ(PD_OK, ink->AddStroke(second, 2));
    EXPECT_EQ(PD_ERROR, ink->AddStroke(second, 0));
    EXPECT_EQ(2, ink->CountStrokes());
    EXPECT_EQ(5, ink->CountPoints());
    const FloatRect rect = ink->GetRect();
    EXPECT_LE(rect.left, 10);
    EXPECT_GE(rect.top, 70);

    IPD_AnnotList* list = Reload();
    IPD_Annot* read = list->GetAnnot(0);
    ASSERT_EQ(2, read->CountStrokes());
    EXPECT_EQ(3, read->GetStroke(0, nullptr, 0));
    PointF points[2];
    ASSERT_EQ(2, read->GetStroke(1, points, 2));
    EXPECT_EQ(second[0], points[0]);
    EXPECT_EQ(second[1], points[1]);
    EXPECT_EQ(0, read->GetStroke(2, points, 2));
    EXPECT_EQ(0, read->GetStroke(-1, points, 2));
}

TEST_F(AnnotEditTest, ErasingCutsStrokesAtTheEdgesOfTheRectangle)
{
    IPD_Annot* ink = Make(PD_ANNOT_INK, {{30, 50}, {130, 50}});
    ink->SetBorderWidth(2);
    const FloatRect middle{70, 40, 90, 60};
    EXPECT_EQ(1, ink->HitTestRect(middle));
    EXPECT_EQ(0, ink->HitTestRect(FloatRect{70, 52, 90, 80}));  // above the stroke and its width
    ASSERT_EQ(PD_OK, ink->EraseRect(middle));
    ASSERT_EQ(2, ink->CountStrokes());
    PointF left[2], right[2];
    ASSERT_EQ(2, ink->GetStroke(0, left, 2));
    ASSERT_EQ(2, ink->GetStroke(1, right, 2));
    // The rectangle widened by half the stroke width (1) is cut out.
    EXPECT_EQ((PointF{30, 50}), left[0]);
    EXPECT_FLOAT_EQ(69, left[1].x);
    EXPECT_FLOAT_EQ(91, right[0].x);
    EXPECT_EQ((PointF{130, 50}), right[1]);
    EXPECT_EQ(0, ink->HitTestRect(middle));
    EXPECT_EQ(0, Inked({75, 45, 85, 55}));  // the drawing follows without being asked
    EXPECT_GT(Inked({40, 45, 60, 55}), 0);

    // Erasing everything leaves an ink with no stroke that draws nothing and saves cleanly.
    ASSERT_EQ(PD_OK, ink->EraseRect(FloatRect{25, 0, 140, 100}));
    EXPECT_EQ(0, ink->CountStrokes());
    EXPECT_EQ(0, Inked({25, 40, 140, 60}));
    IPD_AnnotList* list = Reload();
    ASSERT_EQ(1, list->Count());
    EXPECT_EQ(0, list->GetAnnot(0)->CountStrokes());
    // Other kinds are not ink.
    IPD_Annot* square = list->CreateAnnot(PD_ANNOT_SQUARE);
    EXPECT_EQ(0, square->HitTestRect(FloatRect{0, 0, 300, 100}));
    EXPECT_EQ(PD_ERROR, square->EraseRect(FloatRect{0, 0, 300, 100}));
}

TEST_F(AnnotEditTest, PopupsAndAnnotationsNotShownOnScreenAreNeverHit)
{
    IPD_Annot* note = Make(PD_ANNOT_TEXT, {{10, 10}, {30, 30}});
    IPD_Annot* popup = m_list->CreateAnnot(PD_ANNOT_POPUP);
    ASSERT_EQ(PD_OK, popup->SetRect(FloatRect{100, 10, 200, 90}));
    EXPECT_EQ(0, popup->HitTest(150, 50));  // never drawn, so never in the way of a click
    EXPECT_EQ(1, note->HitTest(20, 20));
    ASSERT_EQ(PD_OK, note->SetFlags(PD_ANNOT_FLAG_NO_VIEW | PD_ANNOT_FLAG_PRINT));
    EXPECT_EQ(0, note->HitTest(20, 20));
}

TEST_F(AnnotEditTest, SetPopupMakesTheAnnotationItsPopupsParent)
{
    IPD_Annot* square = Make(PD_ANNOT_SQUARE, {{10, 10}, {60, 60}});
    IPD_Annot* popup = m_list->CreateAnnot(PD_ANNOT_POPUP);
    ASSERT_EQ(PD_OK, square->SetPopup(popup));  // the paste path links only this way round
    const int squareHandle = square->GetHandle();
    IPD_AnnotList* list = Reload();
    ASSERT_TRUE(list->GetAnnot(0)->GetPopup());
    // The popup's /Parent names the square in the saved file.
    pdf_document* doc = engine::DocumentImpl::From(m_reloaded.get())->PdfDocument();
    fz_context* ctx = engine::ThreadContext();
    pdf_obj* popupObj = pdf_new_indirect(ctx, doc, list->GetAnnot(0)->GetPopup()->GetHandle(), 0);
    EXPECT_EQ(squareHandle, pdf_to_num(ctx, pdf_dict_get(ctx, popupObj, PDF_NAME(Parent))));
    pdf_drop_obj(ctx, popupObj);
}

TEST_F(AnnotEditTest, NewLinksShowNoBorderAndNeedNoAppearance)
{
    IPD_Annot* link = m_list->CreateAnnot(PD_ANNOT_LINK);
    ASSERT_EQ(PD_OK, link->SetRect(FloatRect{30, 10, 110, 90}));
    ASSERT_EQ(PD_OK, link->SetColor(0x000000FF));
    EXPECT_EQ(0, link->GetBorderWidth());
    EXPECT_EQ(PD_OK, link->UpdateAppearance());  // its border is drawn from its settings
    EXPECT_EQ(0, Inked({25, 0, 120, 100}));
    ASSERT_EQ(PD_OK, link->SetBorderWidth(2));
    EXPECT_GT(Inked({29, 9, 33, 91}), 100);  // the left edge, red
    EXPECT_EQ(0, Inked({40, 20, 100, 80}));
    ASSERT_EQ(PD_OK, m_list->RemoveAnnot(link));
    EXPECT_EQ(PD_ERROR, link->UpdateAppearance());  // not on the page any more
}

TEST(AnnotNewDocumentTest, AnnotationsOfANewDocumentGetTheirAppearance)
{
    ASSERT_EQ(0, PDF_LoadSDK(nullptr));
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(PD_OK, document->CreateNew(300, 100, 1));
    {
        PagePtr page(document->GetPage(0));
        IPD_Annot* square = page->GetAnnotList()->CreateAnnot(PD_ANNOT_SQUARE);
        square->SetColor(0x000000FF);
        square->SetInteriorColor(0x000000FF);
        const PointF corners[] = {{40, 20}, {120, 80}};
        ASSERT_EQ(PD_OK, square->SetPoints(corners, 2, 0));
    }
    EngineRef<IPD_DIBitmap> bitmap = RenderPageWithAnnots(document.get(), 0);
    EXPECT_EQ(0xFFFF0000u, PixelAt(*bitmap, 80, 50));
}

}  // namespace
}  // namespace orvend::test
