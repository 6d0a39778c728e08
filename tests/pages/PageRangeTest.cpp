// The page-range popup: stored ranges as it shows them, the filters it refuses, typed ranges
// brought back inside the document, and cancelling, which changes nothing.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "pages/PageRangeDlg.h"

namespace {

// Follows a page range through the popup, from the stored form handed in to the form it gives
// back. PageRange counts from 0, with -1 and -1 for the whole document, while m_nStart and m_nEnd
// count from 1, so a stored 2 to 5 shows as 3 to 6. Each test sets the page count before the
// range, which is read against it. Two tables feed the parameterised tests, one with stored ranges
// and one with typed text, and the other tests work the popup's controls.
struct StoredCase {
    int count;
    PageRange stored;
    int allPages, start, end, filter;
};

class PageRangeStoredTest : public testing::TestWithParam<StoredCase> {};

TEST_P(PageRangeStoredTest, AStoredRangeOpensAsTheUserExpects)
{
    const StoredCase& c = GetParam();
    CPagerangeDlg popup;
    popup.SetPageCount(c.count);
    popup.SetRange(c.stored.start, c.stored.end, c.stored.odd, c.stored.even);
    EXPECT_EQ(popup.m_bAllPages, c.allPages);
    EXPECT_EQ(popup.m_nStart, c.start);
    EXPECT_EQ(popup.m_nEnd, c.end);
    EXPECT_EQ(popup.m_nFilter, c.filter);
}

// Odd and even both set, or both clear, give filter 0; even alone gives 1 and odd alone 2. With
// ten pages, 0 to 9 counts as all pages, while 12 to 20 lies outside and falls back to all. 0 to 0
// stays a range of one page.
INSTANTIATE_TEST_SUITE_P(Cases, PageRangeStoredTest,
                         testing::Values(StoredCase{10, {-1, -1, 1, 1}, 1, 1, 10, 0},
                                         StoredCase{10, {0, 9, 0, 1}, 1, 1, 10, 1},
                                         StoredCase{10, {0, 0, 1, 1}, 0, 1, 1, 0},
                                         StoredCase{10, {12, 20, 1, 1}, 1, 1, 10, 0},
                                         StoredCase{10, {2, 5, 1, 0}, 0, 3, 6, 2},
                                         StoredCase{10, {-1, -1, 0, 0}, 1, 1, 10, 0}));

TEST(PageRangePopup, AFilterThatLeavesNoPageIsRefused)
{
    CPagerangeDlg one;
    one.SetPageCount(1);
    one.SetRange(-1, -1, 1, 1);
    // Page 1 is the only page, so the even filter would leave nothing and the choice goes back to
    // the whole range. The odd filter keeps page 1 and is taken.
    one.FilterBox()->setCurrentIndex(CPagerangeDlg::kEvenOnly);
    EXPECT_EQ(one.m_nFilter, CPagerangeDlg::kAllOfRange);
    one.FilterBox()->setCurrentIndex(CPagerangeDlg::kOddOnly);
    EXPECT_EQ(one.m_nFilter, CPagerangeDlg::kOddOnly);

    CPagerangeDlg ten;
    ten.SetPageCount(10);
    ten.SetRange(2, 2, 1, 1);
    ten.FilterBox()->setCurrentIndex(CPagerangeDlg::kEvenOnly);
    EXPECT_EQ(ten.m_nFilter, CPagerangeDlg::kAllOfRange) << "3 to 3 has no even page";
    ten.EndEdit()->setText(QStringLiteral("4"));
    // The refusal had put the filter back, so it is chosen again. The range is now 3 to 4, and
    // page 4 is even.
    ten.FilterBox()->setCurrentIndex(CPagerangeDlg::kEvenOnly);
    EXPECT_EQ(ten.m_nFilter, CPagerangeDlg::kEvenOnly);
    ten.accept();
    EXPECT_EQ(ten.result(), QDialog::Accepted);
    // Shown as 3 to 4, handed back as 2 to 3. Odd and even go by the page numbers shown, not by
    // the indexes.
    EXPECT_EQ(ten.Result(), (PageRange{2, 3, 0, 1}));
}

struct TypedCase {
    const char* first;
    const char* last;
    int start, end;  // one-based, as handed back
};

class PageRangeTypedTest : public testing::TestWithParam<TypedCase> {};

TEST_P(PageRangeTypedTest, ATypedRangeIsBroughtBackInsideTheDocument)
{
    const TypedCase& c = GetParam();
    CPagerangeDlg popup;
    popup.SetPageCount(10);
    // Loads 2 to 5 as shown. These are the values an edit left empty falls back to.
    popup.SetRange(1, 4, 1, 1);
    // setText skips the checks made on typed keys, so accept() itself has to deal with text such
    // as "-4".
    popup.StartEdit()->setText(QString::fromLatin1(c.first));
    popup.EndEdit()->setText(QString::fromLatin1(c.last));
    popup.accept();
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(popup.m_nStart, c.start) << c.first << "-" << c.last;
    EXPECT_EQ(popup.m_nEnd, c.end) << c.first << "-" << c.last;
    EXPECT_LE(1, popup.m_nStart);
    EXPECT_LE(popup.m_nStart, popup.m_nEnd);
    EXPECT_LE(popup.m_nEnd, 10);
}

// Each end is first brought into 1 to 10, then an end below the start is raised to it: 8 and 2
// give 8 to 8, 12 and 15 give 10 to 10. An empty box keeps its loaded number, so "" and "6" give 2
// to 6.
INSTANTIATE_TEST_SUITE_P(Cases, PageRangeTypedTest,
                         testing::Values(TypedCase{"3", "7", 3, 7}, TypedCase{"3", "99", 3, 10},
                                         TypedCase{"8", "2", 8, 8}, TypedCase{"0", "5", 1, 5},
                                         TypedCase{"-4", "-1", 1, 1}, TypedCase{"12", "15", 10, 10},
                                         TypedCase{"", "6", 2, 6}, TypedCase{"4", "", 4, 5}));

TEST(PageRangePopup, CancellingGivesBackWhatWasLoaded)
{
    CPagerangeDlg popup;
    popup.SetPageCount(10);
    popup.SetRange(1, 4, 1, 0);
    const PageRange loaded = popup.Result();
    // Changed with the step buttons and the boxes, then Esc.
    QTimer::singleShot(0, &popup, [&] {
        // The first argument picks the end box and the second the upward step: the end goes from 5
        // to 6, then the start from 2 to 1.
        QTest::mouseClick(popup.StepButton(true, true), Qt::LeftButton);
        QTest::mouseClick(popup.StepButton(false, false), Qt::LeftButton);
        EXPECT_EQ(popup.m_nEnd, 6);
        EXPECT_EQ(popup.m_nStart, 1);
        popup.RangeBox()->setCurrentIndex(0);
        EXPECT_EQ(popup.m_bAllPages, 1);
        QTest::keyClick(&popup, Qt::Key_Escape);
    });
    // exec() does not return until the popup closes, so the steps were queued on the timer
    // beforehand and run inside its loop.
    EXPECT_EQ(popup.exec(), QDialog::Rejected);
    EXPECT_EQ(popup.Result(), loaded);
    // Compared with fixed numbers as well, since a range changed while loading would equal the
    // copy taken after it.
    EXPECT_EQ(popup.Result(), (PageRange{1, 4, 1, 0}));
}

}  // namespace
