// The real program asked to open a file its user may not read: the message says so, instead of
// calling the file unsupported or damaged. As root every file is readable, so a run as root starts
// the program as the user "nobody".
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "services/BuiltinStringTable.h"
#include "services/FileReadCheck.h"
#include "document/prompts/OrvEdt_OpenPDFErroDlg.h"
#include "program/WatchedProgram.h"

namespace {

constexpr int kNobody = 65534;

TEST(UnreadableFile, TheProgramSaysThePermissionIsLacking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Everyone may enter the folder; only the file's own mode keeps the user out.
    ASSERT_TRUE(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::WriteOwner));

    CWatchedProgram program(dir.filePath(QStringLiteral("home")));
    program.Start({locked}, geteuid() == 0 ? kNobody : -1);
    const QString shown = program.WaitFor(QStringLiteral("DIALOG"), 60000);
    ASSERT_TRUE(program.WaitForEnd(20000));
    if (program.Lines().contains(QStringLiteral("USER not taken")))
        GTEST_SKIP() << "this process may not start a program as another user, and root reads every file";

    const QString permissionText = CBuiltinStringTable::Instance().Text(kNoReadPermissionTextId);
    ASSERT_FALSE(permissionText.isEmpty());
    EXPECT_EQ(("DIALOG COrvEdt_OpenPDFErroDlg|" + permissionText).toStdString(), shown.toStdString())
        << program.Lines().join(u' ').toStdString() << program.Errors().toStdString();
    EXPECT_FALSE(shown.contains(COrvEdt_OpenPDFErroDlg::DefaultMessage()));
    EXPECT_EQ(1, program.Lines().filter(QStringLiteral("DIALOG")).size()) << program.Lines().join(u' ').toStdString();
    // A file on the command line that cannot be opened ends the start, without a window.
    EXPECT_TRUE(program.Lines().filter(QStringLiteral("WINDOW")).isEmpty()) << program.Lines().join(u' ').toStdString();
    EXPECT_EQ(1, program.Lines().filter(QStringLiteral("STATUS")).size()) << program.Lines().join(u' ').toStdString();
}

}  // namespace
