// The comment list and the attachments pane over a real document.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <sys/stat.h>

#include "common/PdfBuilder.h"
#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_AttachmentMgr.h"
#include "navigation/NavAnnotListView.h"
#include "navigation/NavAttachmentView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

using namespace navtest;

namespace {

// Drives the comment list and the attachments pane of a real document and compares what they hold
// or paint with the document and the files on disk. A test makes a PDF in a scratch folder, opens
// it, and gets its pane from Show. Comments go into the page before the pane is shown, and the
// list is examined once its loading has ended. Attachment tests put lambdas in place of the pane's
// dialogs before they trigger an action. Those lambdas hold references to locals of the test, so
// the pane must not call them once the test body has returned.
class PanesTest : public AppFixture {
protected:
    // Goes through the panel's ShowPaneById, not a click on the strip. The qobject_cast gives null
    // when the id belongs to a pane of another class, so a mismatched id and type shows up as a
    // null result and not as a wrong pointer.
    template <typename Pane>
    Pane* Show(IDocument* document, unsigned id)
    {
        COrvEdt_NavPanelView* panel = Panel(document);
        if (!panel)
            return nullptr;
        panel->ShowPaneById(id);
        return qobject_cast<Pane*>(panel->Pane(id));
    }
    // A square comment with the text on the page.
    static int AddComment(IDocument* document, int page, const char* text)
    {
        // Writes straight into the page's annotation list and sends the page view no notice, so
        // the tests call it before Show and let the list's first reading find the comment. The
        // handle is returned because list entries carry it too, which lets a test match an entry
        // to its annotation.
        IPD_AnnotList* list = document->GetPage(page)->GetAnnotList();
        IPD_Annot* annot = list->CreateAnnot(PD_ANNOT_SQUARE);
        annot->SetRect(FloatRect{100, 600, 200, 700});
        annot->SetContents(text, 0);
        return annot->GetHandle();
    }
};

}  // namespace

TEST_F(PanesTest, ClickingACommentSelectsItsAnnotationOnItsPage)
{
    IDocument* document = Open(MakePdf(ScratchDir("comments") + "/c.pdf", {612, 612, 612}));
    ASSERT_NE(document, nullptr);
    AddComment(document, 0, "first note");
    const int handle = AddComment(document, 2, "look at the Table here");
    auto* list = Show<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_NE(list, nullptr);
    // The list may still be reading the pages when Show returns; its groups are looked at only
    // after IsLoading() turns false.
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    // Only pages that hold comments get a group: pages 0 and 2 have one each and page 1 has none,
    // so the groups are two and index 1 stands for page 2.
    ASSERT_EQ(list->Groups().size(), 2);
    // A copy, so the entry remains usable whatever the click makes the list do. Its rect is in the
    // list widget's own coordinates and can be given to mouseClick as it is.
    const COrvEdt_NavAnnotListView::Entry entry = list->Groups()[1].entries[0];
    const QPoint at = entry.rect.center();
    QTest::mouseClick(list, Qt::LeftButton, {}, at);
    Pump(50);
    ASSERT_EQ(document->GetSelectionCount(), 1);
    IDocItem* selected = document->GetSelection(0);
    EXPECT_EQ(selected->GetTypeName(), QStringLiteral("Annot"));
    // The comment sits on page 2 while the document opened without going there, so the selection
    // must carry the annotation's own page.
    EXPECT_EQ(selected->GetPage(), document->GetPage(2));
    EXPECT_EQ(static_cast<IPD_Annot*>(selected->GetObject())->GetHandle(), handle);

    // The search box narrows the list to the texts that hold the words, ignoring case.
    list->SearchBox()->setText(QStringLiteral("table"));
    QTest::keyClick(list->SearchBox(), Qt::Key_Return);
    // "table" matches "look at the Table here" despite the capital, and "first note" drops out.
    ASSERT_EQ(list->Results().size(), 1);
    EXPECT_EQ(list->Results()[0].handle, handle);
    list->SearchBox()->setText(QStringLiteral("ef"));  // "e" and "f" both occur, "ef" nowhere
    QTest::keyClick(list->SearchBox(), Qt::Key_Return);
    EXPECT_TRUE(list->Results().isEmpty());
}

