// Saving: Save and Save As with each protection mode, the files reopening with exactly the chosen
// passwords and permissions and passing qpdf --check, and failed or cancelled saves leaving the
// original file byte for byte as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

#include "app/Host.h"
#include "services/LangService.h"
#include "document/DocumentTestSupport.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Document.h"
#include "uikit/ProgressPopup.h"
#include "uikit/UiCommandEvent.h"

using namespace doctest;

namespace {

// The order of the entries is the result: a finished save logs "before" and "after", a failed or
// cancelled one stops at "before", and a save given up in the file dialog logs nothing.
class SaveListener : public IDocumentListener {
public:
    QStringList log;
    void OnDocumentActivated(IDocument*) override {}
    void OnDocumentDeactivated(IDocument*) override {}
    void OnDocumentClosing(IDocument*) override { log << QStringLiteral("closing"); }
    void OnBeforeSave(IDocument*) override { log << QStringLiteral("before"); }
    void OnAfterSave(IDocument*) override { log << QStringLiteral("after"); }
};

// Every test starts with a three-page file in a folder of its own, opened and marked as modified.
// A save that works clears the mark, and one that fails has to leave it.
class DocumentSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        App()->AddDocumentListener(&listener);
        dir = ScratchDir("save-");
        original = MakePdf(dir + "/original.pdf");
        document = docTemplate.OpenDocumentFile(original);
        ASSERT_NE(document, nullptr);
        document->SetModified(1);
    }
    void TearDown() override { App()->RemoveDocumentListener(&listener); }

    // The chooser answers the given path and counts how often it was asked.
    void ChooseFile(const QString& path)
    {
        // The path is captured by value, as the chooser outlives this call. An empty path is how
        // it answers that the user cancelled.
        document->SetSaveFileChooser([this, path](const QString&) {
            ++chooserCalls;
            return path;
        });
    }
    // Opens path with password: the load status, owner rights and permissions.
    struct Opened {
        // Status starts at -1 and the rest at 0, so a file that does not load reports no rights.
        int status = -1;
        int ownerRights = 0;
        int permissions = 0;
        int encrypted = 0;
    };
    // Loads the file into a new engine document, apart from the one under test, so the answer
    // comes from the bytes on disk and not from what the open document remembers.
    static Opened Open(const QString& path, const QString& password)
    {
        EngineRef<IPD_Document> engine(PDSDK_NewDocument());
        // An empty password is passed as null, which means that none was given.
        engine->SetPassword(password.isEmpty() ? nullptr : password.toUtf8().constData());
        Opened opened;
        opened.status = engine->Load(path.toUtf8().constData(), 0);
        if (opened.status == PD_LOAD_OK) {
            opened.ownerRights = engine->HasOwnerRights();
            opened.permissions = engine->GetPermissions();
            opened.encrypted = engine->IsEncrypted();
        }
        return opened;
    }

    SaveListener listener;
    QString dir;
    QString original;
    COrvEdt_MultiDocTemplate docTemplate{Services()};
    COrvendPDFDoc* document = nullptr;
    int chooserCalls = 0;
};

TEST_F(DocumentSaveTest, SaveWritesTheOwnFileAndLeavesNoTemporaryFile)
{
    QList<int> tabMarks;
    // Connected after SetUp marked the document as modified, so the list holds just the change
    // that the save makes.
    QObject::connect(document, &COrvendPDFDoc::TabTitleChanged,
                     [&tabMarks](const QString&, int modified, int) { tabMarks << modified; });
    const QByteArray before = ReadBytes(original);
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(listener.log, (QStringList{"before", "after"}));
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(tabMarks, QList<int>{0});
    EXPECT_NE(ReadBytes(original), before);  // the modification date at least
    EXPECT_TRUE(QpdfAccepts(original));
    // Hidden files are listed too, since a temporary file beside the original could be one.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"original.pdf"});
    // The document reads from the written file and saves again.
    EXPECT_EQ(document->GetPageCount(), 3);
    EXPECT_TRUE(document->Save());
    EXPECT_EQ(PageWidthsOfFile(original), (QList<int>{200, 300, 400}));
}

