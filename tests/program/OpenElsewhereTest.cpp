// Two copies of the program on one file: the real program, started as a process of its own on a
// file that this process holds for editing as an open document does, says that the file is open
// elsewhere (saves of the two would replace each other's). A file nobody holds opens without it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "services/BuiltinStringTable.h"
#include "document/model/DocumentSourceFile.h"
#include "program/WatchedProgram.h"

namespace {

constexpr unsigned kOpenElsewhereTextId = 63408;

QString OpenElsewhereText(const QString& path)
{
    QString text = CBuiltinStringTable::Instance().Text(kOpenElsewhereTextId);
    text.replace(QStringLiteral("%s"), path);
    return text;
}

TEST(OpenElsewhere, ASecondCopyOpeningTheFileIsToldItIsOpenInTheFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shared.pdf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), path));
    ASSERT_FALSE(CBuiltinStringTable::Instance().Text(kOpenElsewhereTextId).isEmpty());

    // The first copy: the hold an open document keeps on its file.
    CDocumentSourceFile first;
    ASSERT_TRUE(first.Take(path));
    EXPECT_FALSE(first.IsOpenElsewhere());

    CWatchedProgram second(dir.filePath(QStringLiteral("home")));
    second.Start({path});
    const QString shown = second.WaitFor(QStringLiteral("DIALOG"), 60000);
    ASSERT_TRUE(second.WaitForEnd(30000));
    EXPECT_EQ(("DIALOG QMessageBox|" + OpenElsewhereText(path)).toStdString(), shown.toStdString())
        << second.Lines().join(u' ').toStdString() << second.Errors().toStdString();
    // Told, and then the file is open all the same.
    EXPECT_EQ(1, second.Lines().filter(QStringLiteral("WINDOW")).size()) << second.Lines().join(u' ').toStdString();

    // Once the first copy lets go, the file opens without a word.
    first.Release();
    CWatchedProgram third(dir.filePath(QStringLiteral("home3")));
    third.Start({path});
    ASSERT_FALSE(third.WaitFor(QStringLiteral("WINDOW"), 60000).isEmpty()) << third.Errors().toStdString();
    ASSERT_TRUE(third.WaitForEnd(30000));
    EXPECT_TRUE(third.Lines().filter(QStringLiteral("DIALOG")).isEmpty()) << third.Lines().join(u' ').toStdString();
}

}  // namespace
