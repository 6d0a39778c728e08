// Every annotation tool through the real page view with real pointer and key events: the tool
// makes its annotation, which is then selected, moved, reshaped (where its kind can be),
// recoloured, copied and pasted (Ctrl+C, Ctrl+V), deleted, undone and redone (Ctrl+Z, Ctrl+Y);
// the saved file holds the result, qpdf accepts it, and the file opened again shows the
// annotation drawn. The keys go through the main window's shortcuts as typed keys do. Only the
// recolouring of kinds other than links calls the handler's setter, as their property pane does.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

#include "AnnotTestSupport.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotMenu.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "contracts/CommandIds.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IDocument.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "uikit/ColorSwatchButton.h"

using namespace annot_test;

namespace {

constexpr int kGreen = 0x00FF00;

QString MakeFixture(const QString& name)
{
    const QString path = ScratchPath(name);
    QFile::remove(path);
    const QList<TextLine> lines = {{72, 700, QStringLiteral("Highlight these words here")},
                                   {72, 660, QStringLiteral("Underline these words here")},
                                   {72, 620, QStringLiteral("Squiggly these words here")},
                                   {72, 580, QStringLiteral("Strike these words here")},
                                   {72, 540, QStringLiteral("Caret these words here")}};
    EXPECT_TRUE(WriteTextPdf(path, {lines, {}}));
    return path;
}

int CountAnnotsOfKind(CAnnotTab& tab, int kind)
{
    int count = 0;
    for (int i = 0; i < tab.AnnotCount(0); ++i)
        count += tab.Annot(0, i)->GetSubtype() == kind ? 1 : 0;
    return count;
}

IPD_Annot* FirstAnnotOfKind(CAnnotTab& tab, int kind)
{
    for (int i = 0; i < tab.AnnotCount(0); ++i)
        if (tab.Annot(0, i)->GetSubtype() == kind)
            return tab.Annot(0, i);
    return nullptr;
}

QRect DeviceRectOf(CAnnotTab& tab, IPD_Annot* annot)
{
    return AnnotHelpers::DeviceRectOf(tab.Page(0), annot);
}

// A view point on the annotation: its first point for lines, ink and shapes made of vertices
// (their middles may be empty), else the middle of its box.
QPoint PointOn(CAnnotTab& tab, IPD_Annot* annot)
{
    const int kind = annot->GetSubtype();
    if (kind == PD_ANNOT_LINE || kind == PD_ANNOT_INK || kind == PD_ANNOT_POLYLINE) {
        PointF points[2];
        annot->GetPoints(points, 2);
        const PointF middle{(points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2};
        return tab.At(0, middle.x, middle.y);
    }
    return DeviceRectOf(tab, annot).center();
}

int GreenPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += (c.green() > 150 && c.red() < 110 && c.blue() < 110) ? 1 : 0;
        }
    return count;
}

struct ToolCase {
    const char* tool;
    unsigned command;
    int kind;
    // Makes the annotation with the tool current.
    std::function<void(CAnnotTab&)> make;
    // How it is reshaped: nothing for kinds whose shape the mouse does not change.
    enum Reshape { None, Corner, EndPoint, Vertex } reshape;
    bool selectedAfterMaking;
};

void MarkText(CAnnotTab& tab, float baseline)
{
    Drag(tab.View(), tab.At(0, 76, baseline + 4), tab.At(0, 180, baseline + 4));
}

void DragBox(CAnnotTab& tab)
{
    Drag(tab.View(), tab.At(0, 300, 500), tab.At(0, 400, 430));
}

// The link settings dialog: open a web page, the given colour, rectangle visible.
CModalAnswers::Step WebLinkAnswer(const char* address, ColorRef colour)
{
    return Answer(1, [address, colour](QDialog* dialog) {
        auto* settings = qobject_cast<COrvEdt_LinkSettingDlg*>(dialog);
        ASSERT_NE(settings, nullptr);
        settings->ActionButton(COrvEdt_LinkSettingDlg::kOpenWebPage)->click();
        settings->WebEdit()->setText(QString::fromLatin1(address));
        settings->VisibleCheck()->setChecked(true);
        settings->Swatch()->SetColor(colour);
        settings->accept();
    });
}

