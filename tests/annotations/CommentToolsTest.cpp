// What a user meets in the commenting tools: new shapes that leave the text readable, the
// annotation's own menu on a right click whichever tool is current, the action pane going with
// its annotation, and the eraser's cuts taken back by undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include "AnnotTestSupport.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotMenu.h"
#include "annotations/AnnotModule.h"
#include "annotations/AnnotSettings.h"
#include "annotations/panes/AnnotActionPane.h"
#include "annotations/panes/AnnotPanes.h"
#include "annotations/panes/AnnotPropertyPane.h"
#include "annotations/tools/EraserTool.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/SelTextPane.h"
#include "document/tools/SelectTextTool.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/GradientButton.h"
#include "uikit/IconTextButton.h"
#include "uikit/UiButton.h"
#include "uikit/UiTabElement.h"

using namespace annot_test;

namespace {

// Counts by subtype, not by the length of the page's list, because popups sit in that list as
// annotations too: one new highlight raises AnnotCount by two but this count by one.
int CountCommentsOfKind(CAnnotTab& tab, int kind, int page = 0)
{
    int count = 0;
    for (int i = 0; i < tab.AnnotCount(page); ++i)
        count += tab.Annot(page, i)->GetSubtype() == kind ? 1 : 0;
    return count;
}

// The box is in the view's device coordinates, so its centre can go straight to Click and
// RightClick without passing through At.
QRect DeviceBox(CAnnotTab& tab, IPD_Annot* annot, int page = 0)
{
    return AnnotHelpers::DeviceRectOf(tab.Page(page), annot);
}

// Walks the host's modules until the cast finds the annotation module. The result points at the
// live settings, so writing through it changes what the tools make next. It is null when that
// module is not loaded; callers here dereference it at once, so the module must be there.
CAnnotSetting* ToolDefaultsOf(int kind)
{
    for (int i = 0; i < Host()->GetModuleCount(); ++i)
        if (auto* module = dynamic_cast<CAnnotModule*>(Host()->GetModule(i)))
            return module->Settings()->GetAt(kind);
    return nullptr;
}

// The defaults of the kinds a test changes, put back as they were when it ends.
class KeptDefaults {
public:
    // Copies each kind's setting by value together with the host's colour for that kind. Construct
    // it before the test changes a default, or the changed value is what gets put back.
    explicit KeptDefaults(std::initializer_list<int> kinds)
    {
        for (int kind : kinds)
            m_kept.push_back({kind, *ToolDefaultsOf(kind), Host()->GetKindColor(kind)});
    }
    // Being a destructor, it also runs when a failed ASSERT leaves the test early. The tests
    // declare it before their CAnnotTab, so the tab is closed by the time the defaults go back,
    // while the host must still exist.
    ~KeptDefaults()
    {
        for (const Kept& k : m_kept) {
            *ToolDefaultsOf(k.kind) = k.setting;
            // The assignment above restores only the live object; the kept copy is also saved
            // under its kind.
            k.setting.Save(k.kind);
            Host()->SetKindColor(k.kind, k.kindColour);
        }
    }

private:
    struct Kept {
        int kind;
        CAnnotSetting setting;
        int kindColour;
    };
    std::vector<Kept> m_kept;
};

// The element is not a widget of its own, so the click goes to the tool pane at the element's
// place. Its tab has to be brought up first with ClickTabNamed. The ASSERT ends only this helper;
// the calling test carries on and has to check the outcome itself.
void ClickPaneElement(CAnnotTab& tab, unsigned command)
{
    COrvEdt_ToolPane* toolPane = tab.MainWindow()->GetToolPane();
    // Runs the idle-time update by hand, because the test does not wait for the window to become
    // idle before it clicks.
    toolPane->OnIdleUpdateCmdUI();
    CUiButton* element = toolPane->FindElement(command);
    ASSERT_NE(element, nullptr);
    QTest::mouseClick(toolPane, Qt::LeftButton, Qt::NoModifier, element->GetRect().center());
    QApplication::processEvents();
}

// The command must belong to an existing tab, since the result of FindTab is used unchecked.
void ClickTabNamed(CAnnotTab& tab, unsigned command)
{
    COrvEdt_ToolPane* toolPane = tab.MainWindow()->GetToolPane();
    QTest::mouseClick(toolPane, Qt::LeftButton, Qt::NoModifier, toolPane->FindTab(command)->GetRect().center());
    QApplication::processEvents();
}

// Takes the widget itself, which must not be null, and clicks its middle in its own coordinates.
// Events the click has queued are handled before it returns.
void ClickButtonNamed(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QApplication::processEvents();
}

// The result tells whether there is a fill. The colour is written in both cases and is -1 when
// GetInteriorColor has set nothing, so read it as a colour only after a true result.
bool HasFill(IPD_Annot* annot, int* colour = nullptr)
{
    int value = -1;
    const bool has = annot->GetInteriorColor(&value) != 0;
    if (colour)
        *colour = value;
    return has;
}

// ---------------------------------------------------------------- shapes without fill

struct ShapeCase {
    // Serves as the expected GetName() of the tool, as part of the scratch file's name and as the
    // suffix of the test's name, so it must be unique among the cases and made of letters and
    // digits.
    const char* tool;
    unsigned command;
    int kind;
};

class NewShapeFillTest : public testing::TestWithParam<ShapeCase> {};

// Draws two boxes with the same tool. The first uses the default fill and must come out as an
// outline; the second follows a choice in the tool's property pane and must carry that colour.
// Both go on free parts of the page, the second well below the first.
TEST_P(NewShapeFillTest, ANewShapeHasNoFillUnlessTheUserChoseOne)
{
    const ShapeCase& c = GetParam();
    KeptDefaults kept({c.kind});
    // The fill a new user has (earlier tests may have chosen one).
    ToolDefaultsOf(c.kind)->fillColor = CAnnotSetting::DefaultKindFill(c.kind);
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("fill-%1.pdf").arg(QString::fromLatin1(c.tool))));
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();
    ASSERT_TRUE(view->ExecuteCommand(c.command));
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), c.tool);
    Drag(view, tab.At(0, 450, 700), tab.At(0, 560, 620));
    Settle(view);
    IPD_Annot* made = tab.LastAnnot(0);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetSubtype(), c.kind);
    int colour = 0;
    // The condition is evaluated before the message is streamed, so the message shows the colour
    // that HasFill has just written.
    EXPECT_FALSE(HasFill(made, &colour)) << "a new shape is an outline; it had the fill 0x" << std::hex << colour;

    // A fill chosen in the tool's pane is the next shape's fill.
    Host()->SetCurrentTool("Hand", 1);
    ClickTabNamed(tab, cmd::kTabComment);
    ClickPaneElement(tab, c.command);
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), c.tool);
    CAnnotPropertyPane* pane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    // Preset 3 of the fill row is pressed, and the new shape's fill is compared with entry 3 of
    // kFillPresets below; the two indices must stay equal.
    ClickButtonNamed(pane->Preset(CAnnotPropertyPane::kFillRow, 3));
    QTest::keyClick(pane, Qt::Key_Escape);
    Drag(view, tab.At(0, 450, 450), tab.At(0, 560, 380));
    Settle(view);
    IPD_Annot* filled = tab.LastAnnot(0);
    // Had the second drag made nothing, LastAnnot would still return the first shape and the
    // checks below would look at the wrong one.
    ASSERT_NE(filled, made);
    ASSERT_EQ(filled->GetSubtype(), c.kind);
    ASSERT_TRUE(HasFill(filled, &colour)) << "the chosen fill is used";
    EXPECT_EQ(colour, int(CAnnotPropertyPane::kFillPresets[3]));
    Host()->SetCurrentTool("Hand", 1);
}