// Deleting page 0 moves the commented page from index 1 to index 0. No events are pumped between
// the edit and the checks, so the list has to update within the DeletePages call; an update put
// off to the event loop would fail here.
TEST_F(PanesTest, TheListIsReadAgainAtOnceAfterAPageEdit)
{
    IDocument* document = Open(MakePdf(ScratchDir("comments") + "/edit.pdf", {612, 612}));
    AddComment(document, 1, "on the second page");
    auto* list = Show<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    ASSERT_EQ(list->Groups().size(), 1);
    EXPECT_EQ(list->Groups()[0].page, 1);
    ASSERT_EQ(document->DeletePages(0, 1), 1);
    // No wait for the pane to be shown again: the group follows its page at once.
    ASSERT_EQ(list->Groups().size(), 1);
    EXPECT_EQ(list->Groups()[0].page, 0);
}

TEST_F(PanesTest, ADeleteTheDocumentRefusesLeavesTheEntry)
{
    IDocument* document = Open(MakePdf(ScratchDir("comments") + "/refuse.pdf", {612}));
    AddComment(document, 0, "keep me");
    auto* list = Show<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    ASSERT_EQ(list->Groups().size(), 1);
    // Taken by value: changing the handle below must leave the list's own entry intact, since that
    // one is deleted for real afterwards.
    COrvEdt_NavAnnotListView::Entry entry = list->Groups()[0].entries[0];
    // An entry whose annotation is no longer on the page cannot be deleted: it stays listed.
    entry.handle += 1000;
    EXPECT_FALSE(list->DeleteEntry(entry));
    EXPECT_EQ(list->Groups()[0].entries.size(), 1);
    // A real deletion is one undo step and takes the entry out.
    EXPECT_TRUE(list->DeleteEntry(list->Groups()[0].entries[0]));
    // The deleted entry was the last of its page, so the page's group goes with it instead of
    // staying behind empty.
    EXPECT_TRUE(list->Groups().isEmpty());
    document->GetUndoManager()->Undo();
    // Undo puts the annotation back in the document; pending events are run before the list is
    // expected to show it again.
    Pump(20);
    EXPECT_EQ(list->Groups().size(), 1);
}

TEST_F(PanesTest, ADeleteTheDocumentsPermissionsForbidLeavesTheEntryAndTheComment)
{
    // A file with a comment whose permissions allow neither changes nor comments (no owner
    // password given).
    const QString folder = ScratchDir("comments");
    IDocument* maker = Open(MakePdf(folder + "/open.pdf", {612}));
    AddComment(maker, 0, "keep me");
    // The comment must be in the file on disk, because qpdf makes the restricted copy from that
    // file and not from the open document.
    ASSERT_TRUE(maker->Save());
    QProcess qpdf;
    // Needs the qpdf program on the PATH. The options before "--" set the encryption and the
    // rights, with changing and annotating both turned off; after it come the input and the output
    // file.
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner-secret"), QStringLiteral("256"),
                QStringLiteral("--modify=none"), QStringLiteral("--annotate=n"), QStringLiteral("--"),
                folder + "/open.pdf", folder + "/locked.pdf"});
    // False both when qpdf cannot be started and when it runs longer than 60000 ms; its exit code
    // means something only after this.
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    ASSERT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();
    IDocument* document = Open(folder + "/locked.pdf");
    ASSERT_NE(document, nullptr);
    // The restricted copy must be a document of its own; with the unrestricted one in its place
    // the deletion below would be allowed.
    ASSERT_NE(document, maker);
    auto* list = Show<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    ASSERT_EQ(list->Groups().size(), 1);
    // The refusal is said in a message box, closed here as the user would.
    bool told = false;
    // Has to be queued before DeleteEntry. The modal box runs its own event loop inside that call,
    // and the timer fires there and closes it; started afterwards, the timer would never get its
    // turn, as the call would still be waiting for the box.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            told = true;
            box->close();
        }
    });
    EXPECT_FALSE(list->DeleteEntry(list->Groups()[0].entries[0]));
    EXPECT_TRUE(told);
    ASSERT_EQ(list->Groups().size(), 1);
    EXPECT_EQ(list->Groups()[0].entries.size(), 1);
    // Asks the engine as well as the list: an entry could still be listed although its annotation
    // was gone.
    EXPECT_EQ(document->GetPage(0)->GetAnnotList()->Count(), 1);
    // A refused deletion must not leave an undo step behind, which would undo nothing the user
    // did.
    EXPECT_FALSE(document->GetUndoManager()->CanUndo());
}