const ToolCase kCases[] = {
    {"Highlight", cmd::kToolHighlight, PD_ANNOT_HIGHLIGHT, [](CAnnotTab& t) { MarkText(t, 700); }, ToolCase::None,
     true},
    {"Underline", cmd::kToolUnderline, PD_ANNOT_UNDERLINE, [](CAnnotTab& t) { MarkText(t, 660); }, ToolCase::None,
     true},
    {"Squiggly", cmd::kToolSquiggly, PD_ANNOT_SQUIGGLY, [](CAnnotTab& t) { MarkText(t, 620); }, ToolCase::None, true},
    {"StrikeOut", cmd::kToolStrikeOut, PD_ANNOT_STRIKE_OUT, [](CAnnotTab& t) { MarkText(t, 580); }, ToolCase::None,
     true},
    {"Caret", cmd::kToolCaret, PD_ANNOT_CARET, [](CAnnotTab& t) { MarkText(t, 540); }, ToolCase::None, true},
    {"Rectangle", cmd::kToolRectangle, PD_ANNOT_SQUARE, DragBox, ToolCase::Corner, true},
    {"Ellipse", cmd::kToolEllipse, PD_ANNOT_CIRCLE, DragBox, ToolCase::Corner, true},
    {"Line", cmd::kToolLine, PD_ANNOT_LINE, [](CAnnotTab& t) { Drag(t.View(), t.At(0, 300, 500), t.At(0, 420, 440)); },
     ToolCase::EndPoint, true},
    {"Polygon", cmd::kToolPolygon, PD_ANNOT_POLYGON,
     [](CAnnotTab& t) {
         Click(t.View(), t.At(0, 300, 500));
         Move(t.View(), t.At(0, 380, 500), false);
         Click(t.View(), t.At(0, 400, 500));
         Move(t.View(), t.At(0, 350, 440), false);
         DoubleClick(t.View(), t.At(0, 350, 430));
     },
     ToolCase::Vertex, true},
    {"Polyline", cmd::kToolPolyline, PD_ANNOT_POLYLINE,
     [](CAnnotTab& t) {
         Click(t.View(), t.At(0, 300, 500));
         Move(t.View(), t.At(0, 380, 480), false);
         Click(t.View(), t.At(0, 400, 480));
         Move(t.View(), t.At(0, 360, 440), false);
         DoubleClick(t.View(), t.At(0, 350, 430));
     },
     ToolCase::Vertex, true},
    {"Ink", cmd::kToolInk, PD_ANNOT_INK,
     [](CAnnotTab& t) {
         COrvEdt_PDFView* view = t.View();
         Press(view, t.At(0, 300, 500));
         for (int i = 1; i <= 10; ++i)
             Move(view, t.At(0, 300 + 10.0f * i, 500 - 6.0f * i + (i % 2) * 8.0f), true);
         Release(view, t.At(0, 400, 440));
     },
     ToolCase::Corner, false},
    {"Note", cmd::kToolNote, PD_ANNOT_TEXT, [](CAnnotTab& t) { Click(t.View(), t.At(0, 300, 500)); }, ToolCase::None,
     true},
    {"RectLink", cmd::kToolLink, PD_ANNOT_LINK,
     [](CAnnotTab& t) {
         CModalAnswers answers({WebLinkAnswer("https://example.org/a", 0x000000)});
         DragBox(t);
         EXPECT_EQ(answers.Remaining(), 0);
     },
     ToolCase::None, false},
};

class AnnotToolLifecycleTest : public testing::TestWithParam<ToolCase> {
protected:
    void TearDown() override { AnnotMenu::SetRunner(nullptr); }
};

