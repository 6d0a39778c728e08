/*
 * Exercises text selection at two levels. The first tests call static functions of the tool and
 * the popup line helper with plain values, while the later ones write a small PDF, open it in a
 * tab and send presses, moves and releases to its page view. Results are read back from the page
 * as a character range or as text, and from the clipboard, the undo manager or the floating pane.
 * The current tool, the menu runner and the clipboard outlive a single test, so tests choose their
 * tool before acting and clear the clipboard before a copy they mean to check.
 */
#include <QPointer>
#include <QMouseEvent>
// The text-selection tool: pane placement, what counts as a selection, and selections made and
// copied with real pointer events through the page view of an open document.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <gtest/gtest.h>

#include "SelectTextTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IHost.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/SelectTextPopupLines.h"
#include "document/tools/SelectTextTool.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"

using namespace viewb_test;

namespace {

// Both rectangles are x, y, width, height in the coordinates of the client area passed to
// PlacePane.
struct PaneCase {
    QRect selection;
    QRect expected;
};

TEST(SelectTextPanePlacement, CentredAboveBelowOrPulledInside)
{
    const QRect client(0, 0, 800, 600);
    const QSize pane(200, 40);
    // The first case works out as 300 + 50 - 100 = 250 across and 300 - 12 - 40 = 248 down. In the
    // second, 30 - 12 - 40 = -22 lies above the client, so the pane goes to 30 + 20 + 12 = 62. In
    // the last, above gives -42 and below gives 602, whose lower end 642 passes 600, so the top
    // becomes 600 - 40 = 560.
    const PaneCase cases[] = {
        // Centred on the selection, 12 pixels above it.
        {QRect(300, 300, 100, 20), QRect(250, 248, 200, 40)},
        // Too near the top: 12 pixels below it instead.
        {QRect(300, 30, 100, 20), QRect(250, 62, 200, 40)},
        // Past the left edge: moved right to 0.
        {QRect(0, 300, 40, 20), QRect(0, 248, 200, 40)},
        // Past the right edge: moved left to end there.
        {QRect(760, 300, 40, 20), QRect(600, 248, 200, 40)},
        // Below the bottom after going below the selection: pulled up to end at the bottom.
        {QRect(300, 10, 100, 580), QRect(250, 560, 200, 40)},
    };
    // The position of the selection is printed on failure because it tells the cases apart.
    for (const PaneCase& c : cases)
        EXPECT_EQ(CSelectTextTool::PlacePane(c.selection, client, pane), c.expected)
            << c.selection.x() << "," << c.selection.y();
}

TEST(SelectTextDragSelection, BackwardsDragIsASelection)
{
    // The ends may come in either order. A negative index at either end means no character was
    // hit, and equal ends make no selection, so a click without movement does not count.
    EXPECT_TRUE(CSelectTextTool::HasDragSelection(3, 10));
    EXPECT_TRUE(CSelectTextTool::HasDragSelection(10, 3));
    EXPECT_FALSE(CSelectTextTool::HasDragSelection(-1, 5));
    EXPECT_FALSE(CSelectTextTool::HasDragSelection(4, 4));
    EXPECT_FALSE(CSelectTextTool::HasDragSelection(0, -1));
}

TEST(SelectTextPopupLines, SplitKeepsCarriageReturnsAndTrailingEmptyLine)
{
    EXPECT_EQ(CSelectTextPopupLines::SplitLines(QStringLiteral("one")), QStringList{QStringLiteral("one")});
    // The cut is made at the line feed alone, so a carriage return stays at the end of its line
    // and a closing line feed yields one more, empty entry.
    EXPECT_EQ(CSelectTextPopupLines::SplitLines(QStringLiteral("a\r\nb\n")),
              (QStringList{QStringLiteral("a\r"), QStringLiteral("b"), QString()}));
}

class SelectTextToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = ScratchPath(QStringLiteral("select.pdf"));
        // Each entry is x, y and text in page points, with y growing upwards. The tests aim at y +
        // 4, for instance 704 for the line at 700, to hit the letters rather than the line's lower
        // edge.
        ASSERT_TRUE(WriteTextPdf(m_path,
                                 {{{72, 700, QStringLiteral("Hello world")},
                                   {72, 600, QStringLiteral("Single")},
                                   {72, 500, QStringLiteral("Last paragraph here")}},
                                  {{72, 700, QStringLiteral("Second page")}}}));
        ToolHost()->SetCurrentTool("SelectText", 1);
        m_tab = std::make_unique<COpenTab>(m_path);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the page
        // view without checking it again.
        ASSERT_NE(m_tab->PageView(), nullptr);
    }
    void TearDown() override
    {
        // The tab goes first, while the selection tool is still current. TearDown also runs after
        // a failed SetUp, where the pointer may be null and reset does nothing.
        m_tab.reset();
        ToolHost()->SetCurrentTool("Hand", 1);
        // The runner is set through a static function and would otherwise stay in place for later
        // tests.
        CSelectTextTool::SetMenuRunner(nullptr);
    }
    QPoint At(float x, float y, int page = 0) const { return m_tab->ViewPointOf(page, x, y); }
    // A move of one pixel comes before the jump to the target, so the drag starts beside the press
    // point, and the last move ends exactly where the button is released.
    void Drag(QPoint from, QPoint to)
    {
        Press(m_tab->PageView(), from);
        Move(m_tab->PageView(), from + QPoint(1, 0), true);
        Move(m_tab->PageView(), to, true);
        Release(m_tab->PageView(), to);
    }
    // Reads the selection of one page; a drag over several pages leaves a part on each, to be read
    // page by page.
    QString SelectedText(int page = 0) const
    {
        QString text;
        m_tab->Page(page)->GetSelectedText(&text);
        return text;
    }

    QString m_path;
    std::unique_ptr<COpenTab> m_tab;
};

