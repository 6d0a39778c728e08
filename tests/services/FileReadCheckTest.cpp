// Why a file cannot be read, with real files. As root every file is readable, so the
// permission cases then run in a child process that has given up root for "nobody".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "services/BuiltinStringTable.h"
#include "services/FileReadCheck.h"
#include "services/LangService.h"
#include "common/ChildEntry.h"

namespace {

constexpr uid_t kNobody = 65534;

// Prints the problem of every path given, one number a line, as the user "nobody".
const bool kNobodyEntry = orvend::test::RegisterChildEntry("read-check-as-nobody", [](int argc, char** argv) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
        return 2;
    for (int i = 1; i < argc; ++i)
        std::printf("%d\n", static_cast<int>(CheckFileReadable(QFile::decodeName(argv[i]))));
    return 0;
});

// The problems of paths as this process sees them, or as "nobody" when this process is root.
std::vector<EFileReadProblem> ProblemsAsAnOrdinaryUser(const QStringList& paths)
{
    std::vector<EFileReadProblem> problems;
    if (geteuid() != 0) {
        for (const QString& path : paths)
            problems.push_back(CheckFileReadable(path));
        return problems;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(orvend::test::kChildEntryVariable, "read-check-as-nobody");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), paths);
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return problems;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            problems.push_back(static_cast<EFileReadProblem>(line.toInt()));
    }
    return problems;
}

void MakeFile(const QString& path, QFile::Permissions permissions)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

}  // namespace

TEST(FileReadCheckTest, EachCauseIsToldApart)
{
    ASSERT_TRUE(kNobodyEntry);
    // Under /tmp itself, with folders everyone may enter: only the modes below keep anyone out.
    QTemporaryDir dir(QStringLiteral("/tmp/orvend-read-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions enter = open | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), enter));
    MakeFile(dir.filePath("readable.pdf"), open);
    MakeFile(dir.filePath("locked.pdf"), QFile::WriteOwner);
    ASSERT_TRUE(QDir(dir.path()).mkpath("closed"));
    MakeFile(dir.filePath("closed/inside.pdf"), open);
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("closed"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_EQ(0, mkfifo(QFile::encodeName(dir.filePath("pipe.pdf")).constData(), 0644));

    const QStringList paths = {
        dir.filePath("readable.pdf"), dir.filePath("locked.pdf"),         dir.filePath("closed/inside.pdf"),
        dir.filePath("missing.pdf"),  dir.filePath("readable.pdf/below"), dir.path(),
        dir.filePath("pipe.pdf")};
    const std::vector<EFileReadProblem> expected = {
        EFileReadProblem::None,     EFileReadProblem::NoPermission, EFileReadProblem::NoPermission,
        EFileReadProblem::Missing,  EFileReadProblem::Missing,      EFileReadProblem::NotAFile,
        EFileReadProblem::NotAFile,
    };
    EXPECT_EQ(expected, ProblemsAsAnOrdinaryUser(paths));
    QFile::setPermissions(dir.filePath("closed"), enter);
}

TEST(FileReadCheckTest, PermissionHasItsOwnMessage)
{
    EXPECT_EQ(kNoReadPermissionTextId, OpenErrorTextId(EFileReadProblem::NoPermission));
    for (EFileReadProblem other :
         {EFileReadProblem::None, EFileReadProblem::Missing, EFileReadProblem::NotAFile, EFileReadProblem::Other})
        EXPECT_EQ(0u, OpenErrorTextId(other));
    EXPECT_EQ(QString::fromUtf8("无法打开此文件：您没有读取它的权限。"),
              CBuiltinStringTable::Instance().Text(kNoReadPermissionTextId));
}

// The empty-state texts of the comment, bookmark and layer panes.
TEST(BuiltinStringTableTest, EmptyPaneTextsAreBuiltIn)
{
    const CBuiltinStringTable& table = CBuiltinStringTable::Instance();
    EXPECT_EQ(QString::fromUtf8("无注释"), table.Text(34249));
    EXPECT_EQ(QString::fromUtf8("无目录"), table.Text(34250));
    EXPECT_EQ(QString::fromUtf8("无图层"), table.Text(34251));
}
