// The container view's commands as the main window reaches them: the tool toggles with their
// permission check, Ctrl+C on a text selection, the save to the cloud, and the annotation tools
// chosen from the page view's right-click menu.
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include "common/MainFrameTestSupport.h"
#include "common/OnScreen.h"
#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/ProgressPopup.h"
#include "uikit/UiButton.h"

using namespace mainframe_test;

namespace {

// A creation tool that only answers to its name.
class FakeTool : public ITool {
public:
    explicit FakeTool(const char* name) : m_name(name) {}
    void SetHost(IHost*) override {}
    const char* GetName() override { return m_name; }
    int Activate(int) override { return 1; }
    void Deactivate(ITool*) override {}
    int OnLButtonDown(IPage*, unsigned, QPoint*) override { return 0; }
    int OnLButtonUp(IPage*, unsigned, QPoint*) override { return 0; }
    int OnLButtonDblClk(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseMove(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonDown(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonUp(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseWheel(IPage*, unsigned, short, QPoint*) override { return 0; }
    int DrawOverlay(IPage*, QPainter*) override { return 0; }

private:
    const char* m_name;
};

class ViewCommandsTest : public CRunningProgram {
protected:
    QString MakePdf(const QString& name, const QString& text)
    {
        const QString path = ScratchPath(name);
        EXPECT_TRUE(WriteTextPdf(path, {{text}}));
        return path;
    }
};

TEST_F(ViewCommandsTest, AToolButtonTogglesItsToolOnceItsModuleRegisteredIt)
{
    static FakeTool highlight("Highlight");
    App()->AddTool(&highlight);
    OpenWithKeys(MakePdf(QStringLiteral("tools.pdf"), QStringLiteral("Marked")));
    ClickTab(cmd::kTabComment);
    ClickToolPane(cmd::kToolHighlight);
    EXPECT_STREQ(App()->GetCurrentTool()->GetName(), "Highlight");
    Frame()->GetToolPane()->OnIdleUpdateCmdUI();
    EXPECT_TRUE(Frame()->GetToolPane()->FindElement(cmd::kToolHighlight)->IsChecked());
    ClickToolPane(cmd::kToolHighlight);
    EXPECT_STREQ(App()->GetCurrentTool()->GetName(), "Hand");
    // A tool its module registered is enabled; one nobody registered stays disabled.
    Frame()->GetToolPane()->OnIdleUpdateCmdUI();
    EXPECT_FALSE(Frame()->GetToolPane()->FindElement(cmd::kToolInk)->IsDisabled());
    // The signature module registered its tool: the Protect tab's sign button is live.
    ClickTab(cmd::kTabProtect);
    Frame()->GetToolPane()->OnIdleUpdateCmdUI();
    EXPECT_FALSE(Frame()->GetToolPane()->FindElement(cmd::kToolPlaceSign)->IsDisabled());
}

TEST_F(ViewCommandsTest, AnAnnotationToolOnAProtectedDocumentAsksForThePasswordAndSaysNo)
{
    static FakeTool underline("Underline");
    App()->AddTool(&underline);
    const QString plain = MakePdf(QStringLiteral("plain.pdf"), QStringLiteral("Closed"));
    const QString locked = ScratchPath(QStringLiteral("no-annotations.pdf"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("qpdf"),
                                {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"), QStringLiteral("256"),
                                 QStringLiteral("--annotate=n"), QStringLiteral("--"), plain, locked}),
              0);
    OpenWithKeys(locked);
    ASSERT_EQ(TabCount(), 1);
    QString said;
    AnswerNextModal([this, &said](QWidget* prompt) {
        // The permission password is asked for: cancelled.
        AnswerNextModal([&said](QWidget* message) {
            said = static_cast<QMessageBox*>(message)->text();
            message->close();
        });
        static_cast<QDialog*>(prompt)->reject();
    });
    ClickTab(cmd::kTabComment);
    ClickToolPane(cmd::kToolUnderline);
    ProcessEvents(50);
    EXPECT_EQ(said, LoadLangString("OrvendPDF", 34135));
    EXPECT_STREQ(App()->GetCurrentTool()->GetName(), "Hand");
}

class TextSelectionTest : public ViewCommandsTest {
protected:
    // Selects "Hello world" by a drag with the text-selection tool of the page bar.
    void SelectLine()
    {
        OpenWithKeys(MakePdf(QStringLiteral("copy.pdf"), QStringLiteral("Hello world")));
        COrvEdt_PDFView* view = ActivePageView();
        ProcessEvents(50);
        IPage* page = view->GetPage(0);
        // A drag over the line with the text-selection tool of the page bar.
        Click(view->GetPageBar(), view->GetPageBar()->ElementRect(cmd::kToolSelectText).center());
        ASSERT_STREQ(App()->GetCurrentTool()->GetName(), "SelectText");
        QPoint from, to;
        page->PageToDevicePoint(PointF{73, 704}, &from);
        page->PageToDevicePoint(PointF{130, 704}, &to);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view->viewport(), from + QPoint(1, 0));
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        view->setFocus();
    }
};

TEST_F(TextSelectionTest, CtrlCCopiesTheTextSelection)
{
    QApplication::clipboard()->clear();
    SelectLine();
    Keys(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello world"));
}

// A drag from the first page's line to the second's selects a part of each page; Ctrl+C copies
// both parts, in page order.
TEST_F(TextSelectionTest, CopyingASelectionOverTwoPagesCopiesEveryPagesPart)
{
    QApplication::clipboard()->clear();
    const QString path = ScratchPath(QStringLiteral("two.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("First page")}, {QStringLiteral("Second page")}}, 200));
    OpenWithKeys(path);
    COrvEdt_PDFView* view = ActivePageView();
    ProcessEvents(50);
    Click(view->GetPageBar(), view->GetPageBar()->ElementRect(cmd::kToolSelectText).center());
    ASSERT_STREQ(App()->GetCurrentTool()->GetName(), "SelectText");
    // From the first letter of page 1's line to the last letter of page 2's (both pages in view).
    QPoint from, to;
    view->GetPage(0)->PageToDevicePoint(PointF{73, 112}, &from);
    view->GetPage(1)->PageToDevicePoint(PointF{141, 112}, &to);
    ASSERT_TRUE(view->viewport()->rect().contains(to));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view->viewport(), from + QPoint(1, 0));
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    view->setFocus();
    Keys(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("First page\nSecond page"));
}

// The offscreen platform has no primary selection: the test runs on an X display of its own.
TEST_F(TextSelectionTest, ASelectionBecomesThePrimarySelection)
{
    if (orvend::test::HandedToAScreen())
        return;
    ASSERT_TRUE(QApplication::clipboard()->supportsSelection());
    SelectLine();
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("Hello world"));
}

TEST_F(ViewCommandsTest, AFailedUploadToTheCloudIsToldNotPassedOverAsDone)
{
    OpenWithKeys(MakePdf(QStringLiteral("cloud.pdf"), QStringLiteral("Up")));
    CMainFrameServices services = Frame()->Services();
    QString uploaded;
    services.uploadToCloud = [&uploaded](const QString&, const QString& name, CProgressPopup*) {
        uploaded = name;
        return false;
    };
    Frame()->SetServices(services);
    QString said;
    AnswerNextModal([&said](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            said = box->text();
            box->close();
        }
    });
    AnswerNextMenu(cmd::kSaveToCloud);
    ClickToolPane(cmd::kFileMenu);
    ProcessEvents(50);
    EXPECT_EQ(uploaded, QStringLiteral("cloud.pdf"));
    EXPECT_EQ(said, LoadLangString("OrvendPDF", 34608));
}

}  // namespace

TEST_F(ViewCommandsTest, TheCommentTabsButtonsAreTheAnnotationToolsAndDraw)
{
    OpenWithKeys(MakePdf(QStringLiteral("draw.pdf"), QStringLiteral("Drawn on")));
    ASSERT_EQ(TabCount(), 1);
    ClickTab(cmd::kTabComment);
    const struct {
        unsigned command;
        const char* tool;
    } buttons[] = {{cmd::kToolHighlight, "Highlight"}, {cmd::kToolUnderline, "Underline"},
                   {cmd::kToolStrikeOut, "StrikeOut"}, {cmd::kToolInk, "Ink"},
                   {cmd::kToolEraser, "Eraser"},       {cmd::kToolLine, "Line"},
                   {cmd::kToolEllipse, "Ellipse"},     {cmd::kToolPolyline, "Polyline"},
                   {cmd::kToolPolygon, "Polygon"},     {cmd::kToolNote, "Note"}};
    for (const auto& button : buttons) {
        ClickToolPane(button.command);
        EXPECT_STREQ(App()->GetCurrentTool()->GetName(), button.tool);
        ClickToolPane(button.command);
        EXPECT_STREQ(App()->GetCurrentTool()->GetName(), "Hand");
    }
    // A rectangle drawn with the mouse after its button.
    ClickToolPane(cmd::kToolRectangle);
    ASSERT_STREQ(App()->GetCurrentTool()->GetName(), "Rectangle");
    COrvEdt_PDFView* view = ActivePageView();
    QWidget* surface = view->viewport();
    const QPoint from = surface->rect().center();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(surface, from + QPoint(12 * i, 8 * i));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 40));
    ProcessEvents(50);
    IPage* page = view->GetPage(view->GetCurrentPageIndex());
    ASSERT_NE(page, nullptr);
    IPD_AnnotList* annots = page->GetAnnotList();
    ASSERT_NE(annots, nullptr);
    ASSERT_GE(annots->Count(), 1);
    EXPECT_EQ(annots->GetAnnot(0)->GetSubtype(), PD_ANNOT_SQUARE);
    EXPECT_TRUE(ActiveDocument()->IsModified());
    // The tool pane's drawing tools stay current after a shape.
    EXPECT_STREQ(App()->GetCurrentTool()->GetName(), "Rectangle");
}

TEST_F(ViewCommandsTest, CaretAndSquigglyAreChosenFromThePageViewsCommentMenuAndMarkText)
{
    // The Comment tab has no buttons for these two: the page view's right-click menu, submenu
    // "注释", is where the user finds them.
    const QString path = ScratchPath(QStringLiteral("caret.pdf"));
    ASSERT_TRUE(WriteTextPdf(
        path, {{QStringLiteral("Squiggly under these words"), QStringLiteral("Caret after these words")}}));
    OpenWithKeys(path);
    ASSERT_EQ(TabCount(), 1);
    COrvEdt_PDFView* view = ActivePageView();
    ProcessEvents(50);
    IPage* page = view->GetPage(0);
    ASSERT_NE(page, nullptr);
    const auto at = [page](float x, float y) {
        QPoint point;
        page->PageToDevicePoint(PointF{x, y}, &point);
        return point;
    };
    const struct {
        unsigned command;
        const char* tool;
        int kind;
        float baseline;
    } tools[] = {{cmd::kToolSquiggly, "Squiggly", PD_ANNOT_SQUIGGLY, 700},
                 {cmd::kToolCaret, "Caret", PD_ANNOT_CARET, 680}};
    for (const auto& tool : tools) {
        // A right-click on blank page: the menu's "注释" submenu, then the tool, by keys.
        AnswerNextMenu(tool.command);
        Click(view->viewport(), at(400, 300), Qt::RightButton);
        ProcessEvents(50);
        ASSERT_STREQ(App()->GetCurrentTool()->GetName(), tool.tool);
        // The tool marks the words under a drag along the line.
        const QPoint from = at(74, tool.baseline + 4), to = at(170, tool.baseline + 4);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view->viewport(), from + QPoint(1, 0));
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        ProcessEvents(50);
        IPD_AnnotList* annots = page->GetAnnotList();
        ASSERT_NE(annots, nullptr);
        int made = 0;
        for (int i = 0; i < annots->Count(); ++i)
            made += annots->GetAnnot(i)->GetSubtype() == tool.kind ? 1 : 0;
        EXPECT_EQ(made, 1) << tool.tool;
    }
    EXPECT_TRUE(ActiveDocument()->IsModified());
}