// The key length counts bytes: 5 for the 40-bit case, 16 for 128 and 32 for 256.
struct ProtectionCase {
    const char* name;
    int cipher;
    int keyLength;
    bool openPassword;
    bool permissionPassword;
};

TEST_F(DocumentSaveTest, SaveWithPasswordsReopensWithExactlyThosePasswords)
{
    const ProtectionCase cases[] = {
        {"RC4 40", 1, 5, true, true},
        {"RC4 128", 1, 16, true, false},
        {"AES 128", 2, 16, false, true},
        {"AES 256", 3, 32, true, true},
    };
    // The cases run on one document in turn, so each save after the first starts from a file the
    // previous case protected, and no earlier password may linger.
    for (const ProtectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        DocSecuritySettings& security = *document->GetSecurity();
        security.mode = DocSecuritySettings::SetPasswords;
        // Both password texts are filled in for every case; the two flags alone decide which of
        // them reach the file.
        security.openPasswordSet = c.openPassword;
        security.permissionPasswordSet = c.permissionPassword;
        security.openPassword = QStringLiteral("open-pw");
        security.permissionPassword = QStringLiteral("perm-pw");
        security.cipher = c.cipher;
        security.keyLength = c.keyLength;
        security.permissions = 0x4 | 0x10;  // print and copy only
        security.encryptMetadata = 1;
        document->SetModified(1);
        ASSERT_TRUE(document->Save());

        // A file with only a permissions password opens for anyone, though with limited rights, so
        // no password is asked for in that case.
        EXPECT_EQ(Open(original, QString()).status, c.openPassword ? PD_LOAD_PASSWORD : PD_LOAD_OK);
        if (c.openPassword) {
            EXPECT_EQ(Open(original, QStringLiteral("wrong")).status, PD_LOAD_PASSWORD);
            const Opened user = Open(original, QStringLiteral("open-pw"));
            EXPECT_EQ(user.status, PD_LOAD_OK);
            // Without a permissions password the open password is the owner's too: an empty
            // owner password would open the file in every other reader.
            EXPECT_EQ(user.ownerRights, c.permissionPassword ? 0 : 1);
            if (c.permissionPassword) {
                // The mask drops the sign bits above bit 12. What is left has to be 0x4 + 0x10 +
                // 0xC0 = 0xD4, so bits 9 to 12 have to come back clear as well.
                EXPECT_EQ(user.permissions & 0xFFF, (0x4 | 0x10 | 0xC0));  // bits 7-8 are always set
            }
        }
        if (c.permissionPassword) {
            const Opened owner = Open(original, QStringLiteral("perm-pw"));
            EXPECT_EQ(owner.status, PD_LOAD_OK);
            EXPECT_EQ(owner.ownerRights, 1);
        }
        // Of the two passwords the document keeps the one with owner rights, which lets it reopen
        // its own file without losing any.
        EXPECT_EQ(document->GetOpenPassword(),
                  c.permissionPassword ? QStringLiteral("perm-pw") : QStringLiteral("open-pw"));
        EXPECT_TRUE(QpdfAccepts(original, c.permissionPassword ? "perm-pw" : "open-pw"));
        // The document keeps working on the protected file.
        EXPECT_EQ(document->GetPageCount(), 3);
    }
}