TEST_F(PanesTest, AnAttachmentIsAddedListedSavedOutAndDeleted)
{
    const QString folder = ScratchDir("attach");
    IDocument* document = Open(MakePdf(folder + "/a.pdf", {612}));
    auto* pane = Show<COrvEdt_NavAttachmentView>(document, cmd::kNavAttachments);
    ASSERT_NE(pane, nullptr);
    QFile data(folder + "/notes.txt");
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("attached words\n");
    data.close();
    CAttachmentPrompts prompts;
    QStringList messages;
    // The save prompt captures this by reference, so assigning a new path later redirects the next
    // save without setting the prompts again.
    QString saveTo = folder + "/out.txt";
    prompts.chooseFilesToAdd = [&] { return QStringList{folder + "/notes.txt"}; };
    prompts.chooseSavePath = [&](const QString& proposed) {
        EXPECT_EQ(proposed, QStringLiteral("notes.txt"));
        return saveTo;
    };
    prompts.message = [&](const QString& text) { messages.append(text); };
    // Must come before the first action; until then the pane uses its own prompts, which could
    // open real dialogs and hold up the test.
    pane->SetPrompts(prompts);

    pane->OnAdd();
    EXPECT_EQ(pane->CardCount(), 1);
    EXPECT_EQ(document->IsModified(), 1);
    // Selects the card through a real click. OnSaveAs and OnDelete take no argument: they work on
    // the selected card.
    QTest::mouseClick(pane, Qt::LeftButton, {}, pane->CardRect(0).center());
    EXPECT_EQ(pane->Selected(), 0);
    pane->OnSaveAs();
    QFile out(saveTo);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("attached words\n"));
    EXPECT_TRUE(messages.isEmpty());

    // A save that fails is reported.
    saveTo = folder + "/no-such-folder/out.txt";
    // The target's folder does not exist, so the file cannot be created. The message list was
    // empty up to here, so exactly one message belongs to this failure.
    pane->OnSaveAs();
    EXPECT_EQ(messages.size(), 1);

    // Saved with the document and listed after reopening.
    ASSERT_TRUE(document->Save());
    // A second program reads the saved file, so the check does not rest on the engine that wrote
    // it.
    EXPECT_TRUE(QpdfAccepts(folder + "/a.pdf"));
    document->SetModified(0);
    // The modified flag was cleared just before, so the 1 found below can only come from the
    // deletion.
    pane->OnDelete();
    EXPECT_EQ(pane->CardCount(), 0);
    EXPECT_EQ(document->IsModified(), 1);
}

TEST_F(PanesTest, ScriptAttachmentsAreRefusedNeitherWrittenNorHandedOn)
{
    const QString folder = ScratchDir("attach");
    const QString path = MakePdf(folder + "/evil.pdf", {612});
    // Two scripts, one named as a text file.
    {
        IDocument* maker = Open(path);
        // Attaches through the engine and not through the pane's OnAdd, so whatever the pane does
        // when adding files plays no part in this test.
        EngineRef<IPD_AttachmentMgr> manager(PDSDK_CreateAttachmentMgr(maker->GetEngineDocument()));
        for (const char* name : {"escaped.txt", "run.sh"}) {
            const QString file = QDir(folder).filePath(QFileInfo(QString::fromUtf8(name)).fileName());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\necho no\n");
            f.close();
            // A result of 0 or more counts as success. Both files hold the same script, so the
            // name escaped.txt shows that the contents decide and not the extension.
            ASSERT_GE(manager->AddAttachment(QFile::encodeName(file).constData(), "", nullptr, nullptr), 0);
        }
        manager.reset();
        ASSERT_TRUE(maker->Save());
        maker->SetModified(0);
    }
    // The document opened in the block above is still open, and this is that same one, not a fresh
    // reading of the file. value(0) gives null instead of failing when the list is empty.
    IDocument* document = app->GetOpenDocuments().value(0);
    auto* pane = Show<COrvEdt_NavAttachmentView>(document, cmd::kNavAttachments);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->CardCount(), 2);
    CAttachmentPrompts prompts;
    QStringList messages, confirms, opened;
    prompts.message = [&](const QString& text) { messages.append(text); };
    // Answers yes, so if nothing is opened the cause is the refusal and not a declined question.
    prompts.confirm = [&](const QString& text) {
        confirms.append(text);
        return true;
    };
    prompts.openExternally = [&](const QString& file) { opened.append(file); };
    pane->SetPrompts(prompts);
    // Both files start with "#!": each is refused, never written, never handed on.
    pane->Select(0);
    pane->OnOpen();
    pane->Select(1);
    pane->OnOpen();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(opened.isEmpty());
    // The refusal comes before the question: the user is not even asked about a script.
    EXPECT_TRUE(confirms.isEmpty());
    // The temporary folder's path is still empty after both attempts, as nothing had to be written
    // out.
    EXPECT_TRUE(pane->TemporaryFolder().isEmpty());
}