TEST_F(SelectTextToolTest, DragSelectsAndCopyPutsTheTextOnTheClipboard)
{
    Drag(At(73, 704), At(130, 704));
    EXPECT_EQ(SelectedText(), QStringLiteral("Hello world"));
    // Emptied first, so the text found afterwards can only come from this Copy.
    QApplication::clipboard()->clear();
    m_tab->PageView()->ExecuteCommand(cmd::kEditCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello world"));
}

TEST_F(SelectTextToolTest, BackwardsDragEnablesCopyAndMarkupsInTheContextMenu)
{
    Drag(At(130, 704), At(73, 704));
    int from = -1, to = -1;
    m_tab->Page(0)->GetTextSelection(&from, &to);
    // The page keeps the range in the direction of the drag, with the anchor first, so the start
    // index is the larger one here. The text is still returned in reading order.
    ASSERT_GT(from, to);
    EXPECT_EQ(SelectedText(), QStringLiteral("Hello world"));

    // The runner captures nothing, so the list must be static for the lambda to reach it. Being
    // static it also keeps its content between runs, hence the clear.
    static QStringList enabled;
    enabled.clear();
    // Receives the finished menu in place of a user, notes the labels of the entries that could be
    // chosen, and returns 0 instead of a command id.
    CSelectTextTool::SetMenuRunner([](QMenu* menu, const QPoint&) -> unsigned {
        for (QAction* action : menu->actions())
            if (action->isEnabled() && !action->isSeparator())
                enabled << action->text();
        return 0;
    });
    auto* tool = static_cast<CSelectTextTool*>(ToolHost()->FindTool("SelectText"));
    QPoint inside = At(90, 704);
    // The handlers are called directly with a point at x 90, between the drag's ends at 73 and
    // 130, so the click falls on the selected text.
    tool->OnRButtonDown(m_tab->Page(0), 0, &inside);
    EXPECT_EQ(tool->OnRButtonUp(m_tab->Page(0), 0, &inside), -1);
    // The labels are the Chinese words for Copy and Highlight.
    EXPECT_TRUE(enabled.contains(QStringLiteral("复制")));
    EXPECT_TRUE(enabled.contains(QStringLiteral("高亮")));
}

TEST(SelectTextAcrossPages, DragSelectsFromTheAnchorToThePointerOnTheNextPage)
{
    const QString path = ScratchPath(QStringLiteral("short-pages.pdf"));
    // The pages are only 200 points high, so that the start of the second one shows below the
    // first without scrolling. A pointer event outside the viewport could not reach it.
    ASSERT_TRUE(WriteTextPdf(
        path, {{{72, 120, QStringLiteral("Anchor line text")}}, {{72, 120, QStringLiteral("Second page")}}}, 200));
    // This test has no fixture, so it chooses the tool itself and goes back to Hand at its end.
    ToolHost()->SetCurrentTool("SelectText", 1);
    COpenTab tab(path);
    COrvEdt_PDFView* view = tab.PageView();
    ASSERT_NE(view, nullptr);
    const QPoint start = tab.ViewPointOf(0, 73, 124);
    const QPoint onSecond = tab.ViewPointOf(1, 100, 124);
    ASSERT_TRUE(view->viewport()->rect().contains(onSecond)) << "the second page must be in view";
    Press(view, start);
    Move(view, start + QPoint(1, 0), true);
    // The anchor page keeps its range up to the last character the pointer touched there.
    Move(view, tab.ViewPointOf(0, 153, 124), true);
    // From here the pointer is over another page. The first page must keep the range already
    // reached, and the second is selected from its start to the pointer.
    Move(view, onSecond, true);
    Release(view, onSecond);
    QString first, second;
    tab.Page(0)->GetSelectedText(&first);
    tab.Page(1)->GetSelectedText(&second);
    EXPECT_EQ(first, QStringLiteral("Anchor line text"));
    // Only the first letters are compared, because which character lies at x 100, 28 points into
    // the line, depends on the widths of the font.
    EXPECT_TRUE(second.startsWith(QStringLiteral("Sec"))) << second.toStdString();
    ToolHost()->SetCurrentTool("Hand", 1);
}

TEST_F(SelectTextToolTest, DoubleClickSelectsAWord)
{
    // The point lies inside the second word of the line; neither the first word nor the space
    // between them may be taken along.
    DoubleClick(m_tab->PageView(), At(110, 704));
    EXPECT_EQ(SelectedText(), QStringLiteral("world"));
}

TEST_F(SelectTextToolTest, PressAwayFromTextClearsTheSelection)
{
    Drag(At(73, 704), At(130, 704));
    // The point is well below the lowest line at 500 and right of the text, so the press hits no
    // character.
    Press(m_tab->PageView(), At(300, 300));
    Release(m_tab->PageView(), At(300, 300));
    // Started at 0 so that the -1 expected below must have been written by the call.
    int from = 0, to = 0;
    m_tab->Page(0)->GetTextSelection(&from, &to);
    EXPECT_EQ(from, -1);
    EXPECT_EQ(to, -1);
}

TEST_F(SelectTextToolTest, PopupLinesKeepOneLineMiddleParagraphsWhole)
{
    // The drag runs from the first line over the whole middle one into the third, so the middle
    // paragraph is covered completely.
    Drag(At(73, 704), At(150, 504));
    const QStringList lines = CSelectTextPopupLines::Collect(m_tab->Page(0));
    // Also guards the call to first() below, which needs a list that is not empty.
    ASSERT_GE(lines.size(), 3);
    // The carriage return is accepted because splitting leaves it on the line when the page text
    // ends lines with both characters.
    EXPECT_TRUE(lines.contains(QStringLiteral("Single")) || lines.contains(QStringLiteral("Single\r")))
        << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Hello world")));
}

}  // namespace