TEST_F(DocumentSaveTest, RemovingSecurityWritesAnOpenFileAndForgetsThePassword)
{
    DocSecuritySettings& security = *document->GetSecurity();
    security.mode = DocSecuritySettings::SetPasswords;
    security.openPasswordSet = 1;
    security.openPassword = QStringLiteral("pw");
    security.cipher = 2;
    security.keyLength = 16;
    // In binary, -4 has every bit set but the lowest two, so no permission is withheld.
    security.permissions = -4;
    ASSERT_TRUE(document->Save());
    // Makes sure the file really was protected; otherwise the removal below would prove nothing.
    ASSERT_EQ(Open(original, QString()).status, PD_LOAD_PASSWORD);

    // The reference taken before the first save still reaches the document's settings, so changing
    // the mode here is enough for the next one.
    security.mode = DocSecuritySettings::RemoveSecurity;
    document->SetModified(1);
    ASSERT_TRUE(document->Save());
    const Opened opened = Open(original, QString());
    EXPECT_EQ(opened.status, PD_LOAD_OK);
    EXPECT_EQ(opened.encrypted, 0);
    EXPECT_TRUE(document->GetOpenPassword().isEmpty());
    EXPECT_TRUE(QpdfAccepts(original));
}

TEST_F(DocumentSaveTest, SaveAsMakesTheDocumentBelongToTheWrittenFile)
{
    const QByteArray before = ReadBytes(original);
    const QString copy = dir + "/copy";  // the extension is added
    ChooseFile(copy);
    DocSecuritySettings& security = *document->GetSecurity();
    security.mode = DocSecuritySettings::SetPasswords;
    // With only this password set the copy opens without one; "owner" is what gives the owner
    // rights checked below.
    security.permissionPasswordSet = 1;
    security.permissionPassword = QStringLiteral("owner");
    security.cipher = 3;
    security.keyLength = 32;
    security.permissions = -4;
    ASSERT_TRUE(document->SaveAs());
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(ReadBytes(original), before);
    // Path, title and modified mark change together, because from here on the document belongs to
    // the copy.
    EXPECT_EQ(document->GetPathName(), copy + ".pdf");
    EXPECT_EQ(document->GetTitle(), QStringLiteral("copy.pdf"));
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(Open(copy + ".pdf", QStringLiteral("owner")).ownerRights, 1);
    EXPECT_TRUE(QpdfAccepts(copy + ".pdf", "owner"));

    // A later Save writes the copy, never the original.
    security.mode = DocSecuritySettings::KeepSecurity;
    // KeepSecurity sets no new protection, and "owner" has to go on opening the copy after this
    // save.
    document->SetModified(1);
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(ReadBytes(original), before);
    EXPECT_EQ(Open(copy + ".pdf", QStringLiteral("owner")).status, PD_LOAD_OK);
}

TEST_F(DocumentSaveTest, SaveAsOntoItsOwnFileKeepsItWhole)
{
    // Source and target are the same file, so a save that emptied the target first would lose the
    // pages it had yet to read.
    ChooseFile(original);
    ASSERT_TRUE(document->SaveAs());
    EXPECT_TRUE(QpdfAccepts(original));
    EXPECT_EQ(PageWidthsOfFile(original), (QList<int>{200, 300, 400}));
}

TEST_F(DocumentSaveTest, CancelledFileDialogSavesNothing)
{
    ChooseFile(QString());
    const QByteArray before = ReadBytes(original);
    EXPECT_FALSE(document->SaveAs());
    // The dialog comes before the listeners are told, so they hear nothing of a save that never
    // began.
    EXPECT_TRUE(listener.log.isEmpty());
    EXPECT_EQ(ReadBytes(original), before);
    EXPECT_EQ(document->IsModified(), 1);
}

