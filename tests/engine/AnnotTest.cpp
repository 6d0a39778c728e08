// Annotations through the page's list: each kind made, its properties set and read back after a
// save and reload, detaching and putting back, removal, moving, hit tests and stale objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

// Each test starts with a new document of two pages and works on page 0, which carries no
// annotation at first. Calls go through m_list until Reload(), and through the list that it
// returns after that.
class AnnotTest : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        m_doc = LoadMarkedDocument(PathIn("doc.pdf"), 2, 300);
        ASSERT_TRUE(m_doc);
        m_page.reset(m_doc->GetPage(0));
        m_list = m_page->GetAnnotList();
        ASSERT_TRUE(m_list);
    }
    void TearDown() override { m_page.reset(); }

    // Saves, reloads and gives the annotation list of page 0 of the reloaded document.
    IPD_AnnotList* Reload()
    {
        // The page is released before the save and then taken from the reloaded document. m_list
        // is not updated, so it and annotation pointers from before the call belong to the old
        // page. What can be compared across a reload is values and handles, not pointers.
        m_page.reset();
        m_reloaded = SaveCheckAndReload(m_doc.get(), PathIn("saved.pdf"));
        EXPECT_TRUE(m_reloaded);
        m_page.reset(m_reloaded->GetPage(0));
        return m_page->GetAnnotList();
    }

    // The reloaded document is a member because Reload() gives out a plain list pointer, and the
    // document and page behind it have to live on while the test reads from it.
    DocumentPtr m_doc, m_reloaded;
    PagePtr m_page;
    IPD_AnnotList* m_list = nullptr;
};

// interior tells whether the test sets an interior colour for this kind. Where it is false, the
// colour has to read back as not set.
struct KindCase {
    int kind;
    std::vector<PointF> points;
    bool interior;
};