namespace {

TEST_F(SelectTextToolTest, MarkupOnAPageOtherThanTheCurrentOneCanBeUndone)
{
    ToolHost()->SetCurrentTool("Hand", 1);
    COrvEdt_PDFView* view = m_tab->PageView();
    // The first page is made current on purpose: the markup and its undo must follow the page
    // passed in, not the current one.
    view->GoToPage(0, 0);
    ASSERT_EQ(view->GetCurrentPageIndex(), 0);
    CViewPage* second = m_tab->Page(1);
    ASSERT_NE(second->GetTextPage(), nullptr);
    // The range is set directly, with no pointer events, so the current page does not change.
    second->SetTextSelection(0, 5);
    auto* tool = ToolHost()->FindTool("SelectText");
    const int before = second->GetAnnotList()->Count();
    tool->ExecSelectionCommand(second, cmd::kSelectionHighlight);
    ASSERT_EQ(second->GetAnnotList()->Count(), before + 2) << "the highlight and its popup note";
    EXPECT_EQ(m_tab->Document()->IsModified(), 1);
    IUndoManager* undo = m_tab->Document()->GetUndoManager();
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    // A single undo must take back both annotations, the highlight and its note.
    EXPECT_EQ(second->GetAnnotList()->Count(), before);
    int from = 0, to = 0;
    second->GetTextSelection(&from, &to);
    EXPECT_EQ(from, -1) << "the selection is cleared after a markup";
}

}  // namespace