TEST_F(DocumentSaveTest, AFailedSaveAsSaysSoAndChangesNothing)
{
    // A plain file stands where the path needs a folder. Nothing can be created beneath it,
    // whatever rights the user has, so the save also fails for root.
    QFile blocker(dir + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ChooseFile(dir + "/not-a-folder/copy.pdf");
    const QByteArray before = ReadBytes(original);
    // Has to be in place before the save, which does not return until its message box has been
    // answered.
    ModalDriver driver({AcceptDialog()});
    EXPECT_FALSE(document->SaveAs());
    EXPECT_EQ(driver.Seen(), QStringList{"QMessageBox"});
    EXPECT_EQ(ReadBytes(original), before);
    // The document moves to the new path only after the file is written, so here it still belongs
    // to the original.
    EXPECT_EQ(document->GetPathName(), original);
    EXPECT_EQ(document->IsModified(), 1);
    EXPECT_EQ(listener.log, QStringList{"before"});
}

TEST_F(DocumentSaveTest, RefusedProtectionNeverWritesTheFile)
{
    DocSecuritySettings& security = *document->GetSecurity();
    security.mode = DocSecuritySettings::SetPasswords;
    security.openPasswordSet = 1;
    security.openPassword = QStringLiteral("pw");
    security.cipher = 9;  // no such cipher
    security.keyLength = 16;
    // Taken before the save: the refusal has to come before a single byte of the original is
    // touched.
    const QByteArray before = ReadBytes(original);
    ModalDriver driver({AcceptDialog()});
    EXPECT_FALSE(document->Save());
    EXPECT_EQ(driver.Seen(), QStringList{"QMessageBox"});
    EXPECT_EQ(ReadBytes(original), before);
    EXPECT_EQ(document->IsModified(), 1);
    // A password that never reached a file must not be remembered, or the document would try to
    // open its unprotected file with it.
    EXPECT_TRUE(document->GetOpenPassword().isEmpty());
}

TEST_F(DocumentSaveTest, CancelInTheProgressWindowLeavesTheFileUntouched)
{
    const QByteArray before = ReadBytes(original);
    // Runs inside the save, when the progress window first handles its events.
    QTimer::singleShot(0, [] {
        // The save creates its progress window itself, so the test has to look for it among the
        // top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<CProgressPopup*>(widget)) {
                // An event on the stack will do, as sendEvent delivers it before returning;
                // postEvent would need one on the heap.
                CUiCommandEvent cancel(CProgressPopup::kCancelCommand);
                QApplication::sendEvent(popup, &cancel);
            }
    });
    EXPECT_FALSE(document->Save());
    EXPECT_EQ(ReadBytes(original), before);
    EXPECT_EQ(document->IsModified(), 1);
    EXPECT_EQ(listener.log, QStringList{"before"});
    // The part written before the cancel has to be gone as well, hidden files included.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"original.pdf"});
}

TEST_F(DocumentSaveTest, AnUntitledDocumentAsksForItsFileOnce)
{
    COrvendPDFDoc* untitled = docTemplate.NewDocument(612, 792, 2, QStringLiteral("Report"));
    ASSERT_NE(untitled, nullptr);
    int asked = 0;
    const QString target = dir + "/report.pdf";
    // Capturing by reference works because the chooser runs inside Save(), while the test's
    // variables are alive.
    untitled->SetSaveFileChooser([&](const QString& proposed) {
        ++asked;
        EXPECT_EQ(proposed, QStringLiteral("Report"));
        return target;
    });
    ASSERT_TRUE(untitled->Save());
    EXPECT_FALSE(untitled->IsUntitled());
    EXPECT_EQ(untitled->GetPathName(), target);
    EXPECT_EQ(untitled->GetTitle(), QStringLiteral("report.pdf"));
    untitled->SetModified(1);
    // The first save gave the document a path, so this one goes straight to the file and the count
    // stays at one.
    ASSERT_TRUE(untitled->Save());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PageWidthsOfFile(target), (QList<int>{612, 612}));
    EXPECT_TRUE(QpdfAccepts(target));
}

// ---- a failed save says why ----

// Runs fn as the unprivileged user when the tests run as root (who may write anywhere).
void AsUnprivileged(const std::function<void()>& fn)
{
    // Only the effective user changes. The real one stays root, which is what allows the switch
    // back after fn. If the switch fails, the ASSERT returns before fn has run.
    const uid_t was = ::geteuid();
    if (was == 0) {
        ASSERT_EQ(0, ::seteuid(65534));
    }
    fn();
    if (was == 0) {
        ASSERT_EQ(0, ::seteuid(was));
    }
}