// The list keeps the order of creation, also through the save, so cases[i] describes annotation i
// in the second loop. A new case changes the expected count of 15 and the loop bound.
TEST_F(AnnotTest, EveryKindIsMadeAndKeepsItsPropertiesThroughASave)
{
    const std::vector<PointF> corners{{20, 20}, {80, 60}};
    // Upper left, upper right, lower left, lower right.
    const std::vector<PointF> quad{{20, 60}, {120, 60}, {20, 40}, {120, 40}};
    const std::vector<PointF> path{{10, 10}, {50, 80}, {90, 15}};
    const KindCase cases[] = {
        {PD_ANNOT_TEXT, corners, false},      {PD_ANNOT_LINK, corners, false},
        {PD_ANNOT_FREE_TEXT, corners, false}, {PD_ANNOT_LINE, {{10, 10}, {90, 70}}, false},
        {PD_ANNOT_SQUARE, corners, true},     {PD_ANNOT_CIRCLE, corners, true},
        {PD_ANNOT_POLYGON, path, true},       {PD_ANNOT_POLYLINE, path, false},
        {PD_ANNOT_INK, path, false},          {PD_ANNOT_HIGHLIGHT, quad, false},
        {PD_ANNOT_UNDERLINE, quad, false},    {PD_ANNOT_SQUIGGLY, quad, false},
        {PD_ANNOT_STRIKE_OUT, quad, false},   {PD_ANNOT_CARET, corners, false},
        {PD_ANNOT_POPUP, corners, false},
    };
    for (const KindCase& c : cases) {
        IPD_Annot* annot = m_list->CreateAnnot(c.kind);
        ASSERT_TRUE(annot) << c.kind;
        EXPECT_EQ(c.kind, annot->GetSubtype());
        EXPECT_EQ(PD_OK, annot->SetPoints(c.points.data(), static_cast<int>(c.points.size()), 0));
        EXPECT_EQ(PD_OK, annot->SetColor(0x00336699));
        if (c.interior) {
            EXPECT_EQ(PD_OK, annot->SetInteriorColor(0x0000FF00));
        }
        // Border, opacity and the text properties are set on every kind, also on those that draw
        // no border, and have to be stored all the same.
        EXPECT_EQ(PD_OK, annot->SetBorderWidth(3));
        EXPECT_EQ(PD_OK, annot->SetBorderStyle(PD_BORDER_DASHED));
        EXPECT_EQ(PD_OK, annot->SetOpacity(0.5f));
        EXPECT_EQ(PD_OK, annot->SetFlags(PD_ANNOT_FLAG_PRINT));
        EXPECT_EQ(PD_OK, annot->SetAuthor("Zoë"));
        EXPECT_EQ(PD_OK, annot->SetSubject("subject"));
        EXPECT_EQ(PD_OK, annot->SetName("name-1"));
        EXPECT_EQ(PD_OK, annot->SetContents("text", 0));
        // Selector 0 is the modification date and 1 the creation date. Both are read back
        // unchanged below, so neither making the appearance nor saving may put in the current
        // time.
        EXPECT_EQ(PD_OK, annot->SetDate("D:20240305090702", 0));
        EXPECT_EQ(PD_OK, annot->SetDate("D:20230101000000", 1));
        // MuPDF draws no appearance of its own for links and popups; the others get one.
        if (c.kind != PD_ANNOT_LINK && c.kind != PD_ANNOT_POPUP) {
            EXPECT_EQ(PD_OK, annot->UpdateAppearance()) << c.kind;
        }
    }
    ASSERT_EQ(15, m_list->Count());

    IPD_AnnotList* list = Reload();
    ASSERT_EQ(15, list->Count());
    for (int i = 0; i < 15; ++i) {
        const KindCase& c = cases[i];
        IPD_Annot* annot = list->GetAnnot(i);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.kind, annot->GetSubtype());
        int color = 0;
        EXPECT_EQ(1, annot->GetColor(&color));
        EXPECT_EQ(0x00336699, color);
        // 7 marks the variable as untouched: without an interior colour the getter returns 0 and
        // must leave its argument alone.
        int interior = 7;
        EXPECT_EQ(c.interior ? 1 : 0, annot->GetInteriorColor(&interior));
        EXPECT_EQ(c.interior ? 0x0000FF00 : 7, interior);
        EXPECT_EQ(3, annot->GetBorderWidth());
        EXPECT_FLOAT_EQ(0.5f, annot->GetOpacity());
        EXPECT_EQ(PD_ANNOT_FLAG_PRINT, annot->GetFlags());
        EXPECT_STREQ("Zoë", annot->GetAuthor());
        EXPECT_STREQ("subject", annot->GetSubject());
        EXPECT_STREQ("name-1", annot->GetName());
        EXPECT_STREQ("text", annot->GetContents());
        EXPECT_STREQ("D:20240305090702", annot->GetDate(0));
        EXPECT_STREQ("D:20230101000000", annot->GetDate(1));
        // Squares, circles, carets, popups and kinds numbered below 4 are left out of the point
        // comparison. The rest must give back as many points as were set, equal without tolerance.
        // The coordinates are small whole numbers, so rounding does not come into it.
        const int shapes = c.kind == PD_ANNOT_SQUARE || c.kind == PD_ANNOT_CIRCLE || c.kind < 4;
        if (!shapes && c.kind != PD_ANNOT_CARET && c.kind != PD_ANNOT_POPUP) {
            std::vector<PointF> points(c.points.size());
            ASSERT_EQ(static_cast<int>(points.size()), annot->CountPoints());
            annot->GetPoints(points.data(), static_cast<int>(points.size()));
            EXPECT_EQ(c.points, points);
        }
    }
}

TEST_F(AnnotTest, KindsThatAreNotMadeGiveNull)
{
    for (int kind : {0, 15, 17, 20, 29, -1})
        EXPECT_EQ(nullptr, m_list->CreateAnnot(kind)) << kind;
    // A refused kind leaves nothing behind on the page.
    EXPECT_EQ(0, m_list->Count());
}

