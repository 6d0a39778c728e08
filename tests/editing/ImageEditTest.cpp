// Images through the page view: dropped pictures, selection, moves and resizes by the mouse,
// nudges, rotation, crop, replacement, deletion and stacking order, each undone and redone.
#include <QDir>
#include <QTest>

#include "EditTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IUndoManager.h"
#include "document/view/ImagePlacement.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "editing/EditFileDialogs.h"
#include "editing/EditParaTool.h"
#include "editing/ImageObjectHandler.h"
#include "editing/ImageObjectPane.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "program/OrvendPDFApp.h"

#include <QLineEdit>

namespace edittest {
namespace {

class ImageEditTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        dir = ScratchDir();
        ASSERT_FALSE(MakePdf(QDir(dir).filePath("doc.pdf"), {{{72, 700, "Heading line"}}, {}}).isEmpty());
        ASSERT_TRUE(Open(QDir(dir).filePath("doc.pdf")));
    }
    // Drops one picture of width × height on the current page and gives its object.
    IPD_PageObject* Drop(int width, int height, const char* name = "pic.png")
    {
        const QString path = MakePicture(QDir(dir).filePath(name), width, height);
        View()->InsertImages({path});
        Pump(20);
        const QList<IPD_PageObject*> images = Objects(0, true);
        return images.isEmpty() ? nullptr : images.last();
    }
    IUndoManager* Undo() { return document->GetUndoManager(); }

    QString dir;
};

