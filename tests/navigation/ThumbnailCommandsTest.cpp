// The thumbnail pane's page commands run to success through the pane's own menus and header
// buttons with real events, each checked in the document afterwards (pages, their text and
// rotation as the engine reads them) and undone through the tab; and choosing thumbnails with
// click, Ctrl+click, Shift+click and a rubber band.
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/frame/OrvendPDFView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
#include "mainframe/MainFrame.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "navigation/PageCommandPrompts.h"
#include "program/OrvendPDFApp.h"

using namespace navtest;

namespace {

// The helpers work on one open document at a time. HeaderButton and Click use the panel and the
// pane without checking them, so a test first asserts that Thumbs gave a pane.
class ThumbnailCommandsTest : public AppFixture {
protected:
    // Gives null when the document has no panel or when the pane under that id is of another type.
    // Events are pumped before returning so that the pane has had a chance to lay itself out
    // before a test asks for page rectangles.
    COrvEdt_NavPageThumbnView* Thumbs(IDocument* document)
    {
        COrvEdt_NavPanelView* panel = Panel(document);
        auto* thumbs = panel ? qobject_cast<COrvEdt_NavPageThumbnView*>(panel->Pane(cmd::kNavThumbnails)) : nullptr;
        Pump(100);
        return thumbs;
    }
    CNavIconButton* HeaderButton(IDocument* document, unsigned id)
    {
        // The panel must exist here. A missing header or button comes back as null, which the
        // rotate and zoom tests assert against before clicking.
        CNavPaneTitleBar* header = Panel(document)->Header(cmd::kNavThumbnails);
        return header ? header->FindButton(id) : nullptr;
    }
    // Opens the header's options menu with a real click and chooses the entry of the command
    // with the keyboard (through its submenu when it sits in one), as a user would.
    void ChooseFromOptions(IDocument* document, unsigned id)
    {
        // The choice is made from a timer because the menu has to be handled while the mouse click
        // below is still running: the click opens the menu, the timer fires inside the menu's
        // event loop, and once the click returns the timer is stopped.
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            // The popup is looked up afresh at each tick. For an entry in a submenu the first tick
            // finds the options menu and opens the submenu; the next tick finds the submenu as the
            // active popup and meets the entry there directly.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                // Looks one level down, so an entry nested deeper than a submenu would not be
                // found. An action that carries no number reads as 0 and so does not match a
                // nonzero command id.
                const bool holds = action->menu() && [&] {
                    for (QAction* inner : action->menu()->actions())
                        if (inner->data().toUInt() == id)
                            return true;
                    return false;
                }();
                if (action->data().toUInt() == id || holds) {
                    menu->setActiveAction(action);
                    // Right opens the highlighted submenu, Return triggers the highlighted entry.
                    // One key goes out per tick, and the return after it leaves the rest to the
                    // next tick, when another popup may be on top.
                    QTest::keyClick(menu, holds ? Qt::Key_Right : Qt::Key_Return);
                    return;
                }
            }
        });
        chooser.start(50);
        QTest::mouseClick(HeaderButton(document, cmd::kNavPaneOptions), Qt::LeftButton);
        chooser.stop();
        Pump(20);
    }
    // The page is a zero-based index. Its rectangle is asked for at each click, so a zoom or an
    // edit made since the last click is taken into account, but the thumbnail's middle has to be
    // in view.
    void Click(COrvEdt_NavPageThumbnView* thumbs, int page, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(thumbs, Qt::LeftButton, modifiers, thumbs->PageRectOf(page).center());
    }
    // Every page's text as the engine reads it from the open document.
    static QStringList Texts(IDocument* document)
    {
        // The list has one entry per page, whatever happens: a page whose text cannot be loaded
        // gives "?", while a blank page gives an empty string. A failed read therefore cannot pass
        // for a blank page in the comparisons.
        QStringList texts;
        for (int i = 0; i < document->GetPageCount(); ++i) {
            IPD_Page* page = document->GetPage(i)->GetEnginePage();
            EngineRef<IPD_TextPage> text(page ? page->GetTextPage() : nullptr);
            if (!text || text->Load() != 0) {
                texts.append(QStringLiteral("?"));
                continue;
            }
            const char* chars = text->GetText(0, text->CountChars());
            // Line ends and runs of spaces from the engine are folded away, so that a page
            // compares equal to the bare word it was made with.
            texts.append(QString::fromUtf8(chars ? chars : "").simplified());
        }
        return texts;
    }
    static QList<int> Rotations(IDocument* document)
    {
        // Rotation is counted in quarter turns to the right, from 0 to 3, so one turn to the left
        // from upright reads as 3.
        QList<int> rotations;
        for (int i = 0; i < document->GetPageCount(); ++i)
            rotations.append(document->GetPage(i)->GetEnginePage()->GetRotation());
        return rotations;
    }
    void Undo(IDocument* document)
    {
        // Undo is sent to the page view, not to the pane, so the tests also show that the pane's
        // edits land in the undo history the tab uses.
        PageView(document)->OnEditUndo();
        Pump(20);
    }
};

}  // namespace

