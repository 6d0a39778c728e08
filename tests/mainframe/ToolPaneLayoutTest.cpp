// The tool pane on its own: its layout in wide and narrow windows, its tabs and its boxes.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "app/Host.h"
#include "contracts/CommandIds.h"
#include "document/tools/HandTool.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/PageRangeEdit.h"
#include "uikit/UiCommandEvent.h"
#include "uikit/UiEditGroup.h"
#include "uikit/UiFindGroup.h"
#include "uikit/UiTabElement.h"

namespace {

class Target : public QWidget {
public:
    std::vector<int> commands;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == CUiCommandEvent::EventType()) {
            commands.push_back(static_cast<CUiCommandEvent*>(event)->CommandId());
            return true;
        }
        return QWidget::event(event);
    }
};

class ToolPaneLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_hand.SetHost(&m_host);
        m_host.AddTool(&m_hand);
        m_host.SetCurrentTool("Hand", 1);
        m_pane = std::make_unique<COrvEdt_ToolPane>(&m_host, nullptr);
        m_pane->SetCommandTarget(&m_target);
    }
    void ResizeTo(int width)
    {
        m_pane->resize(width, 100);
        m_pane->show();
        QApplication::processEvents();
        m_pane->RecalcLayout();
    }
    void ClickTab(unsigned command)
    {
        const QPoint at = m_pane->FindTab(command)->GetRect().center();
        QTest::mouseClick(m_pane.get(), Qt::LeftButton, Qt::NoModifier, at);
    }
    static int CentreX(const QRect& r) { return r.x() + r.width() / 2; }

    CHost m_host;
    CHandTool m_hand;
    Target m_target;
    std::unique_ptr<COrvEdt_ToolPane> m_pane;
};

TEST_F(ToolPaneLayoutTest, InAWideWindowTheTabsAreCentredAndTheSubPaneUnderThem)
{
    ResizeTo(1600);
    const QRect tabs = m_pane->TabGroup()->GetRect();
    const QRect file = m_pane->FileGroup()->GetRect();
    EXPECT_NEAR(CentreX(tabs), 800, 1);
    EXPECT_GT(tabs.x(), file.x() + file.width());
    const QRect sub = m_pane->GetSelectedTab()->GetSubPane()->GetRect();
    EXPECT_NEAR(CentreX(sub), CentreX(tabs), 1);
    EXPECT_GE(sub.x(), 112);
    EXPECT_TRUE(m_pane->FindGroup()->IsVisible());
    EXPECT_GE(m_pane->GetLayoutHeight(), sub.y() + sub.height());
}

TEST_F(ToolPaneLayoutTest, InANarrowWindowTheTabsLoseTheirLabelsAndTheSubPaneItsTexts)
{
    ResizeTo(520);
    // The tight pass: two pixels between the groups.
    EXPECT_EQ(m_pane->FileGroup()->GetRect().x(), 2);
    CUiTabElement* other = m_pane->FindTab(cmd::kTabComment);
    int cx = 0, cy = 0;
    other->Measure(&cx, &cy, 1);
    EXPECT_EQ(other->GetRect().width(), 60) << "an unselected tab measures as its (empty) icon at the least size";
    // Sub-panes that do not fit show their icons only, and never start left of 102.
    CUiEditGroup* edit = m_pane->GetSelectedTab()->GetSubPane();
    EXPECT_GE(edit->GetRect().x(), 102);
    EXPECT_FALSE(m_pane->FindGroup()->IsVisible()) << "no room for the find box";
}

// The selected tab's capsule reaches past its tab on both sides; at no window width does the
// last tab's capsule run under the find box beside it, nor, where the first row is too full and
// the find box sits at the second row's end, do the tab's tools.
TEST_F(ToolPaneLayoutTest, TheLastTabsCapsuleStaysClearOfTheFindBoxAtEveryWidth)
{
    ResizeTo(1200);
    CUiEditGroup* tabs = m_pane->TabGroup();
    unsigned last = 0;
    for (int i = 0; i < tabs->GetCount(); ++i)
        if (tabs->GetAt(i)->IsVisible())
            last = static_cast<unsigned>(tabs->GetAt(i)->GetCommandId());
    ASSERT_NE(last, 0u);
    ClickTab(last);
    m_pane->SelectTab(m_pane->FindTab(last));
    for (int width = 500; width <= 1600; width += 2) {
        ResizeTo(width);
        CUiTabElement* tab = m_pane->FindTab(last);
        if (!m_pane->FindGroup()->IsVisible() || !tab->IsTextShown())
            continue;
        int w = 0, h = 0;
        tab->MeasureText(&w, &h);
        const QRect capsule = CUiTabElement::PaintedBounds(tab->GetRect(), w, h);
        const QRect find = m_pane->FindGroup()->GetRect();
        if (find.top() > capsule.bottom()) {
            const QRect tools = tab->GetSubPane()->GetRect();
            EXPECT_LT(tools.right(), find.x()) << "at " << width << " px, in the second row";
            continue;
        }
        EXPECT_LT(capsule.right(), find.x()) << "at " << width << " px";
    }
}

TEST_F(ToolPaneLayoutTest, ClickingTheSelectedTabSendsNothingAndAnotherTabSendsItsCommand)
{
    ResizeTo(1400);
    ClickTab(cmd::kTabEdit);
    EXPECT_TRUE(m_target.commands.empty());
    ClickTab(cmd::kTabPages);
    EXPECT_EQ(m_target.commands, std::vector<int>{static_cast<int>(cmd::kTabPages)});
    EXPECT_EQ(m_pane->GetSelectedTab(), m_pane->FindTab(cmd::kTabPages));
}

TEST_F(ToolPaneLayoutTest, TheRangeBoxIsShownOnlyWithItsTab)
{
    ResizeTo(1400);
    // The other tabs' buttons, the box among them, are made after the window's first paint.
    EXPECT_EQ(m_pane->findChild<CPageRangeEdit*>(), nullptr);
    m_pane->FillSubPanes();
    auto* range = m_pane->findChild<CPageRangeEdit*>();
    ASSERT_NE(range, nullptr);
    EXPECT_FALSE(range->isVisible());
    ClickTab(cmd::kTabPages);
    EXPECT_TRUE(range->isVisible());
    ClickTab(cmd::kTabComment);
    EXPECT_FALSE(range->isVisible());
    m_pane->SetPageRangeText(QStringLiteral("1-3,"));
    EXPECT_EQ(range->text(), QStringLiteral("1-3"));
    range->setText(QStringLiteral("-2-4-"));
    QString read;
    m_pane->GetPageRangeText(&read);
    EXPECT_EQ(read, QStringLiteral("2-4,"));
}

TEST_F(ToolPaneLayoutTest, ResetToolButtonOfAnUnknownCommandLeavesTheTool)
{
    ResizeTo(1400);
    m_host.SetCurrentTool("Hand", 1);
    ITool* before = m_host.GetCurrentTool();
    m_pane->ResetToolButton(40000);
    EXPECT_EQ(m_host.GetCurrentTool(), before);
}

TEST_F(ToolPaneLayoutTest, TheFindTextIsKeptByTheBox)
{
    m_pane->SetFindText(QStringLiteral("needle"));
    QString text;
    m_pane->GetFindText(&text);
    EXPECT_EQ(text, QStringLiteral("needle"));
    EXPECT_NE(m_pane->GetFindEditWindow(), nullptr);
}

}  // namespace