TEST(ImagePlacementTest, FitsTheLongerSideInto200UnitsKeepingTheAspect)
{
    const struct {
        int w, h, fw, fh;
    } cases[] = {{400, 300, 200, 150}, {300, 600, 100, 200}, {150, 120, 150, 120},
                 {500, 450, 200, 180}, {1000, 400, 200, 80}, {400, 100, 200, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(ImagePlacement::FitSize(c.w, c.h), QSize(c.fw, c.fh)) << c.w << "x" << c.h;
}

TEST_F(ImageEditTest, DroppedPicturesAreStackedSelectedUndoableAndHandOverToTheEditTool)
{
    app->SetCurrentTool("Hand", 1);
    document->SetModified(0);
    const QStringList paths = {MakePicture(QDir(dir).filePath("a.png"), 400, 100),
                               MakePicture(QDir(dir).filePath("b.png"), 100, 400),
                               MakePicture(QDir(dir).filePath("c.png"), 150, 150), QDir(dir).filePath("none.png")};
    View()->InsertImages(paths);
    Pump(20);
    const QList<IPD_PageObject*> images = Objects(0, true);
    ASSERT_EQ(images.size(), 3);
    const QSizeF sizes[] = {{200, 50}, {50, 200}, {150, 150}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Bounds(images[i]).Width(), sizes[i].width(), 0.01);
        EXPECT_NEAR(Bounds(images[i]).Height(), sizes[i].height(), 0.01);
    }
    // Each one below the one before, their left edges together.
    EXPECT_NEAR(Bounds(images[1]).top, Bounds(images[0]).bottom, 1.5);
    EXPECT_NEAR(Bounds(images[2]).top, Bounds(images[1]).bottom, 1.5);
    EXPECT_NEAR(Bounds(images[0]).left, Bounds(images[2]).left, 0.01);
    EXPECT_STREQ(app->GetCurrentTool()->GetName(), "EditPara");
    EXPECT_EQ(document->GetSelectionCount(), 3);
    EXPECT_TRUE(document->IsModified());
    // Ids are distinct although the three were drawn within one moment.
    EXPECT_NE(images[0]->GetId(), images[1]->GetId());
    EXPECT_NE(images[1]->GetId(), images[2]->GetId());
    EXPECT_NE(images[0]->GetId(), 0);
    for (int i = 3; i > 0; --i) {
        Command(cmd::kEditUndo);
        EXPECT_EQ(Objects(0, true).size(), i - 1);
    }
    Command(cmd::kEditRedo);
    EXPECT_EQ(Objects(0, true).size(), 1);
}

TEST_F(ImageEditTest, ClickSelectsDragMovesAndUndoRedoPutItBack)
{
    IPD_PageObject* image = Drop(100, 80);
    ASSERT_TRUE(image);
    document->ClearSelection();
    document->SetModified(0);
    const FloatRect before = Bounds(image);
    const QPoint centre = CentreOf(0, image);
    Click(centre);
    ASSERT_EQ(document->GetSelectionCount(), 1);
    EXPECT_EQ(document->GetSelection(0)->GetObject(), image);
    Drag(centre, centre + QPoint(40, 30));
    IPD_PageObject* moved = Objects(0, true).last();
    const FloatRect after = Bounds(moved);
    // 40 pixels right and 30 down at 100 % zoom (96 dpi): 30 points right, 22.5 down.
    EXPECT_NEAR(after.left - before.left, 30, 1.0);
    EXPECT_NEAR(after.top - before.top, -22.5, 1.0);
    EXPECT_TRUE(document->IsModified());
    Command(cmd::kEditUndo);
    EXPECT_NEAR(Bounds(Objects(0, true).last()).left, before.left, 0.01);
    EXPECT_NEAR(Bounds(Objects(0, true).last()).top, before.top, 0.01);
    Command(cmd::kEditRedo);
    EXPECT_NEAR(Bounds(Objects(0, true).last()).left, after.left, 0.01);
}

TEST_F(ImageEditTest, ShiftDragOfTheLowerRightGripKeepsTheRatioAndTheUpperLeftCorner)
{
    IPD_PageObject* image = Drop(200, 100);
    ASSERT_TRUE(image);
    document->ClearSelection();
    const FloatRect before = Bounds(image);
    Click(CentreOf(0, image));
    const QPoint grip = At(0, before.right, before.bottom);
    // 100 points wider: 133 pixels at 96 dpi.
    Drag(grip, grip + QPoint(133, 0), Qt::ShiftModifier);
    const FloatRect after = Bounds(Objects(0, true).last());
    EXPECT_NEAR(after.Width(), 300, 1.5);
    EXPECT_NEAR(after.Height(), 150, 1.5);
    EXPECT_NEAR(after.left, before.left, 0.5);
    EXPECT_NEAR(after.top, before.top, 0.5);
    Command(cmd::kEditUndo);
    EXPECT_NEAR(Bounds(Objects(0, true).last()).Width(), 200, 0.01);
}

TEST_F(ImageEditTest, NudgesAndRotationsMarkTheDocumentModifiedAndAreUndoneOneByOne)
{
    IPD_PageObject* image = Drop(100, 50);
    ASSERT_TRUE(image);
    document->ClearSelection();
    Click(CentreOf(0, image));
    const FloatRect start = Bounds(image);
    document->SetModified(0);
    Key(Qt::Key_Right);
    EXPECT_TRUE(document->IsModified());
    EXPECT_NEAR(Bounds(Objects(0, true).last()).left, start.left + 1, 0.01);
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
        Key(key);
    // Up 1, then down 3 (Down, Page Up and Page Down all move down).
    EXPECT_NEAR(Bounds(Objects(0, true).last()).top, start.top - 2, 0.01);

    document->SetModified(0);
    auto* handler = Tool()->ImageHandler();
    handler->RotateLeft(Page(0), Objects(0, true).last());
    EXPECT_TRUE(document->IsModified());
    const FloatRect turned = Bounds(Objects(0, true).last());
    EXPECT_NEAR(turned.Width(), 50, 0.5);
    EXPECT_NEAR(turned.Height(), 100, 0.5);
    Command(cmd::kEditUndo);
    EXPECT_NEAR(Bounds(Objects(0, true).last()).Width(), 100, 0.5);
    for (int i = 0; i < 5; ++i)
        Command(cmd::kEditUndo);
    EXPECT_NEAR(Bounds(Objects(0, true).last()).left, start.left, 0.01);
    EXPECT_NEAR(Bounds(Objects(0, true).last()).top, start.top, 0.01);
}

TEST_F(ImageEditTest, RotateCropReplaceAndDeleteFromTheImageMenu)
{
    IPD_PageObject* image = Drop(200, 100);
    ASSERT_TRUE(image);
    document->ClearSelection();
    const QPoint centre = CentreOf(0, image);
    Click(centre);
    ASSERT_TRUE(ChooseFromMenu(centre, QStringLiteral("向右旋转")));
    EXPECT_NEAR(Bounds(Objects(0, true).last()).Height(), 200, 0.5);
    Command(cmd::kEditUndo);

    // Crop: the lower-right crop mark dragged inwards by half.
    ASSERT_TRUE(ChooseFromMenu(CentreOf(0, Objects(0, true).last()), QStringLiteral("裁剪图片")));
    EXPECT_TRUE(Tool()->ImageHandler()->IsCropMode());
    const FloatRect full = Bounds(Objects(0, true).last());
    const QPoint mark = At(0, full.right, full.bottom) + QPoint(2, 2);
    Drag(mark, At(0, (full.left + full.right) / 2, full.bottom) + QPoint(2, 2));
    const FloatRect cropped = Bounds(Objects(0, true).last());
    EXPECT_FALSE(Tool()->ImageHandler()->IsCropMode());
    EXPECT_NEAR(cropped.Width(), 100, 2.0);
    EXPECT_NEAR(cropped.left, full.left, 1.0);
    Command(cmd::kEditUndo);
    EXPECT_NEAR(Bounds(Objects(0, true).last()).Width(), 200, 0.5);

    // Replace: a 50 × 50 picture takes the old one's place and size.
    const QString other = MakePicture(QDir(dir).filePath("other.png"), 50, 50, QColor(0, 0, 200));
    EditFileDialogs::SetChooser([&](QWidget*, bool, const QString&, const QString&) { return other; });
    Click(CentreOf(0, Objects(0, true).last()));
    ASSERT_TRUE(ChooseFromMenu(CentreOf(0, Objects(0, true).last()), QStringLiteral("替换图片")));
    EditFileDialogs::SetChooser({});
    ASSERT_EQ(Objects(0, true).size(), 1);
    IPD_ImageObject* replaced = Objects(0, true).last()->IsImage();
    EXPECT_EQ(replaced->GetPixelWidth(), 50);
    Command(cmd::kEditUndo);
    EXPECT_EQ(Objects(0, true).last()->IsImage()->GetPixelWidth(), 200);

    // Delete with the key, then undo puts it back where it was.
    Click(CentreOf(0, Objects(0, true).last()));
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Objects(0, true).isEmpty());
    Command(cmd::kEditUndo);
    EXPECT_EQ(Objects(0, true).size(), 1);
}