// Runs fn with files limited to limit bytes, as a full disk would: writes beyond fail (EFBIG).
void WithFileSizeLimit(rlim_t limit, const std::function<void()>& fn)
{
    rlimit old{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old));
    // A copy with only the soft limit lowered. The hard limit stays as it was, so the old value
    // can be set again afterwards.
    rlimit limited = old;
    limited.rlim_cur = limit;
    // By default this signal ends the process. Ignored, it lets the write fail with an error the
    // save can report, so it has to be set before the limit.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    fn();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Comes after the limit is lifted; the other way round, a write in between could still end the
    // process.
    std::signal(SIGXFSZ, oldHandler);
}

struct SaveFailureCase {
    // Also picks the branch in the test body, where any name but the first two runs into the size
    // limit.
    const char* name;
    unsigned reasonTextId;  // the reason the message names
    const char* systemWords;  // strerror's words in its details
};

class SaveFailureMessage : public testing::TestWithParam<SaveFailureCase> {};

// The message names the file and the reason in the user's language (it used to say only "save
// failed: path"); the system's own words are its details. The document stays modified.
TEST_P(SaveFailureMessage, SaysWhyTheSaveFailed)
{
    const SaveFailureCase& c = GetParam();
    // A folder of its own, so that one case can lock it and another remove it without touching the
    // rest of the scratch directory.
    const QString folder = ScratchDir("save-fail-") + "/folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The parentheses make a list of 200 pages, each 300 wide; the size limit below needs a file
    // this long.
    const QString target = MakePdf(folder + "/doc.pdf", PdfSpec{.widths = QList<float>(200, 300.0f)});
    COrvEdt_MultiDocTemplate docTemplate(Services());
    COrvendPDFDoc* document = docTemplate.OpenDocumentFile(target);
    ASSERT_NE(document, nullptr);
    document->SetModified(1);

    QString text, reason, details;
    // The texts are copied out while the box is open, since it may be gone by the time Save()
    // returns.
    ModalDriver driver({[&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        text = box->text();
        reason = box->informativeText();
        details = box->detailedText();
        dialog->accept();
    }});
    // Starts as true so that a save that never ran, because the change of user or limit failed,
    // does not pass for a failed one.
    bool saved = true;
    const std::string name = c.name;
    if (name == "no_permission") {
        // The write right is missing, so no new file can be created in the folder. Read and
        // execute for others let the unprivileged user still reach the document.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        AsUnprivileged([&] { saved = document->Save(); });
        // The right comes back outside the switched call, so that the scratch directory can be
        // cleared away later.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (name == "folder_gone") {
        // Removed with the document already open, so only the writing meets the missing folder.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        saved = document->Save();
    } else {
        // The limit would leave each of the 200 pages about 20 bytes, so the writing fails
        // partway, as on a full disk.
        WithFileSizeLimit(4096, [&] { saved = document->Save(); });
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(driver.Seen(), QStringList{"QMessageBox"});
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(target))) << text.toStdString();
    EXPECT_EQ(reason, LoadLangString("OrvendPDF", c.reasonTextId));
    // If the id had no text, both sides of the comparison above could be empty and still agree.
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(details.contains(QString::fromLatin1(c.systemWords))) << details.toStdString();
    EXPECT_EQ(document->IsModified(), 1);
}

