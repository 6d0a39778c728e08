// What a user meets in the commenting tools: new shapes that leave the text readable, the
// annotation's own menu on a right click whichever tool is current, the action pane going with
// its annotation, and the eraser's cuts taken back by undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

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

QRect DeviceRect(CAnnotTab& tab, IPD_Annot* annot, int page = 0)
{
    return AnnotHelpers::DeviceRectOf(tab.Page(page), annot);
}

CAnnotSetting* DefaultsOf(int kind)
{
    for (int i = 0; i < Host()->GetModuleCount(); ++i)
        if (auto* module = dynamic_cast<CAnnotModule*>(Host()->GetModule(i)))
            return module->Settings()->GetAt(kind);
    return nullptr;
}

// The defaults of the kinds a test changes, put back as they were when it ends.
class KeptDefaults {
public:
    explicit KeptDefaults(std::initializer_list<int> kinds)
    {
        for (int kind : kinds)
            m_kept.push_back({kind, *DefaultsOf(kind), Host()->GetKindColor(kind)});
    }
    ~KeptDefaults()
    {
        for (const Kept& k : m_kept) {
            *DefaultsOf(k.kind) = k.setting;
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

void ClickToolPaneElement(CAnnotTab& tab, unsigned command)
{
    COrvEdt_ToolPane* toolPane = tab.MainWindow()->GetToolPane();
    toolPane->OnIdleUpdateCmdUI();
    CUiButton* element = toolPane->FindElement(command);
    ASSERT_NE(element, nullptr);
    QTest::mouseClick(toolPane, Qt::LeftButton, Qt::NoModifier, element->GetRect().center());
    QApplication::processEvents();
}

void ClickTab(CAnnotTab& tab, unsigned command)
{
    COrvEdt_ToolPane* toolPane = tab.MainWindow()->GetToolPane();
    QTest::mouseClick(toolPane, Qt::LeftButton, Qt::NoModifier, toolPane->FindTab(command)->GetRect().center());
    QApplication::processEvents();
}

void ClickButton(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QApplication::processEvents();
}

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
    const char* tool;
    unsigned command;
    int kind;
};

class NewShapeFillTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(NewShapeFillTest, ANewShapeHasNoFillUnlessTheUserChoseOne)
{
    const ShapeCase& c = GetParam();
    KeptDefaults kept({c.kind});
    // The fill a new user has (earlier tests may have chosen one).
    DefaultsOf(c.kind)->fillColor = CAnnotSetting::DefaultKindFill(c.kind);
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
    EXPECT_FALSE(HasFill(made, &colour)) << "a new shape is an outline; it had the fill 0x" << std::hex << colour;

    // A fill chosen in the tool's pane is the next shape's fill.
    Host()->SetCurrentTool("Hand", 1);
    ClickTab(tab, cmd::kTabComment);
    ClickToolPaneElement(tab, c.command);
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), c.tool);
    CAnnotPropertyPane* pane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    ClickButton(pane->Preset(CAnnotPropertyPane::kFillRow, 3));
    QTest::keyClick(pane, Qt::Key_Escape);
    Drag(view, tab.At(0, 450, 450), tab.At(0, 560, 380));
    Settle(view);
    IPD_Annot* filled = tab.LastAnnot(0);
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
    PopupMenuWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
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
    void TearDown() override
    {
        AnnotMenu::SetRunner(nullptr);
        Host()->SetCurrentTool("Hand", 1);
    }
};

TEST_P(RightClickTest, ARightClickOnAnAnnotationGivesItsOwnMenu)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("right-%1.pdf").arg(QString::fromLatin1(GetParam().tool))));
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();
    Host()->SetCurrentTool(GetParam().tool, 1);
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), GetParam().tool);
    std::vector<unsigned> offered;
    AnnotMenu::SetRunner([&](const std::vector<AnnotMenu::Item>& items) {
        for (const AnnotMenu::Item& item : items)
            offered.push_back(item.command);
        return 0u;
    });
    PopupMenuWatch pageMenus;
    IPD_Annot* square = tab.Annot(0, kSquare);
    RightClick(view, DeviceRect(tab, square).center());
    Settle(view);
    EXPECT_EQ(pageMenus.shown, 0) << "no page menu over an annotation";
    EXPECT_NE(std::find(offered.begin(), offered.end(), cmd::kAnnotMenuDelete), offered.end())
        << "the annotation's menu offers Delete";
    EXPECT_NE(std::find(offered.begin(), offered.end(), cmd::kAnnotMenuProperties), offered.end())
        << "and its properties";
    EXPECT_EQ(tab.AnnotCount(0), 6) << "a right click makes nothing";
}

