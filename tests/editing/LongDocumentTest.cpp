// A long book under the paragraph editor: taking the tool up, putting it down and switching
// tabs work on the pages in view, never on every page of the book.
#include <QDir>
#include <QTest>

#include "EditTestSupport.h"
#include "contracts/IDocument.h"
#include "document/frame/ChildFrame.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewPages.h"
#include "document/view/ViewPage.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/DocTabItem.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

constexpr int kPages = 3000;
// The pages in view at 100 % in the test window, with room for the viewer's neighbours.
constexpr int kFewPages = 16;

class LongDocumentTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        QList<QList<Line>> pages;
        for (int i = 0; i < kPages; ++i)
            pages.append({{72, 700, QStringLiteral("Page %1 of the long book").arg(i + 1)}});
        m_long = QDir(ScratchDir()).filePath("long.pdf");
        ASSERT_FALSE(MakePdf(m_long, pages).isEmpty());
        m_short = QDir(ScratchDir()).filePath("short.pdf");
        ASSERT_FALSE(MakePdf(m_short, {{{72, 700, "A short paper"}}}).isEmpty());
    }

    void ClickTab(int index)
    {
        CMainFrame* frame = app->MainFrame();
        const QPoint at = frame->GetTabBar()->GetTab(index)->rect.center() - QPoint(20, 0);
        QTest::mouseClick(frame->GetTitleBar(), Qt::LeftButton, Qt::NoModifier, at);
        Pump(50);
    }

    QString m_long;
    QString m_short;
};

TEST_F(LongDocumentTest, TheToolAndATabSwitchTouchOnlyThePagesInView)
{
    ASSERT_TRUE(Open(m_long));
    COrvEdt_PDFView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetPageCount(), kPages);
    EXPECT_LE(view->Pages().CountPageObjects(), kFewPages) << "taking the tool up";
    // The paragraphs of the page in view are found all the same.
    EXPECT_NE(ParagraphWith(0, "Page 1 of"), nullptr);

    app->SetCurrentTool("Hand", 1);
    Pump(20);
    EXPECT_LE(view->Pages().CountPageObjects(), kFewPages) << "putting the tool down";

    app->SetCurrentTool("EditPara", 1);
    Pump(20);
    IDocument* longBook = document;
    ASSERT_TRUE(Open(m_short));
    ASSERT_EQ(app->MainFrame()->GetTabBar()->GetTabCount(), 2);
    ClickTab(0);
    document = longBook;
    ASSERT_EQ(View(), view);
    EXPECT_LE(view->Pages().CountPageObjects(), kFewPages) << "switching tabs";
    ClickTab(1);
    ClickTab(0);
    EXPECT_LE(view->Pages().CountPageObjects(), kFewPages) << "switching tabs back and forth";
}

// What the tools ask for goes to the pages that exist: a page made far down the book keeps its
// place however many pages come before it.
TEST_F(LongDocumentTest, APageFarDownTheBookIsFoundAtItsIndex)
{
    ASSERT_TRUE(Open(m_long));
    COrvEdt_PDFView* view = View();
    ASSERT_NE(view, nullptr);
    view->GoToPage(kPages - 1, 0);
    Pump(100);
    CViewPage* last = Page(kPages - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetIndex(), kPages - 1);
    EXPECT_EQ(view->PageView().GetPageIndex(last), kPages - 1);
    EXPECT_TRUE(document->GetVisiblePages().contains(last));
    EXPECT_TRUE(document->GetMadePages().contains(last));
    EXPECT_LE(view->Pages().CountPageObjects(), 2 * kFewPages);
    EXPECT_NE(ParagraphWith(kPages - 1, QStringLiteral("Page %1 of").arg(kPages)), nullptr);

    // Pages taken out before it move it up, and it answers to its new index.
    ASSERT_EQ(document->DeletePages(0, 10), 1);
    Pump(50);
    EXPECT_EQ(last->GetIndex(), kPages - 11);
    EXPECT_EQ(view->PageView().GetPageIndex(last), kPages - 11);
    EXPECT_EQ(Page(kPages - 11), last);
}

}  // namespace
}  // namespace edittest
