// The action pane and the property panes through the page view and the main window's tool pane
// with real pointer and key events: Copy puts a highlight's marked text on the clipboard; the
// pane of each kind, opened from the action pane of a selected annotation, changes the
// annotation (undone by undo); opened from a tool's button, it changes the kind's defaults that
// the next annotation takes. The property panes are translucent: their corners show what lies
// beneath.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include "AnnotTestSupport.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotModule.h"
#include "annotations/AnnotSettings.h"
#include "annotations/panes/AnnotActionPane.h"
#include "annotations/panes/AnnotPanes.h"
#include "annotations/panes/AnnotPropertyPane.h"
#include "contracts/CommandIds.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/DropDownBox.h"
#include "uikit/GradientButton.h"
#include "uikit/IconTextButton.h"
#include "uikit/OrvEdt_Slider.h"
#include "uikit/UiButton.h"
#include "uikit/UiTabElement.h"

using namespace annot_test;

namespace {

const QString kMarkedLine = QStringLiteral("Highlight these words here");

QString MakeTextFixture(const QString& name)
{
    const QString path = ScratchPath(name);
    QFile::remove(path);
    EXPECT_TRUE(WriteTextPdf(path, {{{72, 700, kMarkedLine}, {72, 660, QStringLiteral("Second line of text")}}}));
    return path;
}

IPD_Annot* FirstOfKind(CAnnotTab& tab, int kind)
{
    for (int i = 0; i < tab.AnnotCount(0); ++i)
        if (tab.Annot(0, i)->GetSubtype() == kind)
            return tab.Annot(0, i);
    return nullptr;
}

QRect DeviceRect(CAnnotTab& tab, IPD_Annot* annot)
{
    return AnnotHelpers::DeviceRectOf(tab.Page(0), annot);
}

// A highlight over the first words of the first line, made with the highlight tool.
IPD_Annot* MakeHighlight(CAnnotTab& tab)
{
    tab.View()->ExecuteCommand(cmd::kToolHighlight);
    Drag(tab.View(), tab.At(0, 76, 704), tab.At(0, 170, 704));
    Settle(tab.View());
    tab.View()->ExecuteCommand(cmd::kPageBarHand);
    return FirstOfKind(tab, PD_ANNOT_HIGHLIGHT);
}

// The action pane a click on the annotation shows.
CAnnotActionPane* ClickForActionPane(CAnnotTab& tab, IPD_Annot* annot, QPoint at = {})
{
    tab.Document()->ClearSelection();
    Click(tab.View(), at.isNull() ? DeviceRect(tab, annot).center() : at);
    Settle(tab.View());
    CAnnotActionPane* pane = Panes()->ActionPane(Host()->GetAnnotHandlerByType(annot->GetSubtype()));
    return (pane && pane->isVisible()) ? pane : nullptr;
}

void ClickButton(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QApplication::processEvents();
}

// Drags the slider's thumb by dx pixels with the mouse.
void DragSlider(COrvEdt_Slider* slider, int dx)
{
    const EdgeRect thumb = slider->ThumbRect();
    const QPoint centre((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    DragOn(slider, centre, centre + QPoint(dx, 0));
    QApplication::processEvents();
}

// A translucent window: the shadow's outer corner lets most of what lies beneath through, the
// card is opaque.
void ExpectTranslucentCard(QWidget* pane)
{
    const QImage image = pane->grab().toImage();
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 128) << "the corner shows what lies beneath";
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255) << "the card is opaque";
}

int ColourOf(IPD_Annot* annot)
{
    int colour = -1;
    annot->GetColor(&colour);
    return colour;
}

int InteriorOf(IPD_Annot* annot)
{
    int colour = -1;
    annot->GetInteriorColor(&colour);
    return colour;
}

TEST(AnnotPanesTest, CopyPutsTheMarkedTextOfAHighlightOnTheClipboard)
{
    CAnnotTab tab(MakeTextFixture(QStringLiteral("panes-copy.pdf")));
    ASSERT_TRUE(tab.IsOpen());
    IPD_Annot* highlight = MakeHighlight(tab);
    ASSERT_NE(highlight, nullptr);
    CAnnotActionPane* pane = ClickForActionPane(tab, highlight);
    ASSERT_NE(pane, nullptr) << "a click on the highlight shows its action pane";
    EXPECT_EQ(pane->parentWidget(), tab.View()->viewport());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ClickButton(pane->ButtonAt(CAnnotActionPane::kCopy));
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Highlight these"))) << copied.toStdString();
    EXPECT_TRUE(kMarkedLine.startsWith(copied)) << "only the marked words: " << copied.toStdString();
    EXPECT_LT(copied.size(), kMarkedLine.size()) << "the unmarked end stays out";
    EXPECT_FALSE(pane->isVisible()) << "the pane goes once used";
}

TEST(AnnotPanesTest, NoteAndDeleteOfTheActionPane)
{
    CAnnotTab tab(MakeTextFixture(QStringLiteral("panes-note-delete.pdf")));
    IPD_Annot* highlight = MakeHighlight(tab);
    ASSERT_NE(highlight, nullptr);
    CAnnotActionPane* pane = ClickForActionPane(tab, highlight);
    ASSERT_NE(pane, nullptr);
    ClickButton(pane->ButtonAt(CAnnotActionPane::kNote));
    EXPECT_NE(Panes()->FindNote(tab.Page(0), highlight), nullptr) << "Note opens the highlight's note";
    Panes()->ClosePopupNote(tab.Page(0), highlight);
    pane = ClickForActionPane(tab, highlight);
    ASSERT_NE(pane, nullptr);
    ClickButton(pane->ButtonAt(CAnnotActionPane::kDelete));
    EXPECT_EQ(FirstOfKind(tab, PD_ANNOT_HIGHLIGHT), nullptr) << "Delete takes it away";
    tab.Document()->GetUndoManager()->Undo();
    EXPECT_NE(FirstOfKind(tab, PD_ANNOT_HIGHLIGHT), nullptr) << "and undo brings it back";
}

// The property pane of each kind, from the Properties button of a selected annotation's action
// pane: a preset colour (and the shape's fill, and the width by the slider's keys) changes the
// annotation; undo restores it.
struct AnnotPaneCase {
    const char* name;
    ShapesFixture fixture;
    int paneKind;  // 1 colour, 2 line, 3 shape
};

class AnnotModePaneTest : public testing::TestWithParam<AnnotPaneCase> {};

TEST_P(AnnotModePaneTest, ChangesTheAnnotationAndUndoRestoresIt)
{
    const AnnotPaneCase& c = GetParam();
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("panes-%1.pdf").arg(QLatin1String(c.name))));
    ASSERT_TRUE(tab.IsOpen());
    IPD_Annot* annot = tab.Annot(0, c.fixture);
    ASSERT_NE(annot, nullptr);
    ASSERT_EQ(CAnnotActionPane::PaneKindOf(annot->GetSubtype()), c.paneKind);
    // Lines and ink are picked on their stroke.
    QPoint at;
    if (c.paneKind == 2) {
        PointF points[2];
        annot->GetPoints(points, 2);
        at = tab.At(0, points[0].x, points[0].y);
    }
    CAnnotActionPane* action = ClickForActionPane(tab, annot, at);
    ASSERT_NE(action, nullptr);
    ClickButton(action->ButtonAt(CAnnotActionPane::kProperties));
    CAnnotPropertyPane* pane = action->PropertyPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible()) << "Properties opens the pane";
    EXPECT_FALSE(action->isVisible());
    EXPECT_EQ(pane->GetMode(), CAnnotPropertyPane::Mode::Annot);
    IUndoManager* undo = tab.Document()->GetUndoManager();

    const bool fillIsColour = annot->GetSubtype() == PD_ANNOT_TEXT;
    const int colourBefore = fillIsColour ? ColourOf(annot) : ColourOf(annot);
    ClickButton(pane->Preset(CAnnotPropertyPane::kColourRow, 3));
    EXPECT_EQ(ColourOf(annot), int(CAnnotPropertyPane::kColourPresets[3])) << "the preset colours it";
    EXPECT_TRUE(tab.Document()->IsModified());
    undo->Undo();
    EXPECT_EQ(ColourOf(annot), colourBefore) << "undo restores the colour";
    undo->Redo();
    EXPECT_EQ(ColourOf(annot), int(CAnnotPropertyPane::kColourPresets[3]));

    if (c.paneKind == 3) {
        const int fillBefore = InteriorOf(annot);
        ClickButton(pane->Preset(CAnnotPropertyPane::kFillRow, 3));
        EXPECT_EQ(InteriorOf(annot), int(CAnnotPropertyPane::kFillPresets[3])) << "the fill preset fills it";
        undo->Undo();
        EXPECT_EQ(InteriorOf(annot), fillBefore);
    }
    if (c.paneKind >= 2) {
        const int widthBefore = annot->GetBorderWidth();
        DragSlider(pane->WidthSlider(), 25);
        EXPECT_GT(annot->GetBorderWidth(), widthBefore) << "the width slider widens it";
        EXPECT_EQ(pane->Width(), annot->GetBorderWidth());
        undo->Undo();
        EXPECT_EQ(annot->GetBorderWidth(), widthBefore) << "undo restores the width, the whole drag at once";
        const float opacityBefore = annot->GetOpacity();
        DragSlider(pane->OpacitySlider(), -40);
        EXPECT_LT(annot->GetOpacity(), opacityBefore - 0.05f) << "the opacity slider makes it fainter";
        undo->Undo();
        EXPECT_FLOAT_EQ(annot->GetOpacity(), opacityBefore) << "undo restores the opacity";
    }
    ExpectTranslucentCard(pane);

    // Esc hides the pane.
    QTest::keyClick(pane, Qt::Key_Escape);
    EXPECT_FALSE(pane->isVisible());
}

