// The "AddImage" tool and the module's commands as the Edit tab sends them to the tab's container.
#include <QDir>

#include "EditTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "editing/AddImageTool.h"
#include "editing/EditContentModule.h"
#include "editing/EditFileDialogs.h"
#include "editing/EditParaTool.h"
#include "engine/IPD_PageObject.h"
#include "mainframe/MainFrame.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

// Each test starts on a document with one line of text and no image, with Hand as the current
// tool, so a change of tool is visible.
class AddImageToolTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        dir = ScratchDir();
        ASSERT_FALSE(MakePdf(QDir(dir).filePath("doc.pdf"), {{{72, 700, "Text"}}}).isEmpty());
        ASSERT_TRUE(Open(QDir(dir).filePath("doc.pdf")));
        app->SetCurrentTool("Hand", 1);
    }
    void TearDown() override
    {
        // The chooser may hold a reference to a local variable of the test, so it must be gone
        // once the test has ended.
        EditFileDialogs::SetChooser({});
        EditFixture::TearDown();
    }
    // The Edit tab's command as the main frame hands it to the active tab's container.
    bool TabCommand(unsigned commandId)
    {
        COrvendPDFView* container = app->MainFrame()->GetActiveDocView();
        // Without an active tab the command counts as not handled.
        return container && container->ExecuteCommand(commandId);
    }
    CAddImageTool* ImageTool() const
    {
        return dynamic_cast<CEditContentModule*>(app->FindModule("EditContent"))->ImageTool();
    }

    QString dir;
};

TEST_F(AddImageToolTest, TheChosenPictureIsPlacedAtTheClickAndTheEditToolTakesOver)
{
    const QString picture = MakePicture(QDir(dir).filePath("wide.png"), 400, 300);
    // Answers in place of the file dialog, which would otherwise wait for a user.
    EditFileDialogs::SetChooser([&](QWidget*, bool, const QString&, const QString&) { return picture; });
    ASSERT_TRUE(TabCommand(cmd::kToolAddImage));
    ASSERT_STREQ(app->GetCurrentTool()->GetName(), "AddImage");
    // The preview is a fixed square although the picture is 4 to 3.
    EXPECT_EQ(ImageTool()->Preview().size(), QSize(100, 100));
    // Cleared so that the flag checked below can only be set by placing the picture.
    document->SetModified(0);
    const QPoint click = At(0, 150, 500);
    MoveTo(click, false);
    Click(click);
    const QList<IPD_PageObject*> images = Objects(0, true);
    ASSERT_EQ(images.size(), 1);
    const FloatRect b = Bounds(images[0]);
    // 400 by 300 pixels become 200 by 150 points, half a point for each pixel, with the
    // proportions kept.
    EXPECT_NEAR(b.Width(), 200, 0.01);
    EXPECT_NEAR(b.Height(), 150, 0.01);
    // The click gives the upper left corner. The tolerance of one point allows for the click being
    // rounded to whole pixels.
    EXPECT_NEAR(b.left, 150, 1.0);
    EXPECT_NEAR(b.top, 500, 1.0);
    EXPECT_STREQ(app->GetCurrentTool()->GetName(), "EditPara");
    ASSERT_EQ(document->GetSelectionCount(), 1);
    EXPECT_EQ(document->GetSelection(0)->GetObject(), images[0]);
    EXPECT_TRUE(document->IsModified());
    // One undo must remove the picture again.
    Command(cmd::kEditUndo);
    EXPECT_TRUE(Objects(0, true).isEmpty());
}

TEST_F(AddImageToolTest, NoPictureChosenGoesBackToHand)
{
    // An empty name is the chooser's answer when no picture was picked. The command still counts
    // as handled, and the tool does not stay current.
    EditFileDialogs::SetChooser([](QWidget*, bool, const QString&, const QString&) { return QString(); });
    ASSERT_TRUE(TabCommand(cmd::kToolAddImage));
    EXPECT_STREQ(app->GetCurrentTool()->GetName(), "Hand");
}

TEST_F(AddImageToolTest, TheTabsEditCommandsSwitchTheContentTools)
{
    ASSERT_TRUE(TabCommand(cmd::kAddText));
    EXPECT_STREQ(app->GetCurrentTool()->GetName(), "EditPara");
    EXPECT_EQ(Tool()->EditMode(), 1);
    // The command is a toggle: with the tool current it goes back to Hand, and sent again it
    // returns to the tool.
    View()->ExecuteCommand(cmd::kToolEditPara);
    EXPECT_STREQ(app->GetCurrentTool()->GetName(), "Hand");
    View()->ExecuteCommand(cmd::kToolEditPara);
    EXPECT_STREQ(app->GetCurrentTool()->GetName(), "EditPara");
}

}  // namespace
}  // namespace edittest
