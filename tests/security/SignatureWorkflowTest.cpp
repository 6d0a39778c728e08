// Signatures through the running program's main window with real mouse and key events: a typed,
// a drawn and a picture signature made in the new-signature dialog from the signature pane,
// placed, moved, resized, undone and redone, one deleted, saved and opened again; the
// signatures are where they were left in our view and in mutool's rendering, and the store holds
// the newest five without touching foreign files.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/UiButton.h"
#include "security/DrawSignWnd.h"
#include "security/PlaceSignDlg.h"
#include "security/PlaceSignTool.h"
#include "security/SignActionPane.h"
#include "security/SignSlotButton.h"
#include "uikit/IconTextButton.h"
#include <QLabel>
#include "security/SignatureModule.h"
#include "security/SignaturePane.h"
#include "security/SignatureStore.h"
#include "tests/security/SignatureTestSupport.h"

namespace security_test {
namespace {

class SignatureWorkflowTest : public CSignatureProgram {
protected:
    // Opens the signature pane, makes a new signature with answer in the dialog and places it
    // with a click at the page point.
    void MakeAndPlace(std::function<void(CPlaceSignDlg*)> fill, float x, float y)
    {
        CSignaturePane* pane = Tool()->SignaturePane();
        ASSERT_TRUE(pane);
        pane->show();
        ProcessEvents();
        Expect("CPlaceSignDlg", [fill](QWidget* window) {
            auto* dialog = static_cast<CPlaceSignDlg*>(window);
            fill(dialog);
            ClickWidget(dialog->ApplyButton());
        });
        ClickWidget(pane->NewButton());
        ProcessEvents(20);
        ASSERT_EQ(Tool()->ArmedPath(), CSignatureStore::SlotPath(CSignatureStore::Folder(), 1));
        const int before = Signatures().size();
        Move(At(x, y) + QPoint(5, 5), false);
        ClickAt(At(x, y));
        ASSERT_EQ(Signatures().size(), before + 1);
        EXPECT_TRUE(Tool()->ArmedPath().isEmpty());
    }
    // The colour mutool draws at the page point (72 dpi) of page 1 of the file.
    static QRgb MutoolPixel(const QString& pdf, float x, float y, float pageHeight)
    {
        const QString png = pdf + ".png";
        QProcess::execute("mutool", {"draw", "-q", "-r", "72", "-o", png, pdf, "1"});
        const QImage image(png);
        return image.isNull() ? 0 : image.pixel(int(x), int(pageHeight - y));
    }
};

void WritePicture(const QString& path, QColor colour)
{
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
}

TEST_F(SignatureWorkflowTest, TypedDrawnAndPictureSignaturesArePlacedEditedSavedAndStayWhereTheyWereLeft)
{
    // The store already holds five signatures and a few files of the user's own.
    const QString folder = CSignatureStore::Folder();
    ASSERT_FALSE(folder.isEmpty());
    QDir store(folder);
    for (const QString& name : store.entryList(QDir::Files))
        store.remove(name);
    const QString old = NewPdf("old.pdf");
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(QFile::copy(old, CSignatureStore::SlotPath(folder, n)));
    const QStringList foreign = {"7.pdf", "a.pdf", "10.pdf"};
    for (const QString& name : foreign) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine: " + name.toUtf8());
    }
    const QString picture = mainframe_test::ScratchPath("red.png");
    WritePicture(picture, Qt::red);
    CPlaceSignDlg::SetPictureChooser([picture](QWidget*) { return picture; });

    const QString path = NewPdf("signed.pdf");
    OpenFile(path);
    ASSERT_TRUE(ActiveDocument());
    ClickTab(cmd::kTabProtect);
    Frame()->GetToolPane()->OnIdleUpdateCmdUI();
    ASSERT_FALSE(Frame()->GetToolPane()->FindElement(cmd::kToolPlaceSign)->IsDisabled());
    ClickToolPane(cmd::kToolPlaceSign);
    ASSERT_STREQ(App()->GetCurrentTool()->GetName(), "PlaceSign");
    ActiveDocument()->SetModified(0);

    // Typed, drawn and picture signatures, each placed with a click.
    MakeAndPlace([](CPlaceSignDlg* d) { QTest::keyClicks(d->TextBox(), QStringLiteral("Ann Lee")); }, 80, 700);
    EXPECT_TRUE(ActiveDocument()->IsModified());
    MakeAndPlace(
        [](CPlaceSignDlg* d) {
            ClickWidget(d->ModeButton(CPlaceSignDlg::kDrawn));
            QWidget* canvas = d->DrawCanvas();
            QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
            for (int i = 1; i <= 10; ++i) {
                QMouseEvent move(QEvent::MouseMove, QPoint(40 + 50 * i, 40 + (i % 2) * 120), canvas->mapToGlobal(QPoint()),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(canvas, &move);
            }
            QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(560, 160));
        },
        80, 500);
    MakeAndPlace([](CPlaceSignDlg* d) { ClickWidget(d->ModeButton(CPlaceSignDlg::kPicture)); }, 300, 600);
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(",").toStdString();