const AnnotPaneCase kAnnotPaneCases[] = {
    {"Note", kNote, 1}, {"Line", kLine, 2}, {"Ink", kInk, 2}, {"Square", kSquare, 3}, {"Polygon", kPolygon3, 3},
};

INSTANTIATE_TEST_SUITE_P(EachPane, AnnotModePaneTest, testing::ValuesIn(kAnnotPaneCases),
                         [](const testing::TestParamInfo<AnnotPaneCase>& info) {
                             return std::string(info.param.name);
                         });

// A tool's pane, opened from its button on the main window's tool pane: it edits the kind's
// defaults, which the next annotation of the tool takes.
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

CAnnotSetting* DefaultsOf(int kind)
{
    for (int i = 0; i < Host()->GetModuleCount(); ++i)
        if (auto* module = dynamic_cast<CAnnotModule*>(Host()->GetModule(i)))
            return module->Settings()->GetAt(kind);
    return nullptr;
}

TEST(AnnotPanesTest, AToolButtonOpensThePaneOfTheKindsDefaults)
{
    CAnnotTab tab(MakeTextFixture(QStringLiteral("panes-tool.pdf")));
    ASSERT_TRUE(tab.IsOpen());
    // The defaults are the program's: the next test starts from these again.
    struct Saved {
        int kind;
        CAnnotSetting setting;
        int kindColour;
    };
    std::vector<Saved> saved;
    for (int kind : {PD_ANNOT_HIGHLIGHT, PD_ANNOT_SQUARE, PD_ANNOT_LINE})
        saved.push_back({kind, *DefaultsOf(kind), Host()->GetKindColor(kind)});
    ClickTab(tab, cmd::kTabComment);

    // The highlight tool's colour pane: the chosen preset is the next highlight's colour.
    ClickToolPaneElement(tab, cmd::kToolHighlight);
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), "Highlight");
    CAnnotPropertyPane* pane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible()) << "the tool's button shows its pane";
    EXPECT_TRUE(pane->isWindow());
    EXPECT_EQ(pane->GetMode(), CAnnotPropertyPane::Mode::Tool);
    ClickButton(pane->Preset(CAnnotPropertyPane::kColourRow, 2));
    const int chosen = int(CAnnotPropertyPane::kColourPresets[2]);
    EXPECT_EQ(DefaultsOf(PD_ANNOT_HIGHLIGHT)->fillColor, chosen);
    EXPECT_EQ(Host()->GetKindColor(PD_ANNOT_HIGHLIGHT), chosen);
    QTest::keyClick(pane, Qt::Key_Escape);
    EXPECT_FALSE(pane->isVisible()) << "Esc hides it";
    Drag(tab.View(), tab.At(0, 76, 664), tab.At(0, 150, 664));
    Settle(tab.View());
    IPD_Annot* made = FirstOfKind(tab, PD_ANNOT_HIGHLIGHT);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ColourOf(made), chosen) << "the new highlight takes the chosen colour";
    ClickToolPaneElement(tab, cmd::kToolHighlight);  // puts the tool away
    EXPECT_STREQ(Host()->GetCurrentTool()->GetName(), "Hand");

    // The rectangle tool's shape pane: border colour and width for the next rectangle.
    ClickToolPaneElement(tab, cmd::kToolRectangle);
    pane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    ClickButton(pane->Preset(CAnnotPropertyPane::kColourRow, 4));
    const int widthBefore = DefaultsOf(PD_ANNOT_SQUARE)->borderWidth;
    DragSlider(pane->WidthSlider(), 25);
    const int width = DefaultsOf(PD_ANNOT_SQUARE)->borderWidth;
    EXPECT_GT(width, widthBefore);
    ExpectTranslucentCard(pane);
    QTest::keyClick(pane, Qt::Key_Escape);
    Drag(tab.View(), tab.At(0, 300, 500), tab.At(0, 400, 420));
    Settle(tab.View());
    IPD_Annot* square = FirstOfKind(tab, PD_ANNOT_SQUARE);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(ColourOf(square), int(CAnnotPropertyPane::kColourPresets[4]));
    EXPECT_EQ(square->GetBorderWidth(), width);
    Host()->SetCurrentTool("Hand", 1);

    // The line tool's line pane: opacity and width for the next line.
    ClickTab(tab, cmd::kTabComment);
    ClickToolPaneElement(tab, cmd::kToolLine);
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), "Line");
    pane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    const float opacityBefore = DefaultsOf(PD_ANNOT_LINE)->opacity;
    DragSlider(pane->OpacitySlider(), -40);
    const float opacity = DefaultsOf(PD_ANNOT_LINE)->opacity;
    EXPECT_LT(opacity, opacityBefore - 0.05f) << "the opacity slider lowers the default";
    EXPECT_EQ(pane->Opacity(), CAnnotPropertyPane::PercentOf(opacity));
    const int lineWidthBefore = DefaultsOf(PD_ANNOT_LINE)->borderWidth;
    DragSlider(pane->WidthSlider(), 25);
    const int lineWidth = DefaultsOf(PD_ANNOT_LINE)->borderWidth;
    EXPECT_GT(lineWidth, lineWidthBefore);
    QTest::keyClick(pane, Qt::Key_Escape);
    Drag(tab.View(), tab.At(0, 300, 300), tab.At(0, 420, 240));
    Settle(tab.View());
    IPD_Annot* line = FirstOfKind(tab, PD_ANNOT_LINE);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetBorderWidth(), lineWidth);
    EXPECT_NEAR(line->GetOpacity(), opacity, 0.011f);
    Host()->SetCurrentTool("Hand", 1);

    for (const Saved& s : saved) {
        *DefaultsOf(s.kind) = s.setting;
        s.setting.Save(s.kind);
        Host()->SetKindColor(s.kind, s.kindColour);
    }
}