const ShapeCase kShapeCases[] = {
    {"Rectangle", cmd::kToolRectangle, PD_ANNOT_SQUARE},
    {"Ellipse", cmd::kToolEllipse, PD_ANNOT_CIRCLE},
};

INSTANTIATE_TEST_SUITE_P(BoxShapes, NewShapeFillTest, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.tool); });

// ---------------------------------------------------------------- the right click

// Closes any popup menu that comes up (the page's menu) and counts them.
class PopupMenuWatch {
public:
    // A popup menu may run its own event loop and hold up the call that opened it. The timer still
    // fires inside such a loop, every 20 ms, so the menu is closed and the test goes on.
    PopupMenuWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Only a QMenu is counted and closed; another kind of popup widget is left alone.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                ++shown;
                menu->close();
            }
        });
        m_timer.start(20);
    }
    int shown = 0;

private:
    QTimer m_timer;
};

struct RightClickCase {
    const char* tool;
};

class RightClickTest : public testing::TestWithParam<RightClickCase> {
protected:
    // The runner is shared by all tests, and the one set in the test body refers to that body's
    // local vector. It has to be gone before a later test opens an annotation menu.
    void TearDown() override
    {
        AnnotMenu::SetRunner(nullptr);
        Host()->SetCurrentTool("Hand", 1);
    }
};