// Recolours the annotation as its property pane would: the fill colour of markups and notes,
// the border of the rest; a link through the link settings dialog.
void Recolour(CAnnotTab& tab, IPD_Annot* annot)
{
    IAnnotHandler* handler = Host()->GetAnnotHandlerByType(annot->GetSubtype());
    const int kind = annot->GetSubtype();
    if (kind == PD_ANNOT_LINK) {
        AnnotMenu::SetRunner([](const std::vector<AnnotMenu::Item>&) { return cmd::kLinkMenuEdit; });
        CModalAnswers answers({WebLinkAnswer("https://example.org/a", kGreen)});
        RightClick(tab.View(), DeviceRectOf(tab, annot).center());
        AnnotMenu::SetRunner(nullptr);
        return;
    }
    if (kind == PD_ANNOT_TEXT || (kind >= PD_ANNOT_HIGHLIGHT && kind <= PD_ANNOT_CARET))
        handler->SetFillColor(tab.Page(0), annot, kGreen);
    else
        handler->SetBorderColor(tab.Page(0), annot, kGreen);
}

// Selects the annotation with a click; a click on a link also follows it, and its web prompt is
// answered "否".
void ClickToSelect(CAnnotTab& tab, IPD_Annot* annot)
{
    std::unique_ptr<CModalAnswers> answers;
    if (annot->GetSubtype() == PD_ANNOT_LINK)
        answers = std::make_unique<CModalAnswers>(std::vector<CModalAnswers::Step>{Answer(2)});
    Click(tab.View(), PointOn(tab, annot));
    if (answers) {
        EXPECT_EQ(answers->Seen(), QStringList{QStringLiteral("COrvEdt_TrustWebSiteDlg")});
    }
}

}  // namespace