// The hide rules: a press elsewhere (which still reaches the page), the pointer leaving a
// property pane it had entered, the pointer on another tool's button (not on the pane's own).
void MoveOver(QWidget* widget, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(AnnotPanesTest, APressElsewhereHidesTheActionPaneAndReachesThePage)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("panes-hide-press.pdf")));
    IPD_Annot* square = tab.Annot(0, kSquare);
    CAnnotActionPane* action = ClickForActionPane(tab, square);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(tab.Document()->IsSelected(square));
    Click(tab.View(), tab.At(0, 560, 100));  // an empty part of the page
    EXPECT_FALSE(action->isVisible());
    EXPECT_FALSE(tab.Document()->IsSelected(square)) << "the press deselected on the page as well";
}

TEST(AnnotPanesTest, TheFirstDragOnThePageWithAToolsPaneOpenMakesItsMarkup)
{
    CAnnotTab tab(MakeTextFixture(QStringLiteral("panes-first-drag.pdf")));
    ASSERT_TRUE(tab.IsOpen());
    ClickTab(tab, cmd::kTabComment);
    ClickToolPaneElement(tab, cmd::kToolHighlight);
    CAnnotPropertyPane* pane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_TRUE(pane && pane->isVisible());
    // Through the window system, as the user's pointer comes: a pane that grabbed the pointer
    // would take this press for itself and the page would never see it.
    QWidget* top = tab.View()->window();
    QWindow* window = top->windowHandle();
    ASSERT_NE(window, nullptr);
    QWidget* viewport = tab.View()->viewport();
    const QPoint from = viewport->mapTo(top, tab.At(0, 76, 664));
    const QPoint to = viewport->mapTo(top, tab.At(0, 150, 664));
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, (from + to) / 2);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    Settle(tab.View());
    EXPECT_FALSE(pane->isVisible()) << "the press on the page hid the pane";
    EXPECT_NE(FirstOfKind(tab, PD_ANNOT_HIGHLIGHT), nullptr) << "and went on to make the highlight";
    Host()->SetCurrentTool("Hand", 1);
}

