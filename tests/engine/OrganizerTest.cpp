// The page organiser on generated documents: page order told by page widths (100 + original
// index), handles of untouched pages, and saved files that qpdf accepts and that reopen.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

using OrganizerPtr = EngineRef<IPD_PageOrganizer>;

class OrganizerTest : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        m_doc = LoadMarkedDocument(PathIn("five.pdf"), 5, 100);
        ASSERT_TRUE(m_doc);
        m_organizer.reset(m_doc->GetPageOrganizer());
        ASSERT_TRUE(m_organizer);
        for (int i = 0; i < 5; ++i)
            m_handleOfWidth[100 + i] = PageHandles(m_doc.get())[i];
    }
    void TearDown() override { m_organizer.reset(); }

    // Every page still has the handle it had before, identified by its width.
    void ExpectHandlesFollowPages()
    {
        const std::vector<int> widths = PageWidths(m_doc.get());
        const std::vector<int> handles = PageHandles(m_doc.get());
        for (size_t i = 0; i < widths.size(); ++i)
            if (m_handleOfWidth.count(widths[i])) {
                EXPECT_EQ(m_handleOfWidth[widths[i]], handles[i]) << "page " << i;
            }
    }

    DocumentPtr m_doc;
    OrganizerPtr m_organizer;
    std::map<int, int> m_handleOfWidth;
};

struct MoveCase {
    int position;
    std::vector<int> pages;
    std::vector<int> order;  // original indexes afterwards
};

TEST_F(OrganizerTest, MovePagesPutsTheListBeforeThePageAtThePosition)
{
    const MoveCase cases[] = {
        {4, {1}, {0, 2, 3, 1, 4}},  // forwards
        {0, {3, 4}, {3, 4, 0, 1, 2}},  // backwards, to the front
        {5, {0}, {1, 2, 3, 4, 0}},  // to the end
        {2, {2}, {0, 1, 2, 3, 4}},  // onto itself: no change
        {1, {4, 2}, {0, 4, 2, 1, 3}},  // list order is kept, not index order
    };
    for (const MoveCase& c : cases) {
        SetUp();
        ASSERT_EQ(PD_OK, m_organizer->MovePages(c.position, c.pages.data(), static_cast<int>(c.pages.size())));
        std::vector<int> expected;
        for (int original : c.order)
            expected.push_back(100 + original);
        EXPECT_EQ(expected, PageWidths(m_doc.get())) << "position " << c.position;
        ExpectHandlesFollowPages();
        TearDown();
    }
}

TEST_F(OrganizerTest, MoveAndItsReverseRestoreTheOrder)
{
    const int moved[] = {1};
    ASSERT_EQ(PD_OK, m_organizer->MovePages(0, moved, 1));  // 1 0 2 3 4
    const int back[] = {0};
    ASSERT_EQ(PD_OK, m_organizer->MovePages(2, back, 1));
    EXPECT_EQ((std::vector<int>{100, 101, 102, 103, 104}), PageWidths(m_doc.get()));
}

