// Sending the open document by e-mail through the File row's mail button: the desktop's mail
// handler (xdg-email, here a stand-in on the search path that records what it was given) gets the
// file as an attachment; no handler, or a handler that fails, is said in a message.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTest>

#include "BatchDialogDriver.h"
#include "BatchTestSupport.h"
#include "contracts/CommandIds.h"
#include "conversion/BatchTexts.h"
#include "conversion/MailSender.h"
#include "mainframe/MainFrameTestSupport.h"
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
        m_bin = m_root + "/bin";
        ASSERT_TRUE(QDir().mkpath(m_bin));
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin));
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        CRunningProgram::TearDown();
    }
    // A mail handler that records its arguments one per line and exits with code.
    void InstallHandler(int code)
    {
        QFile script(m_bin + "/xdg-email");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1/handed'\necho 'no mail program is set up' >&2\nexit %2\n")
                         .arg(m_root)
                         .arg(code)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Handed() const
    {
        QFile file(m_root + "/handed");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Clicks the mail button; the text of the message box that follows, if any.
    QString SendAndReadMessage()
    {
        QString shown;
        QPointer<QTimer> watch = WhenModal("QMessageBox", [&shown](QWidget* box) {
            shown = static_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        ClickToolPane(cmd::kSendByEmail);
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
    QString m_root, m_bin;
    QByteArray m_path;
};

}  // namespace

TEST_F(MailTest, TheDocumentIsHandedToTheMailHandlerAsAnAttachment)
{
    InstallHandler(0);
    const QString path = OpenDocument();
    EXPECT_TRUE(SendAndReadMessage().isEmpty());
    EXPECT_EQ(Handed(), "--attach\n" + path + "\n");
}

TEST_F(MailTest, AHandlerThatFailsOrNoHandlerAtAllIsSaid)
{
    OpenDocument();
    EXPECT_EQ(SendAndReadMessage(), LangText(kMailTextNoProgram));
    InstallHandler(3);
    EXPECT_EQ(SendAndReadMessage(), LangText(kMailTextHandOverFailed));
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