TEST(AnnotPanesTest, APropertyPaneHidesWhenThePointerLeavesItAfterEntering)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("panes-hide-leave.pdf")));
    CAnnotActionPane* action = ClickForActionPane(tab, tab.Annot(0, kSquare));
    ASSERT_NE(action, nullptr);
    ClickButton(action->ButtonAt(CAnnotActionPane::kProperties));
    CAnnotPropertyPane* pane = action->PropertyPane();
    ASSERT_TRUE(pane && pane->isVisible());
    const QPoint outside = pane->geometry().bottomRight() + QPoint(40, 40);
    MoveOver(tab.View()->viewport(), outside);
    EXPECT_TRUE(pane->isVisible()) << "the pointer was never inside";
    MoveOver(pane, pane->rect().center());
    MoveOver(tab.View()->viewport(), outside);
    EXPECT_FALSE(pane->isVisible()) << "it left after entering";
}

TEST(AnnotPanesTest, AToolsPaneHidesOverAnotherToolButtonButNotOverItsOwn)
{
    CAnnotTab tab(MakeTextFixture(QStringLiteral("panes-hide-tool.pdf")));
    ClickTab(tab, cmd::kTabComment);
    ClickToolPaneElement(tab, cmd::kToolHighlight);
    CAnnotPropertyPane* pane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_TRUE(pane && pane->isVisible());
    COrvEdt_ToolPane* toolPane = tab.MainWindow()->GetToolPane();
    MoveOver(toolPane, toolPane->FindElement(cmd::kToolHighlight)->GetRect().center());
    EXPECT_TRUE(pane->isVisible()) << "its own button keeps it";
    MoveOver(toolPane, toolPane->FindElement(cmd::kToolUnderline)->GetRect().center());
    EXPECT_FALSE(pane->isVisible()) << "another tool's button hides it";
    Host()->SetCurrentTool("Hand", 1);
}