// Starts the tool by name, right-clicks the middle of the square and checks three things: no page
// menu came up, the annotation's own menu was offered, and the current tool did not act on the
// click.
TEST_P(RightClickTest, ARightClickOnAnAnnotationGivesItsOwnMenu)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("right-%1.pdf").arg(QString::fromLatin1(GetParam().tool))));
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();
    Host()->SetCurrentTool(GetParam().tool, 1);
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), GetParam().tool);
    std::vector<unsigned> offered;
    // Takes the place of showing the menu: it notes the command of each item and returns 0, so no
    // command is chosen and the square stays as it was.
    AnnotMenu::SetRunner([&](const std::vector<AnnotMenu::Item>& items) {
        for (const AnnotMenu::Item& item : items)
            offered.push_back(item.command);
        return 0u;
    });
    // Must exist before the right click, because a page menu that did come up could keep
    // RightClick from returning.
    PopupMenuWatch pageMenus;
    IPD_Annot* square = tab.Annot(0, kSquare);
    RightClick(view, DeviceBox(tab, square).center());
    Settle(view);
    EXPECT_EQ(pageMenus.shown, 0) << "no page menu over an annotation";
    EXPECT_NE(std::find(offered.begin(), offered.end(), cmd::kAnnotMenuDelete), offered.end())
        << "the annotation's menu offers Delete";
    EXPECT_NE(std::find(offered.begin(), offered.end(), cmd::kAnnotMenuProperties), offered.end())
        << "and its properties";
    // Six is the count the fixture's first page starts with; a tool that answered the right button
    // by making something would push it to seven or more.
    EXPECT_EQ(tab.AnnotCount(0), 6) << "a right click makes nothing";
}

const RightClickCase kRightClickCases[] = {
    {"Hand"}, {"Rectangle"}, {"Ellipse"}, {"Line"},     {"Ink"},      {"Eraser"},
    {"Note"}, {"Highlight"}, {"Polygon"}, {"Polyline"}, {"RectLink"}, {"Caret"},
};

INSTANTIATE_TEST_SUITE_P(EachTool, RightClickTest, testing::ValuesIn(kRightClickCases),
                         [](const testing::TestParamInfo<RightClickCase>& info) {
                             return std::string(info.param.tool);
                         });

// ---------------------------------------------------------------- the action pane

// The action pane a click on the annotation shows under "Hand".
CAnnotActionPane* ClickIntoActionPane(CAnnotTab& tab, IPD_Annot* annot)
{
    // The selection is emptied first so that the click selects the annotation anew, even if it was
    // selected already.
    tab.Document()->ClearSelection();
    Click(tab.View(), DeviceBox(tab, annot).center());
    Settle(tab.View());
    // Action panes are looked up by the handler of the annotation's kind, not by the annotation
    // itself. A missing pane and a hidden one both give null.
    CAnnotActionPane* pane = Panes()->ActionPane(Host()->GetAnnotHandlerByType(annot->GetSubtype()));
    return (pane && pane->isVisible()) ? pane : nullptr;
}

struct PaneGoneCase {
    const char* name;
    // Takes the annotation away without the pane's own buttons.
    std::function<void(CAnnotTab&, IPD_Annot*)> remove;
};

class ActionPaneGoneTest : public testing::TestWithParam<PaneGoneCase> {
protected:
    void TearDown() override { Host()->SetCurrentTool("Hand", 1); }
};

// Brings up the square's action pane, removes the square in the way the case describes, then
// checks that the square has left the page and the pane is hidden. The pane's visibility is read
// after the removal, so the pane object has to outlive its annotation.
TEST_P(ActionPaneGoneTest, TheActionPaneGoesWhenItsAnnotationIsDeleted)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("pane-gone-%1.pdf").arg(QString::fromLatin1(GetParam().name))));
    ASSERT_TRUE(tab.IsOpen());
    Host()->SetCurrentTool("Hand", 1);
    IPD_Annot* square = tab.Annot(0, kSquare);
    // Kept as a number because the square's pointer must not be used once the annotation is
    // removed; the loop below looks for this handle among those that remain.
    const int handle = square->GetHandle();
    CAnnotActionPane* pane = ClickIntoActionPane(tab, square);
    ASSERT_NE(pane, nullptr) << "a click on the square shows its action pane";
    GetParam().remove(tab, square);
    Settle(tab.View());
    for (int i = 0; i < tab.AnnotCount(0); ++i)
        ASSERT_NE(tab.Annot(0, i)->GetHandle(), handle) << "the square is gone";
    EXPECT_FALSE(pane->isVisible()) << "its pane went with it";
}