namespace {

TEST_F(SelectTextToolTest, WithHandCurrentAReleasedSelectionOpensThePaneAboveIt)
{
    ToolHost()->SetCurrentTool("Hand", 1);
    // With Hand current, a drag that starts on text still selects it, and releasing the button
    // opens the pane.
    Drag(At(73, 604), At(100, 604));
    auto* tool = static_cast<CSelectTextTool*>(ToolHost()->FindTool("SelectText"));
    CSelTextPane* pane = tool->Pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    QRect selection;
    // A box in page points around the dragged part of the line at 600, converted to device pixels
    // to compare with the pane.
    m_tab->Page(0)->PageToDeviceRect(FloatRect{72, 596, 100, 612}, &selection);
    // QRect::bottom is the last row inside the rectangle, so a strictly smaller value means that
    // the two do not overlap.
    EXPECT_LT(pane->geometry().bottom(), selection.top());
    // Its copy button runs the view's Copy.
    QApplication::clipboard()->clear();
    // The buttons carry their command id as object name, which is how a test finds one without
    // knowing the layout.
    auto* copy = pane->findChild<QWidget*>(QString::number(cmd::kEditCopy));
    ASSERT_NE(copy, nullptr);
    pane->RunCommand(cmd::kEditCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Single"));
    EXPECT_EQ(tool->Pane(), nullptr) << "a command closes the pane";
}

TEST_F(SelectTextToolTest, APaneClosedByItsOwnButtonOutlivesTheClickAndGoesAfterIt)
{
    ToolHost()->SetCurrentTool("Hand", 1);
    Drag(At(73, 604), At(100, 604));
    auto* tool = static_cast<CSelectTextTool*>(ToolHost()->FindTool("SelectText"));
    // A QPointer turns null when the widget is destroyed, which lets the test tell a hidden pane
    // from a deleted one.
    QPointer<CSelTextPane> pane = tool->Pane();
    ASSERT_TRUE(pane);
    // Clicking the drop-down mark beside the label does nothing.
    const QPoint mark = pane->DropDownRect().center();
    // Built by hand with local and global positions. The release names the left button as its
    // cause but reports no button as still held.
    QMouseEvent markPress(QEvent::MouseButtonPress, mark, pane->mapToGlobal(mark), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
    QMouseEvent markRelease(QEvent::MouseButtonRelease, mark, pane->mapToGlobal(mark), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &markPress);
    QApplication::sendEvent(pane, &markRelease);
    EXPECT_EQ(tool->Pane(), pane.data());
    // A real click on the copy button: the tool closes the pane inside the button's own click.
    QApplication::clipboard()->clear();
    auto* copy = pane->findChild<QWidget*>(QString::number(cmd::kEditCopy));
    ASSERT_NE(copy, nullptr);
    const QPoint centre = copy->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, copy->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, copy->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once and returns after the handlers have run, so the whole click is
    // over before the checks, with no event loop in between.
    QApplication::sendEvent(copy, &press);
    QApplication::sendEvent(copy, &release);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Single"));
    EXPECT_EQ(tool->Pane(), nullptr);
    // Deleting the pane at once would destroy the button while its own click handler is still on
    // the stack.
    ASSERT_TRUE(pane) << "the pane is still whole while its click is being handled";
    EXPECT_FALSE(pane->isVisible());
    // Deferred deletions wait for the event loop, which does not run here, so they are delivered
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pane) << "and goes once the click is over";
}

}  // namespace

namespace {

TEST(SelectTextStructure, CtrlDoubleClickSelectsASentenceAndShiftAParagraph)
{
    const QString path = ScratchPath(QStringLiteral("sentences.pdf"));
    // The first two lines are 14 points apart and form one paragraph, with the second sentence
    // ending on the first line. The third line is 186 points further down and starts another.
    ASSERT_TRUE(WriteTextPdf(path,
                             {{{72, 700, QStringLiteral("First one. Second one.")},
                               {72, 686, QStringLiteral("Still second.")},
                               {72, 500, QStringLiteral("Far away paragraph.")}}}));
    ToolHost()->SetCurrentTool("SelectText", 1);
    COpenTab tab(path);
    ASSERT_NE(tab.PageView(), nullptr);
    QString text;
    DoubleClick(tab.PageView(), tab.ViewPointOf(0, 76, 704), Qt::ControlModifier);
    tab.Page(0)->GetSelectedText(&text);
    // Trimmed because the selected sentence may take the space after its full stop along.
    EXPECT_EQ(text.trimmed(), QStringLiteral("First one."));
    // The same point is used again, so the different result comes from the modifier alone.
    DoubleClick(tab.PageView(), tab.ViewPointOf(0, 76, 704), Qt::ShiftModifier);
    tab.Page(0)->GetSelectedText(&text);
    // Only the beginning is compared; how the two lines are joined in the text is left open.
    EXPECT_TRUE(text.startsWith(QStringLiteral("First one. Second one."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Far away"))) << text.toStdString();
    ToolHost()->SetCurrentTool("Hand", 1);
}

}  // namespace