// The real question whether another program may open the attachment: Enter answers No.
TEST_F(PanesTest, EnterAtTheQuestionToOpenAnAttachmentElsewhereOpensNothing)
{
    const QString folder = ScratchDir("attach-default");
    QFile text(folder + "/plain.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just words");
    text.close();
    IDocument* document = Open(MakePdf(folder + "/doc.pdf", {612}));
    auto* pane = Show<COrvEdt_NavAttachmentView>(document, cmd::kNavAttachments);
    ASSERT_NE(pane, nullptr);
    // Starts from the pane's current prompts and replaces all that the test needs except confirm,
    // so the actual dialog and its default button are what gets tested.
    CAttachmentPrompts prompts = pane->Prompts();  // the real question dialog
    QStringList opened;
    int asked = 0;
    prompts.chooseFilesToAdd = [&] { return QStringList{folder + "/plain.txt"}; };
    prompts.message = [](const QString&) {};
    prompts.openExternally = [&](const QString& file) { opened.append(file); };
    pane->SetPrompts(prompts);
    pane->OnAdd();
    pane->Select(0);
    // Queued before OnOpen so that it runs in the event loop of the question box. The ASSERT
    // inside ends only the lambda, not the test.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        ++asked;
        QTest::keyClick(box, Qt::Key_Return);
    });
    pane->OnOpen();
    // Without this the test would also pass if no question came up at all and nothing was opened
    // for another reason.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PanesTest, ANonPdfAttachmentOpensOnlyAfterConfirmingFromAPrivateFolderRemovedAfterwards)
{
    const QString folder = ScratchDir("attach");
    QFile text(folder + "/plain.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just words");
    text.close();
    IDocument* document = Open(MakePdf(folder + "/doc.pdf", {612}));
    auto* pane = Show<COrvEdt_NavAttachmentView>(document, cmd::kNavAttachments);
    ASSERT_NE(pane, nullptr);
    CAttachmentPrompts prompts;
    QStringList opened;
    // The confirm prompt reads this by reference: the first OnOpen is answered no, the second yes,
    // with the same prompts in place.
    bool yes = false;
    prompts.chooseFilesToAdd = [&] { return QStringList{folder + "/plain.txt"}; };
    prompts.confirm = [&](const QString&) { return yes; };
    prompts.message = [](const QString&) {};
    prompts.openExternally = [&](const QString& file) { opened.append(file); };
    pane->SetPrompts(prompts);
    pane->OnAdd();
    pane->Select(0);
    pane->OnOpen();
    EXPECT_TRUE(opened.isEmpty());
    yes = true;
    pane->OnOpen();
    // One path in total after two attempts, so the declined one handed nothing on. The stub merely
    // records the path; no other program is started.
    ASSERT_EQ(opened.size(), 1);
    const QString tempFolder = pane->TemporaryFolder();
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), tempFolder);
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), QStringLiteral("plain.txt"));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(tempFolder).constData(), &info), 0);
    // The mask drops the file type bits from st_mode. 0700 leaves read, write and search to the
    // owner and nothing to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The folder goes with the pane (the tab closing, or a reload making the panes anew).
    delete Panel(document);
    // The pane was destroyed along with its panel, so only the path copied earlier may be used
    // from here on.
    EXPECT_FALSE(QFileInfo::exists(tempFolder));
}

