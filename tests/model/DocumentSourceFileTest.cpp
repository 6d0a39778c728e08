// What an open document knows of the file it reads: the changes another program can make to it,
// each told apart, and the hold that tells another copy of the program the file is open.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>

#include "document/model/DocumentSourceFile.h"

namespace {

using Change = CDocumentSourceFile::Change;

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The modification time of from, given to path.
void CopyTime(const QString& from, const QString& path)
{
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(from).constData(), &info), 0);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct ChangeCase {
    const char* name;
    std::function<void(const QString& path, const QString& scratch)> change;
    Change expected;
};

class SourceFileChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(SourceFileChange, IsToldApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    // Larger than the two hashed blocks, so that a change in the middle stays outside them.
    QByteArray content = "%PDF-1.7\n" + QByteArray(20000, 'a') + "\n%%EOF\n";
    ASSERT_TRUE(Write(path, content));
    CDocumentSourceFile source;
    ASSERT_TRUE(source.Take(path));
    EXPECT_EQ(source.Check(path), Change::None);

    GetParam().change(path, dir.filePath(QStringLiteral("scratch")));
    EXPECT_EQ(source.Check(path), GetParam().expected);
}

const auto kRename = [](const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
};

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceFileChange,
    testing::Values(
        ChangeCase{"Untouched", [](const QString&, const QString&) {}, Change::None},
        // Same size and time, another trailer: only the hash of the last block sees it.
        ChangeCase{"TailRewrittenKeepingSizeAndTime",
                   [](const QString& path, const QString& scratch) {
                       ASSERT_TRUE(QFile::copy(path, scratch));
                       QByteArray bytes = Bytes(path);
                       bytes[bytes.size() - 3] = 'X';
                       ASSERT_TRUE(Write(path, bytes));
                       CopyTime(scratch, path);
                   },
                   Change::Overwritten},
        ChangeCase{"TruncatedInPlace",
                   [](const QString& path, const QString&) { ASSERT_TRUE(Write(path, "%PDF-1.4\n%%EOF\n")); },
                   Change::Overwritten},
        ChangeCase{"OtherVersionRenamedOver",
                   [](const QString& path, const QString& scratch) {
                       ASSERT_TRUE(Write(scratch, "%PDF-1.4\nother\n%%EOF\n"));
                       ASSERT_TRUE(kRename(scratch, path));
                   },
                   Change::Replaced},
        // A copy of the same bytes and time put back (a sync tool's rename) loses nothing.
        ChangeCase{"SameBytesRenamedOver",
                   [](const QString& path, const QString& scratch) {
                       ASSERT_TRUE(QFile::copy(path, scratch));
                       CopyTime(path, scratch);
                       ASSERT_TRUE(kRename(scratch, path));
                   },
                   Change::None},
        // Nothing under the name: no other version to lose; the bytes read are still there.
        ChangeCase{"Deleted", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::remove(path)); },
                   Change::None}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Two documents of one process on one file (two windows) are not "another copy of the program".
TEST(SourceFileHold, OnlyAnotherProcessIsElsewhere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    ASSERT_TRUE(Write(path, "%PDF-1.7\n%%EOF\n"));
    CDocumentSourceFile first;
    CDocumentSourceFile second;
    ASSERT_TRUE(first.Take(path));
    ASSERT_TRUE(second.Take(path));
    EXPECT_FALSE(first.IsOpenElsewhere());
    EXPECT_FALSE(second.IsOpenElsewhere());
}

}  // namespace
