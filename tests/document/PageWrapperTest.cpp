// The page wrapper: transforms without a view, the content selection, ids for inserted content,
// selections and the text they hold, and annotation hit tests on a real page.
#include <gtest/gtest.h>

#include <QSet>

#include "SelectTextTestSupport.h"
#include "document/view/EditSelectionEntry.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"

using namespace viewb_test;

namespace {

class CountingEntry : public CEditSelectionEntry {
public:
    CountingEntry(int kind, long long object, int* releases) : m_kind(kind), m_object(object), m_releases(releases) {}
    int GetKind() override { return m_kind; }
    long long GetObjectKey() override { return m_object; }
    void Release() override
    {
        ++*m_releases;
        delete this;
    }

private:
    int m_kind;
    long long m_object;
    int* m_releases;
};

TEST(PageWrapperWithoutView, IdentityTransformRoundsByAddingAHalfAndTruncating)
{
    CViewPage page(nullptr);
    QPoint point;
    page.PageToDevicePoint(PointF{-0.7f, -1.7f}, &point);
    EXPECT_EQ(point, QPoint(0, -1));
    EXPECT_EQ(page.GetIndex(), -1);
    EXPECT_EQ(page.GetView(), nullptr);
    EXPECT_EQ(page.GetEnginePage(), nullptr);
    float width = 1, height = 1;
    page.GetSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(PageWrapperWithoutView, ContentSelectionRemovesWithoutReleasing)
{
    int releases = 0;
    auto* kept = new CountingEntry(1, 100, &releases);
    {
        CViewPage page(nullptr);
        EXPECT_EQ(page.AddContentSelection(kept), 0);
        EXPECT_EQ(page.AddContentSelection(new CountingEntry(2, 200, &releases)), 1);
        EXPECT_EQ(page.RemoveContentSelection(1, 999), 0);
        EXPECT_EQ(page.GetContentSelectionCount(), 2);
        EXPECT_EQ(page.IsInContentSelection(1, 100), 1);
        EXPECT_EQ(page.RemoveContentSelection(1, 100), 1);
        EXPECT_EQ(releases, 0);
        EXPECT_EQ(page.GetContentSelectionCount(), 1);
        EXPECT_EQ(page.GetContentSelection(0)->GetKind(), 2);
    }
    // The page releases what it still holds; the removed entry is the caller's again.
    EXPECT_EQ(releases, 1);
    kept->Release();
}

class PageWrapperTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = ScratchPath(QStringLiteral("wrapper.pdf"));
        ASSERT_TRUE(
            WriteTextPdf(m_path, {{{72, 700, QStringLiteral("Wrapped text")}}, {{72, 700, QStringLiteral("Two")}}}));
        m_tab = std::make_unique<COpenTab>(m_path);
        ASSERT_NE(m_tab->PageView(), nullptr);
    }
    QString m_path;
    std::unique_ptr<COpenTab> m_tab;
};

TEST_F(PageWrapperTest, IndexTransformsAndSelectedText)
{
    CViewPage* page = m_tab->Page(1);
    EXPECT_EQ(page->GetIndex(), 1);
    ASSERT_NE(page->GetEnginePage(), nullptr);
    // Page to view and back again lands within a pixel's worth of page units.
    QPoint viewPoint;
    page->PageToDevicePoint(PointF{100, 700}, &viewPoint);
    PointF back;
    page->DeviceToPagePoint(viewPoint, &back);
    EXPECT_NEAR(back.x, 100, 1.0);
    EXPECT_NEAR(back.y, 700, 1.0);

    CViewPage* first = m_tab->Page(0);
    ASSERT_NE(first->GetTextPage(), nullptr);
    first->SetTextSelection(0, 6);
    QString text = QStringLiteral("unchanged");
    first->GetSelectedText(&text);
    EXPECT_EQ(text, QStringLiteral("Wrapped"));
    QRegion previous, current;
    EXPECT_EQ(first->GetSelectionRegions(&previous, &current), 1);
    EXPECT_FALSE(current.isEmpty());
    // Clearing twice: the second clear finds nothing to repaint and keeps the previous range.
    first->SetTextSelection(-1, -1);
    first->SetTextSelection(-1, -1);
    text = QStringLiteral("unchanged");
    first->GetSelectedText(&text);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
}

TEST_F(PageWrapperTest, HitTestReturnsTheTopmostOfOverlappingAnnotations)
{
    CViewPage* page = m_tab->Page(0);
    IPD_AnnotList* list = page->GetAnnotList();
    ASSERT_NE(list, nullptr);
    IPD_Annot* lower = list->CreateAnnot(PD_ANNOT_SQUARE);
    IPD_Annot* upper = list->CreateAnnot(PD_ANNOT_SQUARE);
    ASSERT_TRUE(lower && upper);
    lower->SetRect(FloatRect{100, 100, 300, 300});
    upper->SetRect(FloatRect{200, 200, 400, 400});
    lower->UpdateAppearance();
    upper->UpdateAppearance();
    QString type;
    EXPECT_EQ(page->HitTestAnnot(m_tab->ViewPointOf(0, 250, 250), &type), upper);
    EXPECT_EQ(type, QStringLiteral("Annot"));
    EXPECT_EQ(page->HitTestAnnot(m_tab->ViewPointOf(0, 150, 150), nullptr), lower);
    EXPECT_EQ(page->HitTestAnnot(m_tab->ViewPointOf(0, 500, 600), nullptr), nullptr);

    // Engine objects released and taken again: the annotation list comes from the new page.
    page->ReleaseEngineObjects();
    EXPECT_EQ(page->GetAnnotList(), nullptr);
    ASSERT_NE(page->GetEnginePage(), nullptr);
    ASSERT_NE(page->GetAnnotList(), nullptr);
    EXPECT_EQ(page->GetAnnotList()->Count(), 2);
}

}  // namespace

// Content inserted into a document is tagged with numbers that never repeat within it, whichever
// page draws them; a document opened after another one has closed starts with a pool of its own,
// even when it is given the same address.
TEST_F(PageWrapperTest, NumbersForInsertedContentDoNotRepeatWithinADocument)
{
    auto drawDistinct = [](COpenTab& tab, int count) {
        QSet<int> seen;
        for (int i = 0; i < count; ++i) {
            const int value = tab.Page(i % 2)->NewRandomNumber();
            EXPECT_GE(value, 0);
            EXPECT_LE(value, CViewPage::kRandomNumberLimit);
            if (seen.contains(value))
                return int(seen.size());
            seen.insert(value);
        }
        return int(seen.size());
    };
    // Every number the first document can have.
    EXPECT_EQ(drawDistinct(*m_tab, CViewPage::kRandomNumberLimit + 1), CViewPage::kRandomNumberLimit + 1);
    m_tab.reset();
    COpenTab next(m_path);
    ASSERT_NE(next.PageView(), nullptr);
    EXPECT_EQ(drawDistinct(next, 3000), 3000);
}