INSTANTIATE_TEST_SUITE_P(Reasons, SaveFailureMessage,
                         testing::Values(SaveFailureCase{"no_permission", 34493, "Permission denied"},
                                         SaveFailureCase{"folder_gone", 34495, "No such file or directory"},
                                         SaveFailureCase{"no_room", 34494, "File too large"}),
                         [](const testing::TestParamInfo<SaveFailureCase>& info) {
                             // The name becomes part of the test's own, where gtest accepts only
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// A save onto a file system mounted read-only says so, not that a permission is missing: no
// permission would help. The test runs itself again in a mount namespace of its own (unshare),
// where a read-only tmpfs covers a folder.
TEST(SaveOntoAReadOnlyFileSystem, SaysTheFileSystemIsReadOnly)
{
    constexpr const char* kFolderVariable = "ORVEND_TEST_READ_ONLY_FOLDER";
    // Has to match the suite and test name above exactly: it is both the filter for the second run
    // and the text looked for in its output.
    const std::string name = "SaveOntoAReadOnlyFileSystem.SaysTheFileSystemIsReadOnly";
    // The variable is set only in the second run, which does the real check here and returns. The
    // first run finds it missing and goes on to start the second.
    if (const char* folder = std::getenv(kFolderVariable)) {
        // The source lies in an ordinary writable folder, so only the target can make the save
        // fail.
        const QString source = MakePdf(ScratchDir("save-read-only-") + "/doc.pdf");
        COrvEdt_MultiDocTemplate docTemplate(Services());
        COrvendPDFDoc* document = docTemplate.OpenDocumentFile(source);
        ASSERT_NE(document, nullptr);
        const QString target = QString::fromLocal8Bit(folder) + "/copy.pdf";
        document->SetSaveFileChooser([target](const QString&) { return target; });
        QString reason, details;
        ModalDriver driver({[&](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                reason = box->informativeText();
                details = box->detailedText();
            }
            dialog->accept();
        }});
        EXPECT_FALSE(document->SaveAs());
        EXPECT_EQ(reason, LoadLangString("OrvendPDF", 63204));
        // The text of the no_permission case, which would send the user after the wrong cause.
        EXPECT_NE(reason, LoadLangString("OrvendPDF", 34493));
        EXPECT_TRUE(details.contains(QStringLiteral("Read-only file system"))) << details.toStdString();
        return;
    }
    // A trial run with a command that does nothing: where the namespace is refused the test is
    // skipped, not failed.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "this system gives an unprivileged user no mount namespace (unshare -rm), so no "
                        "read-only file system can be mounted here";
    const QString scratch = ScratchDir("save-read-only-");
    const std::string folder = (scratch + "/read-only").toStdString();
    // The folder has to exist before the second run, as the tmpfs is mounted onto it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string output = (scratch + "/child.txt").toStdString();
    // The inner shell receives the test program as $0 and the folder through the environment. It
    // mounts first and runs the program only if that worked; exec then makes the program's exit
    // status that of the whole command. The mount exists in the new namespace alone and ends with
    // it, so nothing has to be unmounted.
    const std::string command = std::string(kFolderVariable) + "='" + folder +
        "' QT_QPA_PLATFORM=offscreen unshare -rm sh -c 'mount -t tmpfs -o ro none \"$" + kFolderVariable +
        "\" && exec \"$0\" --gtest_filter=" + name + "' '" + QCoreApplication::applicationFilePath().toStdString() +
        "' >'" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    QFile said(QString::fromStdString(output));
    said.open(QIODevice::ReadOnly);
    const std::string text = said.readAll().toStdString();
    EXPECT_EQ(0, status) << text;
    // Status 0 is not enough: a filter that matches no test also ends with 0, and so does a
    // skipped one. Only this line shows that the check ran and passed.
    EXPECT_NE(std::string::npos, text.find("[       OK ] " + name)) << text;
}

TEST(DocumentDateTest, ModificationDateHasNoOffset)
{
    // Single digits are padded to two, so 5 March, 9:07:02 becomes 0305 and 090702, and nothing
    // follows the seconds, where a PDF date could carry its time zone.
    EXPECT_EQ(COrvendPDFDoc::ModDateText(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2))),
              QStringLiteral("D:20240305090702"));
}

}  // namespace