    // The store: the three new ones and the two newest old ones; foreign files as they were.
    EXPECT_EQ(CSignatureStore::Count(folder), 5);
    for (int n = 4; n <= 5; ++n) {
        QFile a(CSignatureStore::SlotPath(folder, n)), b(old);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
    for (const QString& name : foreign) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "mine: " + name.toUtf8());
    }

    QList<IPD_PageObject*> placed = Signatures();
    ASSERT_EQ(placed.size(), 3);
    // The picture (300 × 150 pixels) is placed at half size, its upper-left corner at the click.
    FloatRect red = Bounds(placed[2]);
    EXPECT_NEAR(red.left, 300, 1.5);
    EXPECT_NEAR(red.top, 600, 1.5);
    EXPECT_NEAR(red.right - red.left, 150, 0.5);
    EXPECT_NEAR(red.top - red.bottom, 75, 0.5);

    // Select the picture and move it by its body: one undo step.
    ClickAt(At(375, 560));
    ASSERT_EQ(Tool()->Selection(), placed[2]);
    ActiveDocument()->SetModified(0);
    Drag(At(375, 560), At(375, 460));
    FloatRect moved = Bounds(placed[2]);
    EXPECT_NEAR(moved.top, 500, 1.5);
    EXPECT_NEAR(moved.left, 300, 1.5);
    EXPECT_TRUE(ActiveDocument()->IsModified());
    EXPECT_TRUE(Page0()->GetFlags() & kPageObjectsChanged);

    // Resize by the lower-right grip with Shift: the proportions stay.
    QPoint corner;
    Page0()->PageToDevicePoint(PointF{moved.right, moved.bottom}, &corner);
    Drag(corner, corner + QPoint(60, 0), Qt::ShiftModifier);
    const FloatRect resized = Bounds(Tool()->Selection());
    EXPECT_GT(resized.right - resized.left, 170);
    EXPECT_NEAR((resized.right - resized.left) / (resized.top - resized.bottom), 2.0, 0.05);

    // Undo the resize, then the move; redo both.
    Reactivate();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(Bounds(Signatures()[2]).right - Bounds(Signatures()[2]).left, 150, 0.5);
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(Bounds(Signatures()[2]).top, 600, 1.5);
    Keys(Qt::Key_Y, Qt::ControlModifier);
    Keys(Qt::Key_Y, Qt::ControlModifier);
    placed = Signatures();
    ASSERT_EQ(placed.size(), 3);
    const FloatRect finalRed = Bounds(placed[2]);
    EXPECT_NEAR(finalRed.top, 500, 1.5);
    EXPECT_NEAR(finalRed.right - finalRed.left, resized.right - resized.left, 0.5);