// A one-page PDF whose only attachment is named by the document as name says.
static QString MakePdfWithAttachmentNamed(const QString& path, const QByteArray& name, const QByteArray& data)
{
    // The position in the list is the object number, counted from 1: "4 0 R" is the fourth body,
    // the Filespec, and "5 0 R" the stream, so inserting or moving a body means renumbering the
    // references. The name goes into PDF literal strings as it is, so it must not hold unbalanced
    // parentheses or backslashes. /Length counts the data alone: "just words" gives 10, without
    // the line break before endstream.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(" + name + ") 4 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        "<< /Type /Filespec /F (" + name + ") /UF (" + name + ") /EF << /F 5 0 R >> >>",
        "<< /Type /EmbeddedFile /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream",
    };
    std::vector<std::string> bodies;
    for (const QByteArray& object : objects)
        bodies.push_back(object.toStdString());
    // An empty path tells the caller that writing failed; on success the path comes back, so the
    // call can stand directly inside Open.
    if (!orvend::test::WritePdf(QFile::encodeName(path).toStdString(), bodies))
        return QString();
    return path;
}

TEST_F(PanesTest, AnAttachmentNamedWithAPathIsWrittenUnderItsBaseNameOnlyAndItsDescriptionMarksTheDocument)
{
    const QString folder = ScratchDir("attach");
    // Named to climb out of whatever folder it is written into, into a folder of the test's.
    const QByteArray climbing = "../../../../../../../../.." + QFile::encodeName(folder) + "/escaped.txt";
    IDocument* document = Open(MakePdfWithAttachmentNamed(folder + "/named.pdf", climbing, "just words"));
    ASSERT_NE(document, nullptr);
    auto* pane = Show<COrvEdt_NavAttachmentView>(document, cmd::kNavAttachments);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->CardCount(), 1);
    CAttachmentPrompts prompts;
    QStringList opened, proposed;
    prompts.confirm = [](const QString&) { return true; };
    prompts.message = [](const QString&) {};
    prompts.openExternally = [&](const QString& file) { opened.append(file); };
    // Records the proposed name and returns no path, as the check is about the proposal and not
    // about a saved file.
    prompts.chooseSavePath = [&](const QString& name) {
        proposed.append(name);
        return QString();
    };
    prompts.editDescription = [](const QString&, QString* edited) {
        *edited = QStringLiteral("new words");
        return true;
    };
    pane->SetPrompts(prompts);
    pane->Select(0);
    pane->OnOpen();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), pane->TemporaryFolder());
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), QStringLiteral("escaped.txt"));
    // This is where the file would land if the ".." parts were followed: going up from the root
    // stays at the root, and the rest of the name then leads down into the test's folder.
    EXPECT_FALSE(QFileInfo::exists(folder + "/escaped.txt"));
    pane->OnSaveAs();
    EXPECT_EQ(proposed, QStringList{QStringLiteral("escaped.txt")});
    // A new description is a change to the file.
    document->SetModified(0);
    // The flag was cleared on the line before, so opening and saving out cannot be what marks the
    // document.
    pane->OnEditDescription();
    EXPECT_EQ(document->IsModified(), 1);
}