// The lists beside the sliders: an annotation's opacity between the steps is shown as it is
// and leaves the list's selection alone; a stored default on a step selects that step.
TEST(AnnotPanesTest, TheOpacityListShowsTheValueBetweenItsSteps)
{
    CAnnotTab tab(WriteShapesPdf(QStringLiteral("panes-lists.pdf")));
    IPD_Annot* square = tab.Annot(0, kSquare);
    square->SetOpacity(0.55f);
    CAnnotActionPane* action = ClickForActionPane(tab, square);
    ASSERT_NE(action, nullptr);
    ClickButton(action->ButtonAt(CAnnotActionPane::kProperties));
    CAnnotPropertyPane* pane = action->PropertyPane();
    ASSERT_TRUE(pane && pane->isVisible());
    EXPECT_EQ(pane->OpacityList()->GetText(), QStringLiteral("55%"));
    EXPECT_EQ(pane->OpacitySlider()->GetPos(), 55);
    EXPECT_EQ(pane->OpacityList()->GetCurSel(), -1) << "no step is selected for 55%";
    QTest::keyClick(pane, Qt::Key_Escape);

    CAnnotSetting* defaults = DefaultsOf(PD_ANNOT_SQUARE);
    const CAnnotSetting saved = *defaults;
    defaults->opacity = 0.3f;
    ClickTab(tab, cmd::kTabComment);
    ClickToolPaneElement(tab, cmd::kToolRectangle);
    CAnnotPropertyPane* toolPane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_TRUE(toolPane && toolPane->isVisible());
    EXPECT_EQ(toolPane->OpacityList()->GetCurSel(), 2) << "30% is the third step";
    EXPECT_EQ(toolPane->OpacityList()->GetText(), QStringLiteral("30%"));
    Host()->SetCurrentTool("Hand", 1);
    *defaults = saved;
}

}  // namespace