const RightClickCase kRightClickCases[] = {
    {"Hand"}, {"Rectangle"}, {"Ellipse"}, {"Line"},      {"Ink"},    {"Eraser"},
    {"Note"}, {"Highlight"},  {"Polygon"},   {"Polyline"}, {"RectLink"}, {"Caret"},
};

INSTANTIATE_TEST_SUITE_P(EachTool, RightClickTest, testing::ValuesIn(kRightClickCases),
                         [](const testing::TestParamInfo<RightClickCase>& info) {
                             return std::string(info.param.tool);
                         });

// ---------------------------------------------------------------- the action pane

// The action pane a click on the annotation shows under "Hand".
CAnnotActionPane* ClickForActionPane(CAnnotTab& tab, IPD_Annot* annot)
{
    tab.Document()->ClearSelection();
    Click(tab.View(), DeviceRect(tab, annot).center());
    Settle(tab.View());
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

TEST_P(ActionPaneGoneTest, TheActionPaneGoesWhenItsAnnotationIsDeleted)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("pane-gone-%1.pdf").arg(QString::fromLatin1(GetParam().name))));
    ASSERT_TRUE(tab.IsOpen());
    Host()->SetCurrentTool("Hand", 1);
    IPD_Annot* square = tab.Annot(0, kSquare);
    const int handle = square->GetHandle();
    CAnnotActionPane* pane = ClickForActionPane(tab, square);
    ASSERT_NE(pane, nullptr) << "a click on the square shows its action pane";
    GetParam().remove(tab, square);
    Settle(tab.View());
    for (int i = 0; i < tab.AnnotCount(0); ++i)
        ASSERT_NE(tab.Annot(0, i)->GetHandle(), handle) << "the square is gone";
    EXPECT_FALSE(pane->isVisible()) << "its pane went with it";
}

const PaneGoneCase kPaneGoneCases[] = {
    {"DeleteKey", [](CAnnotTab& tab, IPD_Annot*) { TypeKey(tab.View(), Qt::Key_Delete); }},
    {"MenuDelete",
     [](CAnnotTab& tab, IPD_Annot* annot) {
         AnnotMenu::SetRunner([](const std::vector<AnnotMenu::Item>&) { return cmd::kAnnotMenuDelete; });
         RightClick(tab.View(), DeviceRect(tab, annot).center());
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
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), "Hand");
    CAnnotActionPane* pane = ClickForActionPane(tab, made);
    ASSERT_NE(pane, nullptr);
    TypeKey(view, Qt::Key_Z, Qt::ControlModifier);
    Settle(view);
    EXPECT_NE(tab.LastAnnot(0), made) << "undo took the rectangle away";
    EXPECT_FALSE(pane->isVisible()) << "and its pane";

    TypeKey(view, Qt::Key_Y, Qt::ControlModifier);
    Settle(view);
    ASSERT_EQ(tab.LastAnnot(0), made) << "redo brought it back";
    pane = ClickForActionPane(tab, made);
    ASSERT_NE(pane, nullptr);
    ClickButton(pane->ButtonAt(CAnnotActionPane::kProperties));
    CAnnotPropertyPane* properties = pane->PropertyPane();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isVisible());
    TypeKey(view, Qt::Key_Z, Qt::ControlModifier);
    Settle(view);
    EXPECT_NE(tab.LastAnnot(0), made);
    EXPECT_FALSE(properties->isVisible()) << "the property pane went with it";
}

}  // namespace
