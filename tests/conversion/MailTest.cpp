// Sending the open document by e-mail through the File row's mail button: the desktop's mail
// handler (the real xdg-email of xdg-utils) hands the file to the user's mail program, found as the
// desktop finds it: the default handler of mailto links, here a stand-in desktop entry made the
// default with the real xdg-mime, whose program records what it was given. No mail program, or
// one that fails, is said in a message that names it; the window goes on while it starts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include "BatchDialogDriver.h"
#include "BatchTestSupport.h"
#include "WatermarkStep.h"
#include "common/EventPump.h"
#include "contracts/CommandIds.h"
#include "conversion/BatchTexts.h"
#include "conversion/MailClientDiscovery.h"
#include "conversion/MailSender.h"
#include "common/MainFrameTestSupport.h"
#include "services/LangService.h"

using namespace batchtest;
using namespace mainframe_test;

namespace {

class MailTest : public CRunningProgram {
protected:
    void SetUp() override
    {
        CRunningProgram::SetUp();
        const QString test = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        m_root = QFileInfo(ScratchPath("x")).absolutePath() + "/mail-" + test;
        ASSERT_TRUE(QDir().mkpath(m_root));
        // xdg-open hands a link to a desktop entry only where there is a display, and without a
        // handler it tries every web browser: BROWSER "false" keeps a text browser from starting.
        for (const char* name : {"DISPLAY", "BROWSER"})
            m_saved[name] = qgetenv(name);
        qputenv("DISPLAY", ":0");
        qputenv("BROWSER", "false");
        ForgetMailProgram();
    }
    void TearDown() override
    {
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it)
            qputenv(it.key().constData(), it.value());
        ForgetMailProgram();
        CRunningProgram::TearDown();
    }
    static QString MimeAppsList()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list";
    }
    static QString DesktopEntry()
    {
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + "/orvend-fakemail.desktop";
    }
    // Both the default and the entry go: xdg-mime still finds a handler by the entry's MimeType
    // line alone, which would hand the next test's mail to an earlier test's program.
    static void ForgetMailProgram()
    {
        QFile::remove(MimeAppsList());
        QFile::remove(DesktopEntry());
    }
    // A mail program "Fake Mail" made the default handler of mailto links with xdg-mime: it
    // records its arguments one per line, waits for the file "release" when told to (two minutes
    // at most, so that it never outlives a failed test for long), and exits with code.
    void InstallMailProgram(int code, bool waitForRelease = false)
    {
        const QString program = m_root + "/fakemail";
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1/handed.part'\n"
                             "mv '%1/handed.part' '%1/handed'\n%2exit %3\n")
                         .arg(m_root, waitForRelease ? QString("for i in $(seq 2400); do [ -e '%1/release' ] && break; sleep 0.05; done\n").arg(m_root)
                                                     : QString())
                         .arg(code)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(DesktopEntry()).absolutePath()));
        QFile entry(DesktopEntry());
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QString("[Desktop Entry]\nType=Application\nName=Fake Mail\nExec=%1 %u\n"
                            "MimeType=x-scheme-handler/mailto;\n").arg(program).toUtf8());
        entry.close();
        ASSERT_EQ(QProcess::execute("xdg-mime", {"default", "orvend-fakemail.desktop", "x-scheme-handler/mailto"}), 0);
    }
    QString Handed() const
    {
        QFile file(m_root + "/handed");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Clicks the mail button and waits for the mail program to be given the message or for a
    // message box; the box's text, if any.
    QString SendAndReadMessage()
    {
        QString shown;
        QPointer<QTimer> watch = WhenModal("QMessageBox", [&shown](QWidget* box) {
            shown = static_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        ClickToolPane(cmd::kSendByEmail);
        PumpUntil([&] { return !shown.isEmpty() || QFileInfo::exists(m_root + "/handed"); }, 60000);
        ProcessEvents(100);
        EndWatch(watch);
        return shown;
    }
    QString OpenDocument()
    {
        const QString path = m_root + "/report é 1.pdf";
        EXPECT_TRUE(WriteTextFile(path, "mail"));
        OpenWithKeys(path);
        EXPECT_NE(ActiveDocument(), nullptr);
        ProcessEvents(200);
        return path;
    }
    QString m_root;
    QMap<QByteArray, QByteArray> m_saved;
};

}  // namespace

TEST_F(MailTest, TheDocumentIsHandedToTheDesktopsMailProgramAsAnAttachment)
{
    ASSERT_NO_FATAL_FAILURE(InstallMailProgram(0));
    EXPECT_EQ(CMailClientDiscovery::DefaultMailClient().name, "Fake Mail");
    const QString path = OpenDocument();
    EXPECT_TRUE(SendAndReadMessage().isEmpty());
    const QString handed = Handed().trimmed();
    ASSERT_TRUE(handed.startsWith("mailto:?attach=")) << handed.toStdString();
    EXPECT_EQ(QUrl::fromPercentEncoding(handed.mid(15).toUtf8()), path);
}

// A document with unsaved edits is sent as the user sees it: a copy of it as it is now, under the
// file's own name, which stays for the mail program to read; the file on disk is left alone.
TEST_F(MailTest, TheAttachmentHoldsTheUnsavedEdits)
{
    ASSERT_NO_FATAL_FAILURE(InstallMailProgram(0));
    const QString path = OpenDocument();
    ClickTab(cmd::kTabEdit);
    ASSERT_TRUE(AddTextWatermark(
        [this](unsigned menu, unsigned item) {
            AnswerNextMenu(item);
            ClickToolPane(menu);
        },
        QStringLiteral("UNSAVEDMARK")));
    EXPECT_TRUE(SendAndReadMessage().isEmpty());
    const QString handed = Handed().trimmed();
    ASSERT_TRUE(handed.startsWith("mailto:?attach=")) << handed.toStdString();
    const QString attached = QUrl::fromPercentEncoding(handed.mid(15).toUtf8());
    EXPECT_NE(attached, path);
    EXPECT_EQ(QFileInfo(attached).fileName(), QFileInfo(path).fileName());
    EXPECT_TRUE(MutoolText(attached).contains("UNSAVEDMARK"));
    EXPECT_FALSE(MutoolText(path).contains("UNSAVEDMARK"));
}

// No mail program set up, or xdg-utils missing: said, and nothing started. A mail program that
// does not take the message: said with its name.
TEST_F(MailTest, NoMailProgramOrOneThatFailsIsSaidByName)
{
    OpenDocument();
    EXPECT_EQ(SendAndReadMessage(), LangText(kMailTextNoProgram));
    ASSERT_NO_FATAL_FAILURE(InstallMailProgram(3));
    EXPECT_EQ(SendAndReadMessage(), LangText(kMailTextProgramFailed).arg("Fake Mail"));
}

// The mail program may take a minute to start; the window waited for it and froze meanwhile.
TEST_F(MailTest, TheWindowGoesOnWhileTheMailProgramStarts)
{
    ASSERT_NO_FATAL_FAILURE(InstallMailProgram(0, true));
    OpenDocument();
    QString shown;
    QPointer<QTimer> watch = WhenModal("QMessageBox", [&shown](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ClickToolPane(cmd::kSendByEmail);
    // The program has the message and is still starting: the window handles events.
    EXPECT_TRUE(PumpUntil([&] { return QFileInfo::exists(m_root + "/handed"); }, 60000));
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    QFile release(m_root + "/release");
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    ProcessEvents(300);
    EndWatch(watch);
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
}

TEST(MailSender, AddressesComeLastAndNeverReadAsOptions)
{
    CMailMessage message;
    message.to = {"-x@example.org", "b@example.org"};
    message.cc = {"c@example.org"};
    message.subject = "Report";
    message.attachments << MailAttachment{"/tmp/a b.pdf", "a b.pdf"};
    EXPECT_EQ(CMailSender::Arguments(message), (QStringList{"--cc", "c@example.org", "--subject", "Report", "--attach", "/tmp/a b.pdf",
                                                            "--", "-x@example.org", "b@example.org"}));
}