    // Delete the drawn signature with the Delete key.
    const FloatRect drawn = Bounds(placed[1]);
    ClickAt(At((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2));
    ASSERT_EQ(Tool()->Selection(), placed[1]);
    QTest::keyClick(ActivePageView(), Qt::Key_Delete);
    ProcessEvents();
    ASSERT_EQ(Signatures().size(), 2);
    const FloatRect typed = Bounds(Signatures()[0]);

    // Save, close and open again: the signatures are where they were left.
    Keys(Qt::Key_S, Qt::ControlModifier);
    ProcessEvents(50);
    EXPECT_FALSE(ActiveDocument()->IsModified());
    const QRgb mutoolRed = MutoolPixel(path, (finalRed.left + finalRed.right) / 2, (finalRed.top + finalRed.bottom) / 2, 792);
    EXPECT_GT(qRed(mutoolRed), 200);
    EXPECT_LT(qGreen(mutoolRed), 60);
    // Where the picture was before the move, and where the drawing was, mutool shows white.
    EXPECT_EQ(MutoolPixel(path, 320, 590, 792) & 0xFFFFFF, 0xFFFFFFu);

    Keys(Qt::Key_W, Qt::ControlModifier);
    ProcessEvents(50);
    OpenFile(path);
    ASSERT_TRUE(ActiveDocument());
    ProcessEvents(100);
    QList<IPD_PageObject*> again = Signatures();
    ASSERT_EQ(again.size(), 2);
    const FloatRect red2 = Bounds(again[1]);
    EXPECT_NEAR(red2.left, finalRed.left, 0.5);
    EXPECT_NEAR(red2.top, finalRed.top, 0.5);
    EXPECT_NEAR(Bounds(again[0]).left, typed.left, 0.5);
    // Our view draws the red picture where it is (pages are drawn by workers: wait for it).
    const QPoint centre = At((red2.left + red2.right) / 2, (red2.top + red2.bottom) / 2);
    QRgb pixel = 0;
    for (int i = 0; i < 100 && qRed(pixel) <= 200; ++i) {
        ProcessEvents(30);
        const QImage shown = Viewport()->grab().toImage();
        pixel = shown.pixel(centre * shown.devicePixelRatio());
    }
    EXPECT_GT(qRed(pixel), 200) << centre.x() << "," << centre.y() << " in " << Viewport()->width() << "x" << Viewport()->height() << " " << std::hex << pixel;
    EXPECT_LT(qGreen(pixel), 60);
    CPlaceSignDlg::SetPictureChooser({});
}

// A signature clicked near a page's edge lands whole on the page, moved in from the edge, as
// large as one clicked in the middle, and is saved whole: pdftoppm draws all of it.
TEST_F(SignatureWorkflowTest, ASignatureClickedNearTheEdgeLandsWholeOnThePage)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    StoreSignature(picture);
    const QString path = NewPdf(QStringLiteral("edge.pdf"));
    OpenFile(path);
    ASSERT_TRUE(ActiveDocument());
    // The middle of the page first, then near the right edge, the bottom and a corner.
    const QPointF clicks[] = {{250, 500}, {590, 400}, {300, 30}, {600, 20}};
    QSizeF size;
    double area = 0;
    ChooseSignTool();
    for (const QPointF& click : clicks) {
        ArmWithNewest();
        const QPoint at = At(float(click.x()), float(click.y()));
        Move(at + QPoint(-5, 5), false);
        ClickAt(at);
        const FloatRect landed = Bounds(Signatures().back());
        if (size.isEmpty())
            size = QSizeF(landed.Width(), landed.Height());
        const std::string where = std::to_string(click.x()) + "," + std::to_string(click.y());
        EXPECT_NEAR(landed.Width(), size.width(), 0.5) << where;
        EXPECT_NEAR(landed.Height(), size.height(), 0.5) << where;
        EXPECT_TRUE(landed.left >= -0.01f && landed.bottom >= -0.01f && landed.right <= 612.01f &&
                    landed.top <= 792.01f)
            << where << ": " << landed.left << " " << landed.bottom << " " << landed.right << " " << landed.top;
        area += landed.Width() * landed.Height();
    }
    Reactivate();
    Keys(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(ActiveDocument()->IsModified());
    // The four red signatures, apart from one another, whole in pdftoppm's picture of the saved
    // page (72 dpi: a pixel a point).
    const QString png = mainframe_test::ScratchPath(QStringLiteral("edge"));
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), path, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_EQ(page.size(), QSize(612, 792));
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    EXPECT_NEAR(red, area, area * 0.03);
}