TEST_F(OrganizerTest, BadArgumentsChangeNothing)
{
    const int repeated[] = {1, 1};
    const int outside[] = {5};
    const int one[] = {0};
    EXPECT_EQ(PD_ERROR, m_organizer->MovePages(0, repeated, 2));
    EXPECT_EQ(PD_ERROR, m_organizer->MovePages(0, outside, 1));
    EXPECT_EQ(PD_ERROR, m_organizer->MovePages(6, one, 1));
    EXPECT_EQ(PD_ERROR, m_organizer->MovePages(0, nullptr, 1));
    EXPECT_EQ(PD_ERROR, m_organizer->DeletePages(3, 3));
    EXPECT_EQ(PD_ERROR, m_organizer->DeletePages(-1, 1));
    EXPECT_EQ(PD_ERROR, m_organizer->DeletePages(0, 0));
    EXPECT_EQ(PD_ERROR, m_organizer->InsertPages(6, m_doc.get(), one, 1));
    EXPECT_EQ(PD_ERROR, m_organizer->InsertPages(0, nullptr, one, 1));
    EXPECT_EQ(PD_ERROR, m_organizer->ReplacePages(4, 2, m_doc.get(), repeated, 2));
    EXPECT_EQ(PD_ERROR, m_organizer->ReplacePages(0, 1, m_doc.get(), repeated, 2));
    EXPECT_EQ(PD_ERROR, m_organizer->SetPageRotation(5, 1));
    EXPECT_EQ(PD_ERROR, m_organizer->SetCropBox(0, FloatRect{10, 10, 5, 50}));
    EXPECT_EQ(PD_ERROR, m_organizer->SetPageBox9(0, FloatRect{0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{100, 101, 102, 103, 104}), PageWidths(m_doc.get()));
}

TEST_F(OrganizerTest, DeletePagesRemovesTheRangeAndKeepsOtherHandles)
{
    ASSERT_EQ(PD_OK, m_organizer->DeletePages(1, 3));
    EXPECT_EQ((std::vector<int>{100, 104}), PageWidths(m_doc.get()));
    ExpectHandlesFollowPages();
    DocumentPtr reloaded = SaveCheckAndReload(m_doc.get(), PathIn("deleted.pdf"));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ((std::vector<int>{100, 104}), PageWidths(reloaded.get()));
}

TEST_F(OrganizerTest, InsertPagesFromAnotherDocumentWithTheirAnnotations)
{
    DocumentPtr source = LoadMarkedDocument(PathIn("source.pdf"), 3, 300, true);
    ASSERT_TRUE(source);
    const int pages[] = {2, 0};
    ASSERT_EQ(PD_OK, m_organizer->InsertPages(1, source.get(), pages, 2));
    EXPECT_EQ((std::vector<int>{100, 302, 300, 101, 102, 103, 104}), PageWidths(m_doc.get()));
    ExpectHandlesFollowPages();
    {
        PagePtr inserted(m_doc->GetPage(1));
        ASSERT_EQ(1, inserted->GetAnnotList()->Count());
    }
    source.reset();  // the copies do not depend on the source
    DocumentPtr reloaded = SaveCheckAndReload(m_doc.get(), PathIn("inserted.pdf"));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ((std::vector<int>{100, 302, 300, 101, 102, 103, 104}), PageWidths(reloaded.get()));
    PagePtr page(reloaded->GetPage(2));
    ASSERT_EQ(1, page->GetAnnotList()->Count());
    EXPECT_EQ(PD_ANNOT_SQUARE, page->GetAnnotList()->GetAnnot(0)->GetSubtype());
}

TEST_F(OrganizerTest, InsertingPagesOfTheSameDocumentMakesIndependentCopies)
{
    const int pages[] = {0, 0};
    ASSERT_EQ(PD_OK, m_organizer->InsertPages(5, m_doc.get(), pages, 2));
    EXPECT_EQ((std::vector<int>{100, 101, 102, 103, 104, 100, 100}), PageWidths(m_doc.get()));
    const std::vector<int> handles = PageHandles(m_doc.get());
    EXPECT_NE(handles[0], handles[5]);
    EXPECT_NE(handles[5], handles[6]);
    ASSERT_EQ(PD_OK, m_organizer->SetPageRotation(5, 1));
    PagePtr original(m_doc->GetPage(0));
    EXPECT_EQ(0, original->GetRotation());
    EXPECT_TRUE(SaveCheckAndReload(m_doc.get(), PathIn("copies.pdf")));
}

TEST_F(OrganizerTest, ExtractPagesAppendsCopiesToTheTarget)
{
    DocumentPtr target(PDSDK_NewDocument());
    ASSERT_EQ(0, target->CreateNew(50, 50, 0));
    const int pages[] = {3, 1};
    ASSERT_EQ(PD_OK, m_organizer->ExtractPages(pages, 2, target.get()));
    EXPECT_EQ((std::vector<int>{103, 101}), PageWidths(target.get()));
    EXPECT_EQ(5, m_doc->CountPages());
    DocumentPtr reloaded = SaveCheckAndReload(target.get(), PathIn("extracted.pdf"));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ((std::vector<int>{103, 101}), PageWidths(reloaded.get()));
}

TEST_F(OrganizerTest, ReplacePagesKeepsTheHandlesOfTheReplacedPages)
{
    DocumentPtr source = LoadMarkedDocument(PathIn("source.pdf"), 2, 300, true);
    const std::vector<int> before = PageHandles(m_doc.get());
    PagePtr held(m_doc->GetPage(1));  // a page object taken earlier shows the new content
    const int pages[] = {1, 0};
    ASSERT_EQ(PD_OK, m_organizer->ReplacePages(1, 2, source.get(), pages, 2));
    EXPECT_EQ((std::vector<int>{100, 301, 300, 103, 104}), PageWidths(m_doc.get()));
    EXPECT_EQ(before, PageHandles(m_doc.get()));
    EXPECT_EQ(301, static_cast<int>(held->GetWidth()));
    EXPECT_EQ(1, held->GetAnnotList()->Count());
    held.reset();
    DocumentPtr reloaded = SaveCheckAndReload(m_doc.get(), PathIn("replaced.pdf"));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ((std::vector<int>{100, 301, 300, 103, 104}), PageWidths(reloaded.get()));
}

TEST_F(OrganizerTest, RotationAndBoxesAreSetOnThePage)
{
    ASSERT_EQ(PD_OK, m_organizer->SetPageRotation(2, 1));
    ASSERT_EQ(PD_OK, m_organizer->SetPageRotation(3, -1));
    ASSERT_EQ(PD_OK, m_organizer->SetPageBox9(1, FloatRect{0, 0, 400, 300}));
    ASSERT_EQ(PD_OK, m_organizer->SetCropBox(1, FloatRect{10, 20, 110, 220}));
    DocumentPtr reloaded = SaveCheckAndReload(m_doc.get(), PathIn("boxes.pdf"));
    ASSERT_TRUE(reloaded);
    PagePtr turned(reloaded->GetPage(2)), back(reloaded->GetPage(3)), boxed(reloaded->GetPage(1));
    EXPECT_EQ(1, turned->GetRotation());
    EXPECT_EQ(3, back->GetRotation());
    EXPECT_EQ((FloatRect{0, 0, 400, 300}), boxed->GetPageBox());
    EXPECT_EQ((FloatRect{10, 20, 110, 220}), boxed->GetCropBox());
    EXPECT_FLOAT_EQ(100, boxed->GetWidth());
    EXPECT_FLOAT_EQ(200, boxed->GetHeight());
}

// A text layer read from a picture of the page as it shows (turned, at another scale) lands where
// its word showed, whatever state the page's own content leaves behind (here an unclosed q and a
// halving cm), and the page's own text stays. The page is 300 x 400; the layer, half the size of
// the page as it shows, has "W" 20 from its left and 30 from its bottom: Poppler must find it 40
// from the left and 60 from the bottom of the page as it shows.
TEST_F(OrganizerTest, OverlayPageLaysTheSourceOverThePageAsItShows)
{
    for (int rotate : {0, 90, 180, 270}) {
        const bool across = rotate % 180 != 0;
        const float shownHeight = across ? 300 : 400;
        const std::string own = "q 0.5 0 0 0.5 0 0 cm BT /F1 12 Tf 100 100 Td (Own) Tj ET\n";
        int status = 0;
        DocumentPtr page = LoadDocument(WriteTestPdf(PathIn("page.pdf"), {{300, 400, rotate, own}}), &status);
        DocumentPtr layer = LoadDocument(WriteTestPdf(PathIn("layer.pdf"), {{across ? 200.f : 150.f, shownHeight / 2, 0,
                                                                            "BT /F1 12 Tf 20 30 Td (W) Tj ET\n"}}),
                                         &status);
        ASSERT_TRUE(page && layer);
        OrganizerPtr organizer(page->GetPageOrganizer());
        ASSERT_EQ(PD_OK, organizer->OverlayPage(0, layer.get(), 0));
        EXPECT_EQ(PD_ERROR, organizer->OverlayPage(1, layer.get(), 0));
        ASSERT_TRUE(SaveCheckAndReload(page.get(), PathIn("overlaid.pdf")));
        // <word xMin=".." yMin=".." xMax=".." yMax="..">W</word>, y down from the top as it shows.
        const std::string words = RunProgram({"pdftotext", "-bbox", PathIn("overlaid.pdf"), "-"});
        EXPECT_NE(std::string::npos, words.find(">Own</word>")) << rotate;
        const size_t w = words.find(">W</word>");
        ASSERT_NE(std::string::npos, w) << rotate << words;
        const size_t line = words.rfind("<word", w);
        float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        ASSERT_EQ(4, std::sscanf(words.c_str() + line, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\"", &xMin,
                                 &yMin, &xMax, &yMax));
        EXPECT_NEAR(40, xMin, 2) << rotate;
        EXPECT_NEAR(shownHeight - 60, yMax, 8) << rotate << " (the box reaches below the baseline)";
        EXPECT_NEAR(24, yMax - yMin, 4) << rotate << ": twice the layer's 12 points";
    }
}

TEST_F(OrganizerTest, AClosedDocumentGivesNoOrganiser)
{
    m_organizer.reset();
    m_doc->Close(0);
    EXPECT_EQ(nullptr, m_doc->GetPageOrganizer());
}

}  // namespace
}  // namespace orvend::test
