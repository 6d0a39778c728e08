// Objects through the edit clipboard between pages, the clipboard's private picture folder and
// its bounds, and a path moved with the mouse.
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

#include "EditTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IUndoManager.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "editing/EditClipboard.h"
#include "editing/EditParaTool.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_XmlElement.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

// The first page holds a line of text and a path, the second only text, so whatever image or path
// turns up there was pasted. Objects lists the images of a page with true and its paths with
// false.
class ClipboardPathTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        dir = ScratchDir();
        const QString path = QDir(dir).filePath("two.pdf");
        // The last argument is the path's rectangle on the first page: x 300, y 400, width 120,
        // height 60.
        ASSERT_FALSE(MakePdf(path, {{{72, 740, "Top line"}}, {{72, 740, "Second page"}}}, {300, 400, 120, 60}).isEmpty());
        ASSERT_TRUE(Open(path));
    }
    // Makes the page current as a click on it would.
    void MakeCurrent(int page)
    {
        View()->GoToPage(page, 0);
        Pump(50);
        // The point is away from the text and the path, so the click hits the page without
        // selecting an object.
        Click(At(page, 500, 100));
    }
    IPD_PageObject* DropOnFirstPage()
    {
        View()->InsertImages({MakePicture(QDir(dir).filePath("p.png"), 80, 40)});
        Pump(20);
        // value(0) gives null for an empty list, so callers must check the result before using it.
        return Objects(0, true).value(0);
    }

    QString dir;
};

TEST_F(ClipboardPathTest, AnImageCopiedOnOnePageIsPastedOnAnotherAsAnUndoableStep)
{
    IPD_PageObject* image = DropOnFirstPage();
    ASSERT_TRUE(image);
    // Cleared so that the single selected object counted below comes from the click, not from the
    // insertion.
    document->ClearSelection();
    Click(CentreOf(0, image));
    ASSERT_EQ(document->GetSelectionCount(), 1);
    ASSERT_TRUE(Command(cmd::kEditCopy));
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(CEditClipboard::kObjectFormat));

    MakeCurrent(1);
    ASSERT_EQ(View()->GetCurrentPageIndex(), 1);
    // Cleared after the insertion, so the flag seen later belongs to the paste.
    document->SetModified(0);
    Command(cmd::kEditPaste);
    const QList<IPD_PageObject*> pasted = Objects(1, true);
    ASSERT_EQ(pasted.size(), 1);
    const FloatRect b = Bounds(pasted[0]);
    EXPECT_NEAR(b.Width(), 80, 0.01);
    // The pasted image is centred at (306, 396), half of 612 by 792 points, and does not keep the
    // place it had on the first page.
    EXPECT_NEAR((b.left + b.right) / 2, 306, 0.5);
    EXPECT_NEAR((b.bottom + b.top) / 2, 396, 0.5);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->GetSelection(0)->GetObject(), pasted[0]);
    // The paste is a step of its own: undo takes the pasted image away, redo brings it back.
    Command(cmd::kEditUndo);
    EXPECT_TRUE(Objects(1, true).isEmpty());
    // The image copied from stays where it was; undo takes back the last step only.
    EXPECT_EQ(Objects(0, true).size(), 1);
    Command(cmd::kEditRedo);
    EXPECT_EQ(Objects(1, true).size(), 1);
}

TEST_F(ClipboardPathTest, CutRemovesTheObjectAndPasteBringsItBack)
{
    IPD_PageObject* image = DropOnFirstPage();
    ASSERT_TRUE(image);
    document->ClearSelection();
    Click(CentreOf(0, image));
    Command(cmd::kEditCut);
    EXPECT_TRUE(Objects(0, true).isEmpty());
    // The object is no longer on the page, so its description and picture must both come from the
    // clipboard.
    Command(cmd::kEditPaste);
    EXPECT_EQ(Objects(0, true).size(), 1);
}