// The Delete key case ignores its annotation argument and works on the selection that
// ClickIntoActionPane left behind. The menu case needs the annotation alive until its box has been
// read for the right click.
const PaneGoneCase kPaneGoneCases[] = {
    {"DeleteKey", [](CAnnotTab& tab, IPD_Annot*) { TypeKey(tab.View(), Qt::Key_Delete); }},
    {"MenuDelete",
     [](CAnnotTab& tab, IPD_Annot* annot) {
         AnnotMenu::SetRunner([](const std::vector<AnnotMenu::Item>&) { return cmd::kAnnotMenuDelete; });
         RightClick(tab.View(), DeviceBox(tab, annot).center());
         AnnotMenu::SetRunner(nullptr);
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, ActionPaneGoneTest, testing::ValuesIn(kPaneGoneCases),
                         [](const testing::TestParamInfo<PaneGoneCase>& info) { return std::string(info.param.name); });

// An annotation that undo takes away (its creation undone) takes its panes along too: the action
// pane, and the property pane its Properties button opened.
TEST(ActionPaneGoneByUndoTest, UndoingTheNewShapeTakesItsPanesAlong)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("pane-gone-undo.pdf")));
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();
    ASSERT_TRUE(view->ExecuteCommand(cmd::kToolRectangle));
    Drag(view, tab.At(0, 450, 700), tab.At(0, 560, 620));
    Settle(view);
    IPD_Annot* made = tab.LastAnnot(0);
    ASSERT_EQ(made->GetSubtype(), PD_ANNOT_SQUARE);
    // The drawing tool has given way to "Hand" without being told to, which ClickIntoActionPane
    // depends on.
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), "Hand");
    CAnnotActionPane* pane = ClickIntoActionPane(tab, made);
    ASSERT_NE(pane, nullptr);
    TypeKey(view, Qt::Key_Z, Qt::ControlModifier);
    Settle(view);
    // Only the address is compared here; the undone rectangle is not read.
    EXPECT_NE(tab.LastAnnot(0), made) << "undo took the rectangle away";
    EXPECT_FALSE(pane->isVisible()) << "and its pane";

    TypeKey(view, Qt::Key_Y, Qt::ControlModifier);
    Settle(view);
    // Redo must return the same object, not an equal copy, which makes the pointer fit for use
    // again in the second half of the test.
    ASSERT_EQ(tab.LastAnnot(0), made) << "redo brought it back";
    pane = ClickIntoActionPane(tab, made);
    ASSERT_NE(pane, nullptr);
    ClickButtonNamed(pane->ButtonAt(CAnnotActionPane::kProperties));
    // Asked for after the click, since pressing the Properties button is what opens this pane.
    CAnnotPropertyPane* properties = pane->PropertyPane();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isVisible());
    // Opening the property pane added no undo step, so a single Ctrl+Z again takes back the
    // rectangle's creation.
    TypeKey(view, Qt::Key_Z, Qt::ControlModifier);
    Settle(view);
    EXPECT_NE(tab.LastAnnot(0), made);
    EXPECT_FALSE(properties->isVisible()) << "the property pane went with it";
}

// ---------------------------------------------------------------- the eraser

using Strokes = std::vector<std::vector<PointF>>;

// Copies the points out, so a snapshot taken before an edit stays unchanged and can be compared
// afterwards. An ink without strokes gives an empty list.
Strokes StrokesOf(IPD_Annot* ink)
{
    Strokes strokes;
    for (int i = 0; i < ink->CountStrokes(); ++i) {
        // Called with no buffer, GetStroke returns the number of points; the second call then
        // fills a vector of exactly that size.
        std::vector<PointF> points(size_t(ink->GetStroke(i, nullptr, 0)));
        ink->GetStroke(i, points.data(), int(points.size()));
        strokes.push_back(points);
    }
    return strokes;
}

bool SameStrokes(const Strokes& a, const Strokes& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (size_t j = 0; j < a[i].size(); ++j)
            if (std::abs(a[i][j].x - b[i][j].x) > 0.01f || std::abs(a[i][j].y - b[i][j].y) > 0.01f)
                return false;
    }
    return true;
}

class EraserUndoTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on an ink of
    // two strokes, a snapshot taken before any erasing and the eraser as current tool.
    void SetUp() override
    {
        tab = std::make_unique<CAnnotTab>(WriteShapesPdf(QStringLiteral("eraser-undo.pdf")));
        ASSERT_TRUE(tab->IsOpen());
        view = tab->View();
        ink = tab->Annot(0, kInk);
        ASSERT_EQ(ink->GetSubtype(), PD_ANNOT_INK);
        original = StrokesOf(ink);
        ASSERT_EQ(original.size(), 2u);
        ASSERT_TRUE(view->ExecuteCommand(cmd::kToolEraser));
        ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), "Eraser");
    }
    void TearDown() override { Host()->SetCurrentTool("Hand", 1); }
    // One stroke of the eraser through the page points, pressed at the first and let go at the last.
    void Erase(const std::vector<PointF>& through)
    {
        // The list must hold at least one point, as its front is read here. The whole path is one
        // press and one release, which is what makes it one undo step.
        Press(view, tab->At(0, through.front().x, through.front().y));
        for (const PointF& p : through)
            Move(view, tab->At(0, p.x, p.y), true);
        Release(view, tab->At(0, through.back().x, through.back().y));
        Settle(view);
    }

    // Owns the document and view that the two pointers below refer to. TearDown runs before the
    // members are destroyed, so the tool is switched while the tab is still open.
    std::unique_ptr<CAnnotTab> tab;
    COrvEdt_PDFView* view = nullptr;
    IPD_Annot* ink = nullptr;
    Strokes original;
};

TEST_F(EraserUndoTest, OneStrokeOfTheEraserIsOneStepThatUndoAndRedoTakeBackAndForth)
{
    IUndoManager* undo = tab->Document()->GetUndoManager();
    // The history must be empty at the start; otherwise CanUndo() being false after one Ctrl+Z
    // could not show that the cut was a single step.
    ASSERT_FALSE(undo->CanUndo());
    // Down through the middle of the lower, straight stroke: it is cut in two.
    Erase({{150, 275}, {150, 262}, {150, 250}, {150, 238}, {150, 225}});
    const Strokes erased = StrokesOf(ink);
    ASSERT_FALSE(SameStrokes(erased, original)) << "the eraser cut the ink";
    EXPECT_TRUE(tab->Document()->IsModified());
    ASSERT_TRUE(undo->CanUndo()) << "the cut can be undone";

    TypeKey(view, Qt::Key_Z, Qt::ControlModifier);
    Settle(view);
    EXPECT_TRUE(SameStrokes(StrokesOf(ink), original)) << "undo gives the strokes back exactly";
    EXPECT_FALSE(undo->CanUndo()) << "the whole stroke of the eraser was one step";
    TypeKey(view, Qt::Key_Y, Qt::ControlModifier);
    Settle(view);
    EXPECT_TRUE(SameStrokes(StrokesOf(ink), erased)) << "redo cuts it again";
}

TEST_F(EraserUndoTest, AnInkErasedWholeComesBackWithUndo)
{
    // Back and forth over the whole ink in one press.
    std::vector<PointF> sweep;
    // Fifteen rows from y 356 down to 244, each with 29 points between x 94 and 206, make 435
    // moves. The steps are whole numbers, exact in float, so both end values are reached. The rows
    // lie 8 apart, and the eraser must reach far enough to leave nothing between them.
    for (float y = 356; y >= 244; y -= 8) {
        const bool right = int(y) % 16 == 0;
        for (float x = 94; x <= 206; x += 4)
            sweep.push_back({right ? x : 300 - x, y});
    }
    Erase(sweep);
    // An ink with nothing left reads as zero strokes, and the same pointer is used again after
    // undo and redo.
    ASSERT_TRUE(StrokesOf(ink).empty()) << "every stroke erased";
    TypeKey(view, Qt::Key_Z, Qt::ControlModifier);
    Settle(view);
    EXPECT_TRUE(SameStrokes(StrokesOf(ink), original));
    TypeKey(view, Qt::Key_Y, Qt::ControlModifier);
    Settle(view);
    EXPECT_TRUE(StrokesOf(ink).empty()) << "redo erases it whole again";
}

// ---------------------------------------------------------------- the selected-text pane