TEST_F(PanesTest, ALongCommentGetsTheHeightItsPaintedTextNeeds)
{
    IDocument* document = Open(MakePdf(ScratchDir("comments") + "/long.pdf", {612}));
    QByteArray text;
    // 60 times 15 characters makes 900, far more than one line of the pane can take.
    for (int i = 0; i < 60; ++i)
        text += "wrapping words ";
    AddComment(document, 0, text.constData());
    auto* list = Show<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    // A reference into the list's own entries, valid only while the list is not read again; no
    // events are run after this point.
    const COrvEdt_NavAnnotListView::Entry& entry = list->Groups()[0].entries[0];
    // The text is painted from 24 pixels inside the left edge to 24 inside the right edge,
    // 48 pixels below the entry's top: the entry must be tall enough for it there.
    QFont font;
    // Must equal the size the list paints comments with, or the measured height says nothing about
    // the entry.
    font.setPixelSize(16);
    // The width loses 24 pixels on each side, 48 together. The height of 100000 is just room
    // enough that it never limits the wrapped text.
    const QRect painted = QFontMetrics(font).boundingRect(
        QRect(0, 0, entry.rect.width() - 48, 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, QString::fromUtf8(text));
    // A lower bound: text 200 pixels high needs an entry of at least 248. The exact height is
    // checked in the test of word boundaries.
    EXPECT_GE(entry.rect.height(), 48 + painted.height());
}

TEST_F(PanesTest, ManyAttachmentsScroll)
{
    const QString folder = ScratchDir("attach");
    IDocument* document = Open(MakePdf(folder + "/many.pdf", {612}));
    auto* pane = Show<COrvEdt_NavAttachmentView>(document, cmd::kNavAttachments);
    ASSERT_NE(pane, nullptr);
    QStringList files;
    for (int i = 0; i < 30; ++i) {
        files.append(folder + QStringLiteral("/file%1.txt").arg(i));
        // The file object ends with each round of the loop, which closes the file and flushes it
        // before OnAdd reads it.
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    CAttachmentPrompts prompts;
    prompts.chooseFilesToAdd = [&] { return files; };
    pane->SetPrompts(prompts);
    pane->OnAdd();
    ASSERT_EQ(pane->CardCount(), 30);
    const QRect last = pane->CardRect(29);
    // Proves that the cards overflow the pane; if all 30 fitted, the check after scrolling would
    // pass without any scrolling.
    EXPECT_GT(last.bottom(), pane->height());
    for (int i = 0; i < 40; ++i) {
        const QPointF at(pane->width() / 2.0, pane->height() / 2.0);
        // An angle delta of -120 is one notch of an ordinary wheel towards the user, which scrolls
        // down. The 40 notches are meant to be ample for reaching the last card.
        QWheelEvent wheel(at, pane->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane, &wheel);
    }
    // CardRect follows the scroll position, so the same card now ends inside the pane.
    EXPECT_LE(pane->CardRect(29).bottom(), pane->height());
}

// An attachment without a date shows none on its card, not the time the card was painted.
TEST_F(PanesTest, AnAttachmentWithoutADateShowsNoDate)
{
    const QString folder = ScratchDir("attachdate");
    IDocument* document = Open(MakePdf(folder + "/d.pdf", {612}));
    auto* pane = Show<COrvEdt_NavAttachmentView>(document, cmd::kNavAttachments);
    ASSERT_NE(pane, nullptr);
    QFile data(folder + "/undated.txt");
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("no date\n");
    data.close();
    // Adds through the pane's own manager, because the indexes found below are passed to the
    // pane's DateTextOf and must refer to the same list.
    IPD_AttachmentMgr* manager = pane->Manager();
    ASSERT_NE(manager, nullptr);
    const QByteArray path = QFile::encodeName(folder + "/undated.txt");
    ASSERT_GE(manager->AddAttachment(path.constData(), "", nullptr, nullptr), 0);
    // The same file again, this time with a PDF date string: 5 March 2024, 09:07:02. The undated
    // one beside it shows that the date text follows the attachment and not the clock.
    ASSERT_GE(manager->AddAttachment(path.constData(), "", nullptr, "D:20240305090702"), 0);
    // The list is in name order: the second is "undated (2).txt".
    int undated = -1, dated = -1;
    // Any name other than undated.txt counts as the dated one, which works because the document
    // has just these two. Both indexes start at -1, so one that is not found fails the checks
    // below.
    for (int i = 0; i < manager->CountAttachments(1); ++i)
        (QString::fromUtf8(manager->GetFileName(i)) == QStringLiteral("undated.txt") ? undated : dated) = i;
    ASSERT_GE(undated, 0);
    ASSERT_GE(dated, 0);
    EXPECT_EQ(pane->DateTextOf(undated), QString());
    // The date may be written with a four-digit or a two-digit year, so either form is accepted.
    EXPECT_TRUE(pane->DateTextOf(dated).contains(QStringLiteral("2024")) ||
                pane->DateTextOf(dated).contains(QStringLiteral("24")))
        << pane->DateTextOf(dated).toStdString();
}

// Each entry shows the picture of its annotation's kind at its top left; a text markup without
// a text of its own shows the page text it marks.
TEST_F(PanesTest, AnEntryShowsItsKindsPictureAndAMarkupTheTextItMarks)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("comments") + "/kinds.pdf", {QStringLiteral("Hello world")}));
    AddComment(document, 0, "a square");
    IPD_Annot* highlight = document->GetPage(0)->GetAnnotList()->CreateAnnot(PD_ANNOT_HIGHLIGHT);
    ASSERT_NE(highlight, nullptr);
    // Corners in the order top left, top right, bottom left, bottom right, with y growing upwards:
    // a box from x 70 to 200 and y 715 to 735, around the line of text on the page.
    const PointF quad[4] = {{70, 735}, {200, 735}, {70, 715}, {200, 715}};
    highlight->SetPoints(quad, 4, 0);
    auto* list = Show<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    ASSERT_EQ(list->Groups().size(), 1);
    ASSERT_EQ(list->Groups()[0].entries.size(), 2);
    // The highlight was created second and was given no contents, so this text can only have been
    // taken from the page under its corners.
    EXPECT_EQ(list->Groups()[0].entries[1].contents, QStringLiteral("Hello world"));

    // Entry rects are used directly as pixel positions in this image, which holds at a device
    // pixel ratio of 1.
    const QImage shot = list->grab().toImage();
    for (const COrvEdt_NavAnnotListView::Entry& entry : list->Groups()[0].entries) {
        SCOPED_TRACE(entry.subtype);
        EXPECT_FALSE(list->KindIcon(entry.subtype).isNull());
        // Something other than the entry's ground is painted where the picture goes.
        const QRect icon(entry.rect.left() + 12, entry.rect.top() + 12, 24, 24);
        // The ground colour is sampled 2 pixels inside the corner, clear of both the entry's edge
        // and the picture, which begins 12 pixels in.
        const QColor ground = shot.pixelColor(entry.rect.left() + 2, entry.rect.top() + 2);
        bool painted = false;
        for (int y = icon.top(); y <= icon.bottom() && !painted; ++y)
            for (int x = icon.left(); x <= icon.right() && !painted; ++x)
                painted = shot.pixelColor(x, y) != ground;
        EXPECT_TRUE(painted);
    }
}