TEST_F(ThumbnailCommandsTest, InsertBlankPagesFromTheOptionsMenuGoBeforeTheChosenPageAtItsSize)
{
    const QString folder = ScratchDir("thumbcmd");
    IDocument* document = Open(MakeTextPdf(folder + "/blank.pdf", {"alpha", "bravo", "charlie"}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    CPageCommandPrompts prompts;
    int asked = 0;
    // Stands in for the dialog: it fills in the count and returns true, as if the user had
    // accepted. The counter shows that the command asked exactly once.
    prompts.insertBlank = [&](int* count) {
        ++asked;
        *count = 2;
        return true;
    };
    thumbs->SetPrompts(prompts);
    // Index 1 is "bravo", so the two blank pages are expected at indexes 1 and 2 and "bravo" moves
    // on to index 3.
    Click(thumbs, 1);
    ChooseFromOptions(document, cmd::kThumbInsertBlank);
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(Texts(document), (QStringList{"alpha", "", "", "bravo", "charlie"}));
    IPD_Page* blank = document->GetPage(1)->GetEnginePage();
    // The engine's sizes are not whole numbers by type, so they are rounded before being compared
    // in points.
    EXPECT_EQ(qRound(blank->GetWidth()), 612);
    EXPECT_EQ(qRound(blank->GetHeight()), 792);
    EXPECT_EQ(document->IsModified(), 1);
    Undo(document);
    // A single undo removes both blank pages, so the insertion has to be one step however many
    // pages were asked for.
    EXPECT_EQ(Texts(document), (QStringList{"alpha", "bravo", "charlie"}));
}

TEST_F(ThumbnailCommandsTest, InsertFromAPdfTakesTheTypedPagesInTheirOrderBeforeTheChosenPage)
{
    const QString folder = ScratchDir("thumbcmd");
    IDocument* document = Open(MakeTextPdf(folder + "/target.pdf", {"alpha", "bravo", "charlie"}));
    const QString source = MakeTextPdf(folder + "/source.pdf", {"one", "two", "three"});
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    CPageCommandPrompts prompts;
    InsertFilesRequest offered;
    prompts.choosePdfFile = [&] { return source; };
    prompts.insertFiles = [&](int targetPages, int sourcePages, InsertFilesRequest* request) {
        EXPECT_EQ(targetPages, 3);
        EXPECT_EQ(sourcePages, 3);
        // The request arrives holding the pane's own proposal. It is copied before being changed,
        // so that the insertion point derived from the click can be checked afterwards; insertAt
        // itself is left as proposed.
        offered = *request;
        request->allPages = false;
        // The typed range counts from 1 and its order matters: "3,1" has to bring in "three"
        // before "one", not the pages in file order.
        request->range = QStringLiteral("3,1");
        return true;
    };
    thumbs->SetPrompts(prompts);
    Click(thumbs, 2);
    ChooseFromOptions(document, cmd::kThumbInsertFromFile);
    // Insertion points count from 0, so 2 means before "charlie", the page clicked above.
    EXPECT_EQ(offered.insertAt, 2);
    EXPECT_EQ(Texts(document), (QStringList{"alpha", "bravo", "three", "one", "charlie"}));
    Undo(document);
    EXPECT_EQ(Texts(document), (QStringList{"alpha", "bravo", "charlie"}));
}

TEST_F(ThumbnailCommandsTest, ReplacingTwoPagesWithFiveReplacesTwoAndInsertsThreeAsOneUndoStep)
{
    const QString folder = ScratchDir("thumbcmd");
    IDocument* document = Open(MakeTextPdf(folder + "/replace.pdf", {"a", "b", "c", "d", "e"}));
    const QString source = MakeTextPdf(folder + "/five.pdf", {"one", "two", "three", "four", "five"});
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    CPageCommandPrompts prompts;
    ReplacePagesRequest offered;
    prompts.replace = [&](int pageCount, const QString&, ReplacePagesRequest* request) {
        EXPECT_EQ(pageCount, 5);
        // Only the source side of the request is filled in below. The target pages stay as the
        // pane proposed them, which is what the checks on from and to rely on.
        offered = *request;
        request->sourcePath = source;
        // Both ends are zero-based and included, so 0 to 4 names the five pages of the source.
        request->sourceFrom = 0;
        request->sourceTo = 4;
        return true;
    };
    thumbs->SetPrompts(prompts);
    // Pages 3 and 4 chosen with a click and a Shift+click.
    Click(thumbs, 2);
    Click(thumbs, 3, Qt::ShiftModifier);
    ChooseFromOptions(document, cmd::kThumbReplace);
    EXPECT_EQ(offered.from, 2);
    EXPECT_EQ(offered.to, 3);
    // Five pages less the two replaced plus the five new ones make eight. "c" and "d" give way to
    // "one" and "two", the remaining three follow them, and "e" stays last.
    EXPECT_EQ(Texts(document), (QStringList{"a", "b", "one", "two", "three", "four", "five", "e"}));
    Undo(document);
    EXPECT_EQ(Texts(document), (QStringList{"a", "b", "c", "d", "e"}));
}

TEST_F(ThumbnailCommandsTest, ExtractOpensTheOddPagesOfTheRangeAsANewModifiedDocument)
{
    const QString folder = ScratchDir("thumbcmd");
    IDocument* document = Open(MakeTextPdf(folder + "/extract.pdf", {"p1", "p2", "p3", "p4", "p5", "p6", "p7"}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    CPageCommandPrompts prompts;
    QString offered;
    prompts.extract = [&](int pageCount, int, ExtractRequest* request) {
        EXPECT_EQ(pageCount, 7);
        // The proposed range is noted before it is overwritten: the clicks chose indexes 0 and 2,
        // which the pane writes as "1,3," counting from 1 and with a comma after each item.
        offered = request->range;
        request->range = QStringLiteral("1-6");
        // With this subset only the odd pages of the range are taken: 1-6 gives pages 1, 3 and 5.
        // Page 7 is odd too but lies outside the range, so it would show up if the range were
        // ignored.
        request->subset = 1;
        return true;
    };
    thumbs->SetPrompts(prompts);
    Click(thumbs, 0);
    Click(thumbs, 2, Qt::ControlModifier);
    ChooseFromOptions(document, cmd::kThumbExtract);
    EXPECT_EQ(offered, QStringLiteral("1,3,"));
    const QList<IDocument*> open = app->GetOpenDocuments();
    // This has to stop the test on failure, since the next line reads both entries of the list.
    ASSERT_EQ(open.size(), 2);
    // The list's order is not relied on: whichever entry is not the source document is the
    // extracted one.
    IDocument* extracted = open[0] == document ? open[1] : open[0];
    EXPECT_EQ(Texts(extracted), (QStringList{"p1", "p3", "p5"}));
    EXPECT_EQ(extracted->IsModified(), 1);
    // The source document is untouched.
    EXPECT_EQ(document->GetPageCount(), 7);
    EXPECT_EQ(document->IsModified(), 0);
}

TEST_F(ThumbnailCommandsTest, TheHeadersRotateButtonsTurnTheChosenPagesAndUndoTurnsThemBack)
{
    IDocument* document = Open(MakePdf(ScratchDir("thumbcmd") + "/rotate.pdf", {300, 400, 500}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    CNavIconButton* left = HeaderButton(document, cmd::kThumbRotateLeft);
    CNavIconButton* right = HeaderButton(document, cmd::kThumbRotateRight);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    Click(thumbs, 0);
    Click(thumbs, 2, Qt::ControlModifier);
    QTest::mouseClick(left, Qt::LeftButton);
    // One turn to the left takes the two chosen pages from 0 to 3. The middle page was not chosen
    // and has to stay at 0.
    EXPECT_EQ(Rotations(document), (QList<int>{3, 0, 3}));
    QTest::mouseClick(right, Qt::LeftButton);
    QTest::mouseClick(right, Qt::LeftButton);
    // Two turns to the right go from 3 through 0 to 1. That the same pages turn again shows that
    // the choice outlives the edit.
    EXPECT_EQ(Rotations(document), (QList<int>{1, 0, 1}));
    EXPECT_EQ(document->IsModified(), 1);
    // One undo step per click.
    Undo(document);
    // Takes back only the second right turn, from 1 to 0. The next undo takes back the first, from
    // 0 to 3, and leaves the left turn in place.
    EXPECT_EQ(Rotations(document), (QList<int>{0, 0, 0}));
    Undo(document);
    EXPECT_EQ(Rotations(document), (QList<int>{3, 0, 3}));
}

TEST_F(ThumbnailCommandsTest, TheZoomButtonsStepTheThumbnailsThroughNineSizesAndStopAtTheEnds)
{
    IDocument* document = Open(MakePdf(ScratchDir("thumbcmd") + "/zoom.pdf", {612, 612}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    CNavIconButton* zoomIn = HeaderButton(document, cmd::kThumbZoomIn);
    CNavIconButton* zoomOut = HeaderButton(document, cmd::kThumbZoomOut);
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_NE(zoomOut, nullptr);
    // Nine sizes are at most eight steps apart, so ten clicks reach the smallest from whatever
    // size the pane opened at, and the surplus clicks have to do nothing.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(zoomOut, Qt::LeftButton);
    EXPECT_EQ(thumbs->ZoomStep(), 0);
    // The list is indexed by zoom step: the width at step 0 goes in first and the loop appends
    // steps 1 to 8, for the way back down to compare with.
    QList<int> widths{thumbs->PageRectOf(0).width()};
    for (int step = 1; step <= 8; ++step) {
        QTest::mouseClick(zoomIn, Qt::LeftButton);
        EXPECT_EQ(thumbs->ZoomStep(), step);
        widths.append(thumbs->PageRectOf(0).width());
        EXPECT_GT(widths.last(), widths[widths.size() - 2]) << "step " << step;
    }
    // A ninth click at the largest size must change neither the step nor the width.
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_EQ(thumbs->ZoomStep(), 8);
    EXPECT_EQ(thumbs->PageRectOf(0).width(), widths.last());
    // Going down has to give the very widths met on the way up, so a size depends on the step
    // alone and not on the direction it was reached from.
    for (int step = 7; step >= 0; --step) {
        QTest::mouseClick(zoomOut, Qt::LeftButton);
        EXPECT_EQ(thumbs->PageRectOf(0).width(), widths[step]) << "step " << step;
    }
}

TEST_F(ThumbnailCommandsTest, ThePageOrganiserReplacesInsertsAndInsertsFromAFileOnTheClickedPages)
{
    const QString folder = ScratchDir("thumbcmd");
    IDocument* document = Open(MakeTextPdf(folder + "/organiser.pdf", {"a", "b", "c", "d"}));
    const QString single = MakeTextPdf(folder + "/single.pdf", {"new"});
    COrvendPDFView* container = DocView(document);
    // Switching to the pages tab comes before asking for the organiser, and the events pumped next
    // let it appear before it is clicked.
    ASSERT_TRUE(container->ExecuteCommand(cmd::kTabPages));
    Pump(100);
    auto* organizer = qobject_cast<COrvEdt_NavPageThumbnView*>(container->GetPageOrganizer());
    ASSERT_NE(organizer, nullptr);
    CPageCommandPrompts prompts;
    ReplacePagesRequest offered;
    prompts.replace = [&](int, const QString&, ReplacePagesRequest* request) {
        offered = *request;
        request->sourcePath = single;
        // First and last source page are the same, so one page is offered for the two chosen ones.
        request->sourceFrom = 0;
        request->sourceTo = 0;
        return true;
    };
    prompts.insertBlank = [](int* count) {
        *count = 1;
        return true;
    };
    prompts.choosePdfFile = [&] { return single; };
    prompts.insertFiles = [](int, int, InsertFilesRequest* request) {
        request->allPages = false;
        request->range.clear();  // a one-page file gives its page anyway
        return true;
    };
    organizer->SetPrompts(prompts);
    // Pages 2-3 chosen with real clicks; the tab's commands (as its tool pane sends them) act on them.
    Click(organizer, 1);
    Click(organizer, 2, Qt::ShiftModifier);
    EXPECT_EQ(app->MainFrame()->GetPageRangeText(), QStringLiteral("2-3,"));

    // One source page for two chosen pages: the first is replaced, the second stays.
    EXPECT_TRUE(container->ExecuteCommand(cmd::kReplacePages));
    EXPECT_EQ(offered.from, 1);
    EXPECT_EQ(offered.to, 2);
    // Only "b" gives way. "c" was chosen as well but has no source page to replace it, and it must
    // not be deleted.
    EXPECT_EQ(Texts(document), (QStringList{"a", "new", "c", "d"}));
    // The replaced page is the focused one now; a blank page goes before it.
    EXPECT_EQ(organizer->FocusedPage(), 1);
    EXPECT_TRUE(container->ExecuteCommand(cmd::kInsertBlankPage));
    EXPECT_EQ(Texts(document), (QStringList{"a", "", "new", "c", "d"}));
    // The file's page goes before the clicked page 5.
    Click(organizer, 4);
    EXPECT_TRUE(container->ExecuteCommand(cmd::kInsertPagesFromFile));
    EXPECT_EQ(Texts(document), (QStringList{"a", "", "new", "c", "new", "d"}));

    // The tab's undo takes the three back one by one.
    for (const QStringList& before :
         {QStringList{"a", "", "new", "c", "d"}, QStringList{"a", "new", "c", "d"}, QStringList{"a", "b", "c", "d"}}) {
        EXPECT_TRUE(container->ExecuteCommand(cmd::kEditUndo));
        EXPECT_EQ(Texts(document), before);
    }
}

// One row per way of choosing pages: the presses in order, then the chosen pages and the text
// the page commands work on.
struct ChoiceCase {
    // Goes into the trace, so that a failure names the row it came from.
    const char* name;
    QList<std::pair<Qt::KeyboardModifiers, int>> clicks;  // page −1: a rubber band from page 0 to page 1
    QList<int> chosen;  // sorted
    // Counts from 1, joins neighbouring pages into a run and puts a comma after each item: indexes
    // 0, 3, 4 and 5 become "1,4-6,".
    const char* text;
};

TEST_F(ThumbnailCommandsTest, ChoosingPagesByClickCtrlShiftAndRubberBand)
{
    const Qt::KeyboardModifiers none;
    // The rows run one after another on the same pane with nothing reset between them. That works
    // because each row starts with a plain click, which has to drop the choice the row before it
    // left.
    const QList<ChoiceCase> cases = {
        {"a click chooses the page", {{none, 2}}, {2}, "3,"},
        {"a second click moves the choice", {{none, 2}, {none, 4}}, {4}, "5,"},
        {"Ctrl+click adds pages", {{none, 1}, {Qt::ControlModifier, 3}, {Qt::ControlModifier, 5}}, {1, 3, 5}, "2,4,6,"},
        {"Ctrl+click on a chosen page keeps it",
         {{none, 1}, {Qt::ControlModifier, 3}, {Qt::ControlModifier, 3}},
         {1, 3},
         "2,4,"},
        {"Shift+click takes the run down", {{none, 1}, {Qt::ShiftModifier, 4}}, {1, 2, 3, 4}, "2-5,"},
        {"Shift+click takes the run up", {{none, 4}, {Qt::ShiftModifier, 1}}, {1, 2, 3, 4}, "2-5,"},
        {"Ctrl then Shift joins runs",
         {{none, 0}, {Qt::ControlModifier, 3}, {Qt::ShiftModifier, 5}},
         {0, 3, 4, 5},
         "1,4-6,"},
        {"a rubber band chooses the pages it meets", {{none, 5}, {none, -1}}, {0, 1}, "1-2,"},
    };
    IDocument* document = Open(MakePdf(ScratchDir("thumbcmd") + "/choose.pdf", {612, 612, 612, 612, 612, 612, 612}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    // Small thumbnails, so that all seven pages are in view.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(HeaderButton(document, cmd::kThumbZoomOut), Qt::LeftButton);
    Pump(100);
    // Index 6 is the last page. Once its middle is in view, the clicks of the rows, which go no
    // further than index 5, fall inside the pane.
    ASSERT_TRUE(thumbs->ClientRect().contains(thumbs->PageRectOf(6).center()));
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [modifiers, page] : c.clicks) {
            if (page >= 0) {
                Click(thumbs, page, modifiers);
                continue;
            }
            // From beside page 1's thumbnail (on no page) to the middle of page 2's.
            const QRect first = thumbs->PageRectOf(0);
            // Three pixels outside the thumbnail's corner, but kept at 1 or more so that the press
            // stays within the pane. The check below makes sure that no page is hit there, since a
            // press on a thumbnail would not start a rubber band.
            const QPoint from(std::max(1, first.left() - 3), std::max(1, first.top() - 3));
            ASSERT_EQ(thumbs->HitTestPage(from), -1);
            const QPoint to = thumbs->PageRectOf(1).center();
            QTest::mousePress(thumbs, Qt::LeftButton, {}, from);
            // The pointer travels in eight steps, the last of which lands exactly on the target,
            // so that the pane sees a drag and not a jump at the release.
            for (int i = 1; i <= 8; ++i)
                QTest::mouseMove(thumbs, from + (to - from) * i / 8);
            QTest::mouseRelease(thumbs, Qt::LeftButton, {}, to);
        }
        // The rows list page indexes in rising order without repeats, so the selection is brought
        // into that form first. The row with two Ctrl+clicks on one page thus holds whether or not
        // the pane lists that page twice.
        QList<int> chosen = thumbs->Selection();
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(thumbs->BuildSelectedPagesText(), QString::fromLatin1(c.text));
        // The main window's page-range box shows the same choice.
        EXPECT_EQ(app->MainFrame()->GetPageRangeText(), QString::fromLatin1(c.text));
    }
}

// After a deletion the thumbnails still in view, under the same numbers as before, keep their
// page numbers, their frames and their clicks.
TEST_F(ThumbnailCommandsTest, TheThumbnailsStillInViewAfterADeletionKeepTheirFramesAndClicks)
{
    IDocument* document = Open(MakePdf(ScratchDir("thumbcmd") + "/kept.pdf", {612, 612, 612, 612, 612, 612}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(HeaderButton(document, cmd::kThumbZoomOut), Qt::LeftButton);
    Pump(100);
    // Index 4 is the last but one of six pages. After its deletion the pages at 0 to 3 keep their
    // numbers and the former last page takes number 4.
    Click(thumbs, 4);
    QTest::mouseClick(HeaderButton(document, cmd::kThumbDelete), Qt::LeftButton);
    ASSERT_EQ(document->GetPageCount(), 5);
    Pump(50);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        const QRect cell = thumbs->CellRectOf(page);
        // The whole cell has to be in view, not just its middle, because the frame's colour is
        // read at the cell's left edge further down.
        ASSERT_TRUE(thumbs->ClientRect().contains(cell));
        EXPECT_EQ(thumbs->HitTestPage(thumbs->PageRectOf(page).center()), page);
        Click(thumbs, page);
        EXPECT_EQ(thumbs->Selection(), QList<int>{page});
        // The chosen page's cell is framed in blue.
        const QImage shot = thumbs->grab().toImage();
        // The frame runs along the cell's edge, outside the thumbnail itself, so the pixel is
        // taken at the cell's left side halfway down. Widget coordinates serve as picture
        // coordinates here, which needs a device pixel ratio of 1.
        EXPECT_EQ(shot.pixelColor(cell.left(), cell.center().y()), QColor(0x00, 0x00, 0xFF));
    }
}