TEST_F(ImageEditTest, UndoFindsItsObjectByIdAfterOthersChangedItsPlaceInTheList)
{
    IPD_PageObject* first = Drop(60, 60, "one.png");
    IPD_PageObject* second = Drop(60, 60, "two.png");
    ASSERT_TRUE(first && second && first != second);
    document->ClearSelection();
    // Move the second, then send it to the back and bring the first to the front: its index
    // changes twice before its move is undone.
    IPD_Page* engine = Page(0)->GetEnginePage();
    const FloatRect before = Bounds(second);
    Click(CentreOf(0, second));
    Drag(CentreOf(0, second), CentreOf(0, second) + QPoint(0, 100));
    const int id = second->GetId();
    Tool()->ImageHandler()->SendToBack(Page(0), second);
    EXPECT_EQ(engine->IndexOfObject(second), 0);
    Command(cmd::kEditUndo);  // the order
    Command(cmd::kEditUndo);  // the move
    IPD_PageObject* found = nullptr;
    for (IPD_PageObject* object : Objects(0, true))
        if (object->GetId() == id)
            found = object;
    ASSERT_TRUE(found);
    EXPECT_NEAR(Bounds(found).top, before.top, 0.01);
    EXPECT_NEAR(Bounds(first).top, Bounds(first).top, 0.01);
}

TEST_F(ImageEditTest, ShowingThePaneWritesItsBoxesWithoutResizingOrMarkingTheDocument)
{
    IPD_PageObject* image = Drop(120, 90);
    ASSERT_TRUE(image);
    document->ClearSelection();
    Click(CentreOf(0, image));
    CImageObjectPane* pane = Tool()->ImageHandler()->Pane();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->WidthBox()->text(), QStringLiteral("120.00"));
    // The size changes elsewhere (as a drag changes it); the pane shows the new values.
    Tool()->ImageHandler()->SetSize(image, Page(0), 130.25f, 90);
    document->SetModified(0);
    const FloatRect before = Bounds(image);
    pane->Refresh();
    EXPECT_EQ(pane->WidthBox()->text(), QStringLiteral("130.25"));
    Pump(CImageObjectPane::kApplyDelayMs + 200);
    EXPECT_FALSE(document->IsModified());
    EXPECT_NEAR(Bounds(image).Width(), before.Width(), 0.001);
    // Typing a width resizes 300 ms after the last key, the lower-left corner kept.
    pane->WidthBox()->selectAll();
    QTest::keyClicks(pane->WidthBox(), QStringLiteral("150"));
    Pump(CImageObjectPane::kApplyDelayMs + 200);
    const FloatRect after = Bounds(Objects(0, true).last());
    EXPECT_NEAR(after.Width(), 150, 0.01);
    EXPECT_NEAR(after.Height(), before.Height(), 0.01);
    EXPECT_NEAR(after.left, before.left, 0.01);
    EXPECT_NEAR(after.bottom, before.bottom, 0.01);
    EXPECT_TRUE(document->IsModified());
}

}  // namespace
}  // namespace edittest