// A link holds one action at a time. Asking for one of another type gives an empty string or 0,
// which is how the checks after the reload show that the earlier action is gone.
TEST_F(AnnotTest, LinkActionsReplaceEachOtherAndSurviveASave)
{
    IPD_Annot* web = m_list->CreateAnnot(PD_ANNOT_LINK);
    IPD_Annot* file = m_list->CreateAnnot(PD_ANNOT_LINK);
    IPD_Annot* jump = m_list->CreateAnnot(PD_ANNOT_LINK);
    ASSERT_TRUE(web && file && jump);
    ASSERT_EQ(PD_OK, web->SetURI("https://example.org/a?b=c"));
    ASSERT_EQ(PD_OK, web->SetHighlightMode(PD_HIGHLIGHT_OUTLINE));
    ASSERT_EQ(PD_OK, file->SetLaunchPath("/home/ü/doc.pdf"));
    // The kind is not set here and reads back as PD_DEST_XYZ, so that is the default. The three
    // values are then left, top and zoom.
    PD_Destination place;
    place.pageIndex = 1;
    place.values[0] = 10;
    place.values[1] = 90;
    place.values[2] = 1.5f;
    ASSERT_EQ(PD_OK, jump->SetURI("https://first.example"));
    ASSERT_EQ(PD_OK, jump->SetGoToDestination(place));  // replaces the web address
    // The document has pages 0 and 1, so 2 is out of range. The refused call must leave the
    // earlier destination in place: page 1 is read back below.
    place.pageIndex = 2;
    EXPECT_EQ(PD_ERROR, jump->SetGoToDestination(place));

    IPD_AnnotList* list = Reload();
    ASSERT_EQ(3, list->Count());
    EXPECT_STREQ("https://example.org/a?b=c", list->GetAnnot(0)->GetURI());
    EXPECT_STREQ("", list->GetAnnot(0)->GetLaunchPath());
    EXPECT_STREQ("/home/ü/doc.pdf", list->GetAnnot(1)->GetLaunchPath());
    PD_Destination read;
    EXPECT_EQ(0, list->GetAnnot(0)->GetGoToDestination(&read));
    ASSERT_EQ(1, list->GetAnnot(2)->GetGoToDestination(&read));
    EXPECT_STREQ("", list->GetAnnot(2)->GetURI());
    EXPECT_EQ(1, read.pageIndex);
    EXPECT_EQ(PD_DEST_XYZ, read.kind);
    EXPECT_FLOAT_EQ(10, read.values[0]);
    EXPECT_FLOAT_EQ(90, read.values[1]);
    EXPECT_FLOAT_EQ(1.5f, read.values[2]);
}

TEST_F(AnnotTest, DetachAndInsertBackKeepHandleAndPosition)
{
    IPD_Annot* first = m_list->CreateAnnot(PD_ANNOT_SQUARE);
    IPD_Annot* middle = m_list->CreateAnnot(PD_ANNOT_CIRCLE);
    IPD_Annot* last = m_list->CreateAnnot(PD_ANNOT_INK);
    // The handle is what names the annotation while it is on no page.
    const int handle = middle->GetHandle();
    ASSERT_EQ(1, m_list->FindAnnot(handle));

    // Detaching takes the annotation off the page but keeps its object, so it can be put back.
    // RemoveAnnot, tested below, is the call for dropping it.
    ASSERT_EQ(PD_OK, m_list->DetachAnnot(handle));
    EXPECT_EQ(0, m_list->FindAnnot(handle));
    EXPECT_EQ(2, m_list->Count());
    EXPECT_EQ(PD_ERROR, m_list->DetachAnnot(handle));  // not on the page any more

    // The list holds first and last at this point, so index 1 puts the circle between them again.
    // The same pointer comes back, which keeps references held elsewhere usable.
    IPD_Annot* back = m_list->InsertAnnotHandle(1, handle);
    ASSERT_TRUE(back);
    EXPECT_EQ(middle, back);
    EXPECT_EQ(handle, back->GetHandle());
    EXPECT_EQ(PD_ANNOT_CIRCLE, back->GetSubtype());
    ASSERT_EQ(3, m_list->Count());
    EXPECT_EQ(first, m_list->GetAnnot(0));
    EXPECT_EQ(middle, m_list->GetAnnot(1));
    EXPECT_EQ(last, m_list->GetAnnot(2));
    // Three refusals that must not change the list: a handle already on the page, one that names
    // nothing, and one that names an object of another type. The count after the reload confirms
    // it.
    EXPECT_EQ(nullptr, m_list->InsertAnnotHandle(0, handle));  // already there
    EXPECT_EQ(nullptr, m_list->InsertAnnotHandle(0, 999999));
    EXPECT_EQ(nullptr, m_list->InsertAnnotHandle(0, m_page->GetHandle()));  // a page, no annotation

    IPD_AnnotList* list = Reload();
    ASSERT_EQ(3, list->Count());
    EXPECT_EQ(handle, list->GetAnnot(1)->GetHandle());  // saves keep object numbers
}