// A comment's text wraps between words: the entry is as tall as the lines that breaking at word
// boundaries makes.
TEST_F(PanesTest, ACommentWrapsAtWordBoundaries)
{
    IDocument* document = Open(MakePdf(ScratchDir("comments") + "/words.pdf", {612}));
    QByteArray text;
    for (int i = 0; i < 12; ++i)
        text += "wrapping words carefully ";
    // Drops the last space; otherwise split would yield an empty word at the end, which could
    // count as one more line.
    text = text.trimmed();
    AddComment(document, 0, text.constData());
    auto* list = Show<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    const COrvEdt_NavAnnotListView::Entry& entry = list->Groups()[0].entries[0];
    QFont font;
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    const int width = entry.rect.width() - 48;
    // Greedy filling, word by word.
    int lines = 1;
    QString line;
    for (const QString& word : QString::fromUtf8(text).split(u' ')) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        // A word opens a new line only if the current one already holds something, so a word wider
        // than the whole width still takes one line and not an empty one before it. For example,
        // at width 200, if "wrapping words carefully" measures 180 and one more "wrapping" makes
        // 250, lines goes up by one and that word starts the next line.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            ++lines;
            line = word;
        } else {
            line = longer;
        }
    }
    // With fewer lines, breaking in the middle of words could give the same count and the
    // comparison would show little.
    ASSERT_GT(lines, 2);
    // 48 pixels above the text and 12 below it: 5 lines at a spacing of 19 give 48 + 95 + 12 =
    // 155. The match is exact, so changing either margin, the font size or the way of wrapping in
    // the list shows up here.
    EXPECT_EQ(entry.rect.height(), 48 + lines * metrics.lineSpacing() + 12);
}