TEST_F(SignatureWorkflowTest, AFailedPlacingChangesNothingAndTheToolKeepsToItsOwnSignatures)
{
    const QString folder = CSignatureStore::Folder();
    QString error;
    QImage blue(200, 100, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString stored = CSignatureStore::StorePicture(blue, &error);
    ASSERT_FALSE(stored.isEmpty()) << error.toStdString();
    const QString path = NewPdf("failed.pdf");
    OpenFile(path);
    ASSERT_TRUE(ActiveDocument());
    ClickTab(cmd::kTabProtect);
    ClickToolPane(cmd::kToolPlaceSign);
    ASSERT_STREQ(App()->GetCurrentTool()->GetName(), "PlaceSign");
    ActiveDocument()->SetModified(0);
    IPD_Page* engine = Page0()->GetEnginePage();
    const int objects = engine->CountObjects();
    ASSERT_GT(objects, 0);

    // The chosen file is gone by the time of the click: nothing is placed, nothing is marked.
    const QString gone = mainframe_test::ScratchPath("gone.pdf");
    ASSERT_TRUE(QFile::copy(stored, gone));
    App()->PlaceSignatureFile(&gone);
    ASSERT_EQ(Tool()->ArmedPath(), gone);
    QFile::remove(gone);
    Expect("QMessageBox", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    ClickAt(At(100, 600));
    ProcessEvents(50);
    EXPECT_EQ(engine->CountObjects(), objects);
    EXPECT_FALSE(ActiveDocument()->IsModified());
    EXPECT_EQ(Page0()->GetFlags(), 0);
    EXPECT_TRUE(m_seen.contains("QMessageBox"));

    // A picture of the page's own is no signature: a click does not select it and Delete
    // keeps it, and a drag does not move it.
    const QString green = mainframe_test::ScratchPath("green.png");
    WritePicture(green, Qt::green);
    IPD_PageObject* own = engine->AddImageObject(QFile::encodeName(green).constData(), 300, 300, 100, 100, 255.0f);
    ASSERT_TRUE(own);
    ActiveDocument()->SetModified(0);
    ClickAt(At(350, 350));
    EXPECT_EQ(Tool()->Selection(), nullptr);
    QTest::keyClick(ActivePageView(), Qt::Key_Delete);
    Drag(At(350, 350), At(250, 250));
    EXPECT_EQ(engine->CountObjects(), objects + 1);
    EXPECT_NEAR(Bounds(own).left, 300, 0.01);
    EXPECT_FALSE(ActiveDocument()->IsModified());

    // A placed and selected signature that undo takes away is no longer the selection.
    App()->PlaceSignatureFile(&stored);
    ClickAt(At(100, 600));
    ASSERT_EQ(Signatures().size(), 1);
    ASSERT_EQ(Tool()->Selection(), Signatures()[0]);
    Move(At(110, 590), false);
    Reactivate();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Signatures().isEmpty());
    EXPECT_EQ(Tool()->Selection(), nullptr);
    EXPECT_EQ(Tool()->Hover(), nullptr);
    ActivePageView()->viewport()->repaint();
    QTest::keyClick(ActivePageView(), Qt::Key_Delete);
    EXPECT_EQ(engine->CountObjects(), objects + 1);
    // Redo brings it back, and with it the selection.
    Keys(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(Signatures().size(), 1);
    EXPECT_EQ(Tool()->Selection(), Signatures()[0]);
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(",").toStdString();
}

TEST_F(SignatureWorkflowTest, TheStoredSlotsTheActionPaneAndTheContextMenuReachTheTool)
{
    const QString folder = CSignatureStore::Folder();
    QDir store(folder);
    for (const QString& name : store.entryList(QDir::Files))
        store.remove(name);
    QString error;
    for (QColor colour : {QColor(Qt::blue), QColor(Qt::red)}) {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_FALSE(CSignatureStore::StorePicture(picture, &error).isEmpty()) << error.toStdString();
    }
    OpenFile(NewPdf("slots.pdf"));
    ASSERT_TRUE(ActiveDocument());
    ClickTab(cmd::kTabProtect);
    ClickToolPane(cmd::kToolPlaceSign);
    ASSERT_STREQ(App()->GetCurrentTool()->GetName(), "PlaceSign");
    // The sign button's click shows the pane under it: two signatures, newest first.
    CSignaturePane* pane = Tool()->SignaturePane();
    ASSERT_TRUE(pane);
    ProcessEvents(20);
    EXPECT_TRUE(pane->isVisible());
    ASSERT_EQ(pane->StoredCount(), 2);
    EXPECT_EQ(pane->Slot(0)->File(), CSignatureStore::SlotPath(folder, 1));
    EXPECT_EQ(pane->Slot(1)->File(), CSignatureStore::SlotPath(folder, 2));
    EXPECT_TRUE(pane->Slot(2)->File().isEmpty());
    EXPECT_FALSE(pane->Hint()->isVisible());
    // A grey slot does nothing; a stored one arms the tool and closes the pane.
    ClickWidget(pane->Slot(2));
    EXPECT_TRUE(pane->isVisible());
    ClickWidget(pane->Slot(1));
    EXPECT_FALSE(pane->isVisible());
    ASSERT_EQ(Tool()->ArmedPath(), CSignatureStore::SlotPath(folder, 2));
    ClickAt(At(100, 600));
    ASSERT_EQ(Signatures().size(), 1);
    const FloatRect box = Bounds(Signatures()[0]);
    EXPECT_NEAR(box.right - box.left, 100, 0.5);
    const QPoint centre = At((box.left + box.right) / 2, (box.top + box.bottom) / 2);

    // A click on the signature shows the action pane beside it, with Delete alone.
    ClickAt(centre);
    CSignActionPane* actions = Tool()->ActionPane();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->isVisible());
    EXPECT_EQ(actions->findChildren<CIconTextButton*>().size(), 1);
    ClickWidget(actions->DeleteButton());
    ProcessEvents(20);
    EXPECT_TRUE(Signatures().isEmpty());
    Reactivate();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Signatures().size(), 1);

    // The context menu's Remove.
    ClickAt(centre);
    ASSERT_EQ(Tool()->Selection(), Signatures()[0]);
    AnswerNextMenu(cmd::kRemoveSignature);
    QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, centre);
    ProcessEvents(50);
    EXPECT_TRUE(Signatures().isEmpty());
    EXPECT_TRUE(ActiveDocument()->IsModified());
    Reactivate();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Signatures().size(), 1);
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(",").toStdString();
}

}  // namespace
}  // namespace security_test