TEST_F(ClipboardPathTest, PicturesTravelThroughAFolderOfTheUsersOwnNotTheSharedTemporaryFolder)
{
    IPD_PageObject* image = DropOnFirstPage();
    ASSERT_TRUE(image);
    document->ClearSelection();
    Click(CentreOf(0, image));
    ASSERT_TRUE(Command(cmd::kEditCopy));
    const QByteArray xml = QGuiApplication::clipboard()->mimeData()->data(CEditClipboard::kObjectFormat);
    EngineRef<IPD_XmlElement> root(PDSDK_ParseXmlFromBuf(xml.constData(), int(xml.size())));
    // The content must parse as XML; EngineRef keeps the parsed root for the length of the test.
    ASSERT_TRUE(root);
    // Find the picture's file: it lies in a folder made for this process, closed to others.
    QString folder;
    QDir temp(QDir::tempPath());
    // Candidates are recognised by the prefix of their name and by holding at least one file,
    // since an empty folder cannot be the one just copied into.
    for (const QFileInfo& entry : temp.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.fileName().startsWith(QStringLiteral("orvendpdf-edit-")) &&
            !QDir(entry.filePath()).entryList(QDir::Files).isEmpty())
            folder = entry.filePath();
    ASSERT_FALSE(folder.isEmpty());
    const QFile::Permissions permissions = QFileInfo(folder).permissions();
    // Masks out the rights of group and others and expects none of them set. The owner's rights
    // are not looked at.
    EXPECT_EQ(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                             QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // No picture may lie loose in the shared temporary folder either.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("ImgObj*")}, QDir::Files).isEmpty());
}

TEST_F(ClipboardPathTest, ClipboardXmlFromElsewhereIsBoundedAndNamesNoFileOutsideThePrivateFolder)
{
    // Before this run copied anything, the object format is not taken at all, not even a whole
    // path description as this program writes it.
    IPD_PageObject* shape = Objects(0, false).value(0);
    ASSERT_TRUE(shape);
    // A real description exported from the page, so that a refusal cannot be put down to malformed
    // content.
    EngineRef<IPD_XmlElement> description(shape->ExportXml(nullptr));
    ASSERT_TRUE(description);
    // The first call, without a buffer, returns the size needed; the second fills a buffer of
    // exactly that size.
    QByteArray whole(description->OutputToBuffer(nullptr, -1), '\0');
    ASSERT_EQ(description->OutputToBuffer(whole.data(), int(whole.size())), int(whole.size()));
    auto* foreign = new QMimeData;
    foreign->setData(CEditClipboard::kObjectFormat, whole);
    // The clipboard takes ownership of the QMimeData, which is why these objects are created with
    // new and not deleted here.
    QGuiApplication::clipboard()->setMimeData(foreign);
    MakeCurrent(1);
    Command(cmd::kEditPaste);
    EXPECT_TRUE(Objects(1, false).isEmpty());

    // After a copy: a description naming a picture outside the private folder is refused.
    document->ClearSelection();
    // Back to the first page, where the path lies, to make a genuine copy. From then on the format
    // is accepted, and the cases below test the further limits.
    View()->GoToPage(0, 0);
    Pump(30);
    IPD_PageObject* path = Objects(0, false).value(0);
    ASSERT_TRUE(path);
    Click(CentreOf(0, path));
    ASSERT_TRUE(Command(cmd::kEditCopy));
    // The picture really exists, so the refusal is not caused by a missing file.
    const QString outside = MakePicture(QDir(dir).filePath("outside.png"), 10, 10);
    // Kept before the clipboard is overwritten; the last two cases are built from it.
    QByteArray xml = QGuiApplication::clipboard()->mimeData()->data(CEditClipboard::kObjectFormat);
    ASSERT_FALSE(xml.isEmpty());
    // The name climbs one level out of the folder and down into the scratch directory of this
    // test.
    const QByteArray hostile =
        "<PageObject version=\"1\" kind=\"image\"><Placement a=\"10\" b=\"0\" c=\"0\" d=\"10\" e=\"0\" f=\"0\"/>"
        "<Image file=\"../" + QFileInfo(dir).fileName().toUtf8() + "/outside.png\"/></PageObject>";
    auto* bad = new QMimeData;
    bad->setData(CEditClipboard::kObjectFormat, hostile);
    QGuiApplication::clipboard()->setMimeData(bad);
    MakeCurrent(1);
    Command(cmd::kEditPaste);
    EXPECT_TRUE(Objects(1, true).isEmpty());

    // Our own path description, padded beyond the bound, is not even read.
    QByteArray padded = xml;
    // The spaces go behind the first closing bracket, between tags, so the meaning stays the same.
    // One more than the bound exceeds it whatever the length of the description itself.
    padded.insert(padded.indexOf('>') + 1, QByteArray(CEditClipboard::kMaxXmlBytes + 1, ' '));
    auto* big = new QMimeData;
    big->setData(CEditClipboard::kObjectFormat, padded);
    QGuiApplication::clipboard()->setMimeData(big);
    Command(cmd::kEditPaste);
    EXPECT_TRUE(Objects(1, false).isEmpty());
    // Unpadded it pastes.
    auto* good = new QMimeData;
    good->setData(CEditClipboard::kObjectFormat, xml);
    QGuiApplication::clipboard()->setMimeData(good);
    Command(cmd::kEditPaste);
    // The same text without padding gives one path, which shows that the length alone made the
    // difference.
    EXPECT_EQ(Objects(1, false).size(), 1);
}

TEST_F(ClipboardPathTest, APastedPictureIsReadFromThePrivateFolderOnlyNeverThroughAPathOutOfIt)
{
    IPD_PageObject* image = DropOnFirstPage();
    ASSERT_TRUE(image);
    document->ClearSelection();
    Click(CentreOf(0, image));
    ASSERT_TRUE(Command(cmd::kEditCopy));
    const QByteArray own = QGuiApplication::clipboard()->mimeData()->data(CEditClipboard::kObjectFormat);
    // Group 0 is the whole attribute, replaced later, and group 1 the bare file name, used to find
    // the folder.
    const QRegularExpressionMatch file =
        QRegularExpression(QStringLiteral("file=\"([^\"]*)\"")).match(QString::fromUtf8(own));
    ASSERT_TRUE(file.hasMatch()) << own.toStdString();
    // The private folder is the one holding the copied picture.
    QString folder;
    // Several folders may carry the prefix, so the right one is picked by the copied file inside
    // it.
    for (const QFileInfo& entry : QDir(QDir::tempPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.fileName().startsWith(QStringLiteral("orvendpdf-edit-")) &&
            QFileInfo::exists(QDir(entry.filePath()).filePath(file.captured(1))))
            folder = entry.filePath();
    ASSERT_FALSE(folder.isEmpty());
    const QString outside = MakePicture(QDir(dir).filePath("outside.png"), 10, 10);
    // Pastes the copied description on the second page with another file name and returns how many
    // images are there. The count adds up over calls, so the names that must fail are tried first
    // and the genuine one last.
    const auto pasteNaming = [&](const QString& name) {
        QByteArray xml = own;
        xml.replace(file.captured(0).toUtf8(), "file=\"" + name.toUtf8() + "\"");
        auto* data = new QMimeData;
        data->setData(CEditClipboard::kObjectFormat, xml);
        QGuiApplication::clipboard()->setMimeData(data);
        MakeCurrent(1);
        // Each attempt starts with nothing selected, as the one before may have left a selection.
        document->ClearSelection();
        Command(cmd::kEditPaste);
        return Objects(1, true).size();
    };
    // A picture outside the folder, named by a path that climbs out of it or by its full path.
    for (const QString& name : {QDir(folder).relativeFilePath(outside), outside})
        EXPECT_EQ(pasteNaming(name), 0) << name.toStdString();
    // The description as copied pastes: only the name made the difference.
    EXPECT_EQ(pasteNaming(file.captured(1)), 1);
}

TEST_F(ClipboardPathTest, APathMovedWithTheMouseIsOneUndoableStep)
{
    IPD_PageObject* path = Objects(0, false).value(0);
    ASSERT_TRUE(path);
    const FloatRect before = Bounds(path);
    EXPECT_NEAR(before.Width(), 120, 0.01);
    // Cleared before the click and the drag, so the flag checked below comes from them.
    document->SetModified(0);
    Click(CentreOf(0, path));
    ASSERT_EQ(document->GetSelectionCount(), 1);
    EXPECT_EQ(document->GetSelection(0)->GetTypeName(), QStringLiteral("PathObj"));
    // 40 pixels left and 20 down become -30 and -15 points, 0.75 point for each pixel. The
    // vertical sign turns because y grows downwards in the view and upwards on the page.
    Drag(CentreOf(0, path), CentreOf(0, path) + QPoint(-40, 20));
    // The path is fetched from the page again after the move, as it is after undo and redo,
    // instead of relying on the earlier pointer.
    const FloatRect after = Bounds(Objects(0, false).value(0));
    EXPECT_NEAR(after.left - before.left, -30, 1.0);
    EXPECT_NEAR(after.top - before.top, -15, 1.0);
    EXPECT_TRUE(document->IsModified());
    Command(cmd::kEditUndo);
    // One undo must bring the path all the way back, although the drag consists of several pointer
    // events.
    EXPECT_NEAR(Bounds(Objects(0, false).value(0)).left, before.left, 0.01);
    Command(cmd::kEditRedo);
    EXPECT_NEAR(Bounds(Objects(0, false).value(0)).left, after.left, 0.01);
}

}  // namespace
}  // namespace edittest