// Pointers to annotations stay usable after the removal and after the document is closed. Calls
// that would change something return PD_ERROR; getters give 0 or an empty string, and the list
// counts 0.
TEST_F(AnnotTest, RemovedAnnotationsAnswerWithoutCrashing)
{
    IPD_Annot* annot = m_list->CreateAnnot(PD_ANNOT_SQUARE);
    ASSERT_EQ(PD_OK, m_list->RemoveAnnot(annot));
    EXPECT_EQ(0, m_list->Count());
    EXPECT_EQ(PD_ERROR, m_list->RemoveAnnot(annot));
    EXPECT_EQ(PD_ERROR, m_list->RemoveAnnot(nullptr));
    EXPECT_EQ(PD_ERROR, annot->UpdateAppearance());  // not on the page
    EXPECT_EQ(nullptr, m_list->GetAnnot(0));
    EXPECT_EQ(nullptr, m_list->GetAnnot(-1));

    IPD_Annot* other = m_list->CreateAnnot(PD_ANNOT_TEXT);
    m_doc->Close(0);  // closed with the page and list still alive
    EXPECT_EQ(0, other->GetSubtype());
    EXPECT_EQ(PD_ERROR, other->SetColor(0));
    EXPECT_STREQ("", other->GetAuthor());
    EXPECT_EQ(0, m_list->Count());
    EXPECT_EQ(nullptr, m_list->CreateAnnot(PD_ANNOT_TEXT));
}

// The stored ends and the rectangle have to move together: (10,10) moved by (5,-3) becomes (15,7),
// and (90,70) becomes (95,67). The rectangle is compared with the one read before, as it need not
// lie exactly on the ends.
TEST_F(AnnotTest, MoveByMovesRectangleAndPoints)
{
    IPD_Annot* line = m_list->CreateAnnot(PD_ANNOT_LINE);
    const PointF ends[] = {{10, 10}, {90, 70}};
    ASSERT_EQ(PD_OK, line->SetPoints(ends, 2, 0));
    const FloatRect before = line->GetRect();
    ASSERT_EQ(PD_OK, line->MoveBy(5, -3));
    const FloatRect after = line->GetRect();
    EXPECT_FLOAT_EQ(before.left + 5, after.left);
    EXPECT_FLOAT_EQ(before.top - 3, after.top);
    PointF moved[2];
    ASSERT_EQ(2, line->GetPoints(moved, 2));
    EXPECT_EQ((PointF{15, 7}), moved[0]);
    EXPECT_EQ((PointF{95, 67}), moved[1]);
}

TEST_F(AnnotTest, HitTestFollowsTheShape)
{
    IPD_Annot* line = m_list->CreateAnnot(PD_ANNOT_LINE);
    const PointF ends[] = {{0, 0}, {100, 100}};
    line->SetPoints(ends, 2, 0);
    line->SetBorderWidth(2);
    // (50,51) is about 0.7 from the diagonal, within half the width of 2. (80,20) is about 42
    // away, although the bounding rectangle contains it.
    EXPECT_EQ(1, line->HitTest(50, 51));
    EXPECT_EQ(0, line->HitTest(80, 20));  // inside the rectangle, far from the stroke

    IPD_Annot* square = m_list->CreateAnnot(PD_ANNOT_SQUARE);
    const PointF corners[] = {{10, 10}, {40, 30}};
    square->SetPoints(corners, 2, 0);
    EXPECT_EQ(1, square->HitTest(10, 30));  // edges count
    EXPECT_EQ(0, square->HitTest(41, 20));
    // (20,20) lies well inside the square, so the flag alone makes this a miss.
    square->SetFlags(PD_ANNOT_FLAG_HIDDEN);
    EXPECT_EQ(0, square->HitTest(20, 20));
}