TEST(SelectedTextPaneTest, TheNoteButtonsHighlightCarriesTheAuthor)
{
    // Taken before the author is changed below, so that the test's name does not stay in the
    // highlight defaults.
    KeptDefaults kept({PD_ANNOT_HIGHLIGHT});
    // The author the user's annotations carry (the settings' "Author").
    ToolDefaultsOf(PD_ANNOT_HIGHLIGHT)->author = QStringLiteral("Wang Fang");
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("seltext-note.pdf")));
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();
    Host()->SetCurrentTool("Hand", 1);
    // A drag over the words with "Hand" selects them and shows the selected-text pane.
    Drag(view, tab.At(0, 74, 764), tab.At(0, 170, 764));
    Settle(view);
    // The cast is unchecked and holds only as long as the tool registered as "SelectText" is a
    // CSelectTextTool.
    auto* selectText = static_cast<CSelectTextTool*>(Host()->FindTool("SelectText"));
    // A QPointer turns null by itself if the pane is deleted, so the check below covers a missing
    // pane as well as a hidden one.
    QPointer<CSelTextPane> pane = selectText->Pane();
    ASSERT_TRUE(pane && pane->isVisible());
    // The pane's buttons carry their command number, written as text, as object name; that is how
    // they are found.
    auto* note = pane->findChild<QWidget*>(QString::number(cmd::kSelectionComment));
    ASSERT_NE(note, nullptr);
    const int before = tab.AnnotCount(0);
    ClickButtonNamed(note);
    Settle(view);
    ASSERT_EQ(tab.AnnotCount(0), before + 2) << "a highlight and its popup";
    IPD_Annot* highlight = tab.LastAnnot(0);
    ASSERT_EQ(highlight->GetSubtype(), PD_ANNOT_HIGHLIGHT);
    EXPECT_EQ(QString::fromUtf8(highlight->GetAuthor()), QStringLiteral("Wang Fang"));
    EXPECT_NE(Panes()->FindNote(tab.Page(0), highlight), nullptr) << "its note opens for typing";
    Panes()->ClosePopupNote(tab.Page(0), highlight);
    EXPECT_TRUE(tab.Document()->IsSelected(highlight));
    // Both start at -1, the sign of no selection, so the check below also holds if
    // GetTextSelection writes nothing.
    int from = -1, to = -1;
    tab.Page(0)->GetTextSelection(&from, &to);
    EXPECT_LT(from, 0) << "the text selection made way for the highlight";
    // Undo (of the document: the open note takes Ctrl+Z for its own typing) takes the highlight
    // and its popup away in one step.
    tab.Document()->GetUndoManager()->Undo();
    Settle(view);
    // The count went up by two and one undo brings it back, so the highlight and its popup share a
    // single step.
    EXPECT_EQ(tab.AnnotCount(0), before);
}

// A drag over text with "Hand" leaves "SelectText" as its helper; once the pane's highlight has
// taken the text selection, an annotation clicked after it is what Ctrl+C copies.
TEST(SelectedTextPaneTest, AfterAMarkupFromThePaneCtrlCCopiesTheClickedAnnotation)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("copy-after-text.pdf")));
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();
    Host()->SetCurrentTool("Hand", 1);
    Drag(view, tab.At(0, 74, 764), tab.At(0, 170, 764));
    Settle(view);
    auto* selectText = static_cast<CSelectTextTool*>(Host()->FindTool("SelectText"));
    QPointer<CSelTextPane> pane = selectText->Pane();
    ASSERT_TRUE(pane && pane->isVisible());
    ClickButtonNamed(pane->findChild<QWidget*>(QString::number(cmd::kSelectionHighlight)));
    Settle(view);
    ASSERT_EQ(CountCommentsOfKind(tab, PD_ANNOT_HIGHLIGHT), 1);
    IPD_Annot* square = tab.Annot(0, kSquare);
    Click(view, DeviceBox(tab, square).center());
    ASSERT_TRUE(tab.Document()->IsSelected(square));
    // Counted just before copying and compared as a difference, so the test does not depend on how
    // many squares the fixture has. Had Ctrl+C still gone to the text tool, pasting would not have
    // added a square.
    const int squares = CountCommentsOfKind(tab, PD_ANNOT_SQUARE);
    TypeKey(view, Qt::Key_C, Qt::ControlModifier);
    TypeKey(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(CountCommentsOfKind(tab, PD_ANNOT_SQUARE), squares + 1) << "Ctrl+C and Ctrl+V made a second square";
}

}  // namespace
