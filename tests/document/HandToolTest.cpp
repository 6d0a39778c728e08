// The "Hand" tool: what counts as over text, drags that scroll the page view, and the hand-over
// of presses over text to the text-selection tool.
#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "SelectTextTestSupport.h"
#include "contracts/IHost.h"
#include "document/tools/HandTool.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_TextPage.h"

using namespace viewb_test;

namespace {

class HandToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = ScratchPath(QStringLiteral("hand.pdf"));
        ASSERT_TRUE(
            WriteTextPdf(m_path, {{{72, 700, QStringLiteral("Some text")}}, {{72, 700, QStringLiteral("More")}}}));
        ToolHost()->SetCurrentTool("Hand", 1);
        m_tab = std::make_unique<COpenTab>(m_path, 500, 400);
        ASSERT_NE(m_tab->PageView(), nullptr);
        // Fitted to the width: the text is large enough to press on, and the page scrolls.
        m_tab->PageView()->OnZoomFitWidth();
        m_hand = static_cast<CHandTool*>(ToolHost()->FindTool("Hand"));
    }
    // The left edge of the first character in page space, at its vertical middle.
    PointF FirstCharLeftMiddle() const
    {
        PointF upperLeft, lowerRight;
        m_tab->Page(0)->GetTextPage()->GetCharBox(0, &upperLeft, &lowerRight);
        return PointF{upperLeft.x, (upperLeft.y + lowerRight.y) / 2};
    }

    QString m_path;
    std::unique_ptr<COpenTab> m_tab;
    CHandTool* m_hand = nullptr;
};

TEST_F(HandToolTest, TextCountsWithinTenPageUnits)
{
    ASSERT_NE(m_tab->Page(0)->GetTextPage(), nullptr);
    const PointF edge = FirstCharLeftMiddle();
    const auto viewPoint = [&](float dx) { return m_tab->ViewPointOf(0, edge.x - dx, edge.y); };
    // View pixels are coarser than page units: test well inside each side of the limit.
    EXPECT_TRUE(CHandTool::IsOverText(m_tab->Page(0), viewPoint(8)));
    EXPECT_FALSE(CHandTool::IsOverText(m_tab->Page(0), viewPoint(12)));
    EXPECT_FALSE(CHandTool::IsOverText(nullptr, viewPoint(0)));
}

TEST_F(HandToolTest, DragAwayFromTextScrollsTheView)
{
    COrvEdt_PDFView* view = m_tab->PageView();
    const int before = view->verticalScrollBar()->value();
    const QPoint start = m_tab->ViewPointOf(0, 400, 300);
    Press(view, start);
    EXPECT_EQ(m_hand->IsDragging(), 1);
    EXPECT_EQ(m_hand->CurrentCursor(), Qt::ClosedHandCursor);
    Move(view, start - QPoint(0, 60), true);
    Release(view, start - QPoint(0, 60));
    EXPECT_EQ(m_hand->IsDragging(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), before + 60);
    EXPECT_EQ(m_hand->SubTool(), nullptr);
}

TEST_F(HandToolTest, TextUnderADragPausesItAndTheNextMoveOffTextCatchesUp)
{
    COrvEdt_PDFView* view = m_tab->PageView();
    const int before = view->verticalScrollBar()->value();
    const QPoint start = m_tab->ViewPointOf(0, 300, 704);
    const PointF edge = FirstCharLeftMiddle();
    const QPoint overText = m_tab->ViewPointOf(0, edge.x + 2, edge.y);
    Press(view, start);
    Move(view, overText, true);
    EXPECT_EQ(m_hand->CurrentCursor(), Qt::IBeamCursor);
    EXPECT_EQ(view->verticalScrollBar()->value(), before);
    const QPoint offText = overText - QPoint(0, 40);
    Move(view, offText, true);
    Release(view, offText);
    // The whole vertical distance from the press is scrolled at once.
    EXPECT_EQ(view->verticalScrollBar()->value(), before + (start.y() - offText.y()));
}

TEST_F(HandToolTest, PressOverTextHandsOverToSelectText)
{
    COrvEdt_PDFView* view = m_tab->PageView();
    const PointF edge = FirstCharLeftMiddle();
    const QPoint onText = m_tab->ViewPointOf(0, edge.x + 2, edge.y);
    Press(view, onText);
    ASSERT_NE(m_hand->SubTool(), nullptr);
    EXPECT_STREQ(m_hand->SubTool()->GetName(), "SelectText");
    EXPECT_EQ(m_hand->IsDragging(), 0);
    Release(view, onText);
    // A press away from text leaves text mode and starts a drag.
    const QPoint away = m_tab->ViewPointOf(0, 400, 300);
    Press(view, away);
    EXPECT_EQ(m_hand->SubTool(), nullptr);
    EXPECT_EQ(m_hand->IsDragging(), 1);
    Release(view, away);
}

}  // namespace