TEST_P(AnnotToolLifecycleTest, MadeSelectedMovedReshapedRecolouredCopiedDeletedUndoneSavedAndDrawn)
{
    const ToolCase& c = GetParam();
    const QString path = MakeFixture(QStringLiteral("life-%1.pdf").arg(QString::fromLatin1(c.tool)));
    auto tab = std::make_unique<CAnnotTab>(path);
    ASSERT_TRUE(tab->IsOpen());
    COrvEdt_PDFView* view = tab->View();
    IDocument* document = tab->Document();
    IUndoManager* undo = document->GetUndoManager();

    // Made.
    ASSERT_TRUE(view->ExecuteCommand(c.command));
    ASSERT_STREQ(Host()->GetCurrentTool()->GetName(), c.tool);
    c.make(*tab);
    Settle(view);
    ASSERT_EQ(CountAnnotsOfKind(*tab, c.kind), 1);
    IPD_Annot* annot = FirstAnnotOfKind(*tab, c.kind);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(undo->CanUndo());
    EXPECT_EQ(document->IsSelected(annot) != 0, c.selectedAfterMaking);
    if (c.kind != PD_ANNOT_LINK) {
        EXPECT_NE(annot->GetPopup(), nullptr);
    }
    view->ExecuteCommand(cmd::kPageBarHand);

    // Selected by a click.
    document->ClearSelection();
    ClickToSelect(*tab, annot);
    ASSERT_TRUE(document->IsSelected(annot)) << "a click selects it";

    // Moved: dragged by the body, or with the arrow keys where the mouse does not move the kind.
    const FloatRect before = annot->GetRect();
    const bool dragMoves = c.kind != PD_ANNOT_LINK && !(c.kind >= PD_ANNOT_HIGHLIGHT && c.kind <= PD_ANNOT_CARET);
    if (dragMoves) {
        const QPoint from = PointOn(*tab, annot);
        Drag(view, from, from + QPoint(40, 30));
        EXPECT_GT(annot->GetRect().left, before.left + 15) << "dragged to the right";
        EXPECT_LT(annot->GetRect().top, before.top - 10) << "dragged down";
    } else {
        for (int i = 0; i < 3; ++i)
            Key(view, Qt::Key_Right);
        EXPECT_NEAR(annot->GetRect().left, before.left + 3, 0.01) << "three steps of a unit";
    }
    EXPECT_TRUE(document->IsSelected(annot));

    // Reshaped.
    if (c.reshape != ToolCase::None) {
        const FloatRect moved = annot->GetRect();
        QPoint grip;
        if (c.reshape == ToolCase::Corner) {
            const QRect box = DeviceRectOf(*tab, annot);
            grip = QPoint(AnnotHelpers::RightEdge(box), AnnotHelpers::BottomEdge(box));
        } else {
            PointF first;
            annot->GetPoints(&first, 1);
            grip = tab->At(0, first.x, first.y);
        }
        Drag(view, grip, grip + QPoint(-40, 40));
        const FloatRect reshaped = annot->GetRect();
        EXPECT_FALSE(std::fabs(reshaped.bottom - moved.bottom) < 5 && std::fabs(reshaped.left - moved.left) < 5 &&
                     std::fabs(reshaped.right - moved.right) < 5)
            << "the shape changed";
        TypeKey(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_NEAR(annot->GetRect().bottom, moved.bottom, 1.0) << "Ctrl+Z restores the old shape";
        TypeKey(view, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_NEAR(annot->GetRect().bottom, reshaped.bottom, 1.0) << "Ctrl+Y the new one";
    }

    // Recoloured.
    Recolour(*tab, annot);
    int colour = 0;
    ASSERT_TRUE(annot->GetColor(&colour));
    EXPECT_EQ(colour, kGreen);

    // Copied and pasted: a second one, selected; deleted; undone and redone.
    document->ClearSelection();
    ClickToSelect(*tab, annot);
    ASSERT_TRUE(document->IsSelected(annot));
    TypeKey(view, Qt::Key_C, Qt::ControlModifier);
    TypeKey(view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(CountAnnotsOfKind(*tab, c.kind), 2) << "Ctrl+C and Ctrl+V made a second one";
    IPD_Annot* pasted = tab->LastAnnot(0);
    EXPECT_TRUE(document->IsSelected(pasted));
    EXPECT_FALSE(document->IsSelected(annot));
    EXPECT_NEAR(pasted->GetRect().left, annot->GetRect().left + 4, 0.5);
    int pastedColour = 0;
    pasted->GetColor(&pastedColour);
    EXPECT_EQ(pastedColour, kGreen);
    TypeKey(view, Qt::Key_Delete);
    EXPECT_EQ(CountAnnotsOfKind(*tab, c.kind), 1);
    TypeKey(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CountAnnotsOfKind(*tab, c.kind), 2) << "Ctrl+Z brings the deleted one back";
    TypeKey(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(CountAnnotsOfKind(*tab, c.kind), 1) << "Ctrl+Y deletes it again";

    // Saved, checked, and drawn when opened again.
    const FloatRect saved = annot->GetRect();
    ASSERT_TRUE(document->Save());
    EXPECT_TRUE(QpdfAccepts(path));
    EXPECT_EQ(AnnotsOfKindInFile(path, 0, c.kind), 1);
    tab.reset();
    CAnnotTab again(path);
    ASSERT_EQ(CountAnnotsOfKind(again, c.kind), 1);
    IPD_Annot* reopened = FirstAnnotOfKind(again, c.kind);
    EXPECT_NEAR(reopened->GetRect().left, saved.left, 0.5);
    Settle(again.View());
    const QImage shown = again.View()->viewport()->grab().toImage();
    EXPECT_GT(GreenPixels(shown, DeviceRectOf(again, reopened).adjusted(-2, -2, 2, 2)), 10) << "drawn in green";
}

INSTANTIATE_TEST_SUITE_P(EveryTool, AnnotToolLifecycleTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.tool); });