TEST_F(AnnotTest, PopupIsLinkedBothWays)
{
    IPD_Annot* note = m_list->CreateAnnot(PD_ANNOT_TEXT);
    IPD_Annot* popup = m_list->CreateAnnot(PD_ANNOT_POPUP);
    EXPECT_EQ(nullptr, note->GetPopup());
    // The two directions are set by separate calls, one on the popup and one on the note.
    ASSERT_EQ(PD_OK, popup->SetPopupParent(note));
    ASSERT_EQ(PD_OK, note->SetPopup(popup));
    EXPECT_EQ(PD_ERROR, note->SetPopupParent(popup));  // only a popup has a parent
    EXPECT_EQ(popup, note->GetPopup());
    // The reloaded document has its own annotation objects, so the handle is compared and not the
    // pointer.
    const int popupHandle = popup->GetHandle();
    IPD_AnnotList* list = Reload();
    ASSERT_TRUE(list->GetAnnot(0)->GetPopup());
    EXPECT_EQ(popupHandle, list->GetAnnot(0)->GetPopup()->GetHandle());
}

TEST_F(AnnotTest, MarkupEndsAreTheOuterEdgesOfTheQuads)
{
    IPD_Annot* highlight = m_list->CreateAnnot(PD_ANNOT_HIGHLIGHT);
    // Two quads, as for a selection over two lines: x 20 to 120 at y 40 to 60, then x 10 to 70 at
    // y 10 to 30.
    const PointF quads[] = {{20, 60}, {120, 60}, {20, 40}, {120, 40}, {10, 30}, {70, 30}, {10, 10}, {70, 10}};
    ASSERT_EQ(PD_OK, highlight->SetPoints(quads, 8, 0));
    // Points come in fours for a markup. The refused call must leave the eight earlier ones in
    // place, as the checks below still use them.
    EXPECT_EQ(PD_ERROR, highlight->SetPoints(quads, 3, 0));
    PointF first, last;
    ASSERT_EQ(1, highlight->GetMarkupEnds(&first, &last));
    // The first end is the middle of the first quad's left edge, y (60 + 40) / 2 = 50. The last is
    // the middle of the last quad's right edge, y (30 + 10) / 2 = 20.
    EXPECT_EQ((PointF{20, 50}), first);
    EXPECT_EQ((PointF{70, 20}), last);
    // The rectangle holds the quads and the appearance made for them (MuPDF draws a highlight a
    // little beyond its quads).
    const FloatRect rect = highlight->GetRect();
    EXPECT_LE(rect.left, 10);
    EXPECT_LE(rect.bottom, 10);
    EXPECT_GE(rect.right, 120);
    EXPECT_GE(rect.top, 60);
    EXPECT_GT(rect.left, 0);
    EXPECT_LT(rect.right, 130);
    // Both points are inside the bounding rectangle, but x 100 is to the right of the second quad,
    // which ends at 70. The hit test goes by the quads.
    EXPECT_EQ(1, highlight->HitTest(60, 20));
    EXPECT_EQ(0, highlight->HitTest(100, 20));
}

TEST_F(AnnotTest, AppearanceIsDrawnOnThePage)
{
    IPD_Annot* square = m_list->CreateAnnot(PD_ANNOT_SQUARE);
    const PointF corners[] = {{150, 20}, {250, 80}};
    square->SetPoints(corners, 2, 0);
    square->SetColor(0x000000FF);  // red
    square->SetInteriorColor(0x000000FF);
    square->SetOpacity(1);
    ASSERT_EQ(PD_OK, square->UpdateAppearance());
    // The page is released first, and the drawing opens it again from the document, so it shows
    // what was stored there.
    m_page.reset();
    EngineRef<IPD_DIBitmap> bitmap = RenderPageWithAnnots(m_doc.get(), 0);
    ASSERT_TRUE(bitmap);
    // The colour set as 0x000000FF appears as 0xFFFF0000, since pixels have red in the third byte.
    // (200,50) is the middle of the square, and x 280 is past its right edge at 250.
    EXPECT_EQ(0xFFFF0000u, PixelAt(*bitmap, 200, 50));  // y from the top: page y 50
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(*bitmap, 280, 50));
}

}  // namespace
}  // namespace orvend::test
