// The real program started over a settings file a user could have: a very large one, and one it
// cannot read. Each start runs in a process of its own, with the user's own settings folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "program/WatchedProgram.h"

namespace {

// How long a start may take before the test calls it a hang: far above a sound start (seconds),
// far below the minutes the slow parsers took over the files below.
constexpr int kStartBoundMs = 60000;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A settings file of sectionCount sections of two values each, in a part of the file the program
// itself never rewrites (as a later version or another tool may leave it).
QByteArray LargeSettingsFile(int sectionCount)
{
    QByteArray bytes;
    for (int i = 0; i < sectionCount; ++i) {
        bytes += QStringLiteral("[Archive\\Document %1]\n\"Path\"=\"/home/user/documents/report %1.pdf\"\n"
                                "\"Page\"=dword:%2\n\n")
                     .arg(i)
                     .arg(i % 500, 8, 16, QChar(u'0'))
                     .toUtf8();
    }
    return bytes;
}

class LargeSettingsAtStartup : public testing::TestWithParam<int> {};

// The 20,000 sections a user's file had when the program never showed its window, and five times
// as many: a parse at every read, or a parse that slows down with the square of the sections,
// takes minutes over them; a sound start takes seconds.
TEST_P(LargeSettingsAtStartup, ReachesTheWindowAndKeepsEverySection)
{
    const int sections = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    CWatchedProgram program(home.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program.SettingsFilePath()).absolutePath()));
    ASSERT_TRUE(WriteAll(program.SettingsFilePath(), LargeSettingsFile(sections)));

    program.Start({});
    EXPECT_EQ("WINDOW shown", program.WaitFor(QStringLiteral("WINDOW"), kStartBoundMs).toStdString())
        << "no window within " << kStartBoundMs << " ms; " << program.Errors().toStdString();
    ASSERT_TRUE(program.WaitForEnd(20000));
    EXPECT_TRUE(program.Lines().contains(QStringLiteral("STATUS 0"))) << program.Lines().join(u' ').toStdString();
    EXPECT_TRUE(program.Lines().filter(QStringLiteral("DIALOG")).isEmpty()) << program.Lines().join(u' ').toStdString();
    // Every section is still there after the program wrote its own settings.
    const QByteArray after = ReadAll(program.SettingsFilePath());
    EXPECT_EQ(sections, after.count("\n[Archive\\Document ") + (after.startsWith("[Archive\\Document ") ? 1 : 0));
    const QByteArray last = QStringLiteral("[Archive\\Document %1]\n\"Path\"=\"/home/user/documents/report %1.pdf\"")
                                .arg(sections - 1)
                                .toUtf8();
    EXPECT_TRUE(after.contains(last));
}

INSTANTIATE_TEST_SUITE_P(Sections, LargeSettingsAtStartup, testing::Values(20000, 100000));

// A settings file in UTF-16 (as another editor may save it): the program cannot read it, keeps it
// aside untouched, tells the user where at the first start, and never again.
TEST(SettingsAtStartup, AnUnreadableFileIsKeptAsideAndTheUserIsToldOnce)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    CWatchedProgram program(home.path());
    const QString settingsDir = QFileInfo(program.SettingsFilePath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(settingsDir));
    const QByteArray utf16("\xFF\xFE[\0H\0i\0s\0t\0o\0r\0y\0]\0\n\0", 22);
    ASSERT_TRUE(WriteAll(program.SettingsFilePath(), utf16));

    program.Start({});
    const QString told = program.WaitFor(QStringLiteral("DIALOG"), kStartBoundMs);
    EXPECT_EQ("WINDOW shown", program.WaitFor(QStringLiteral("WINDOW"), kStartBoundMs).toStdString());
    ASSERT_TRUE(program.WaitForEnd(20000));
    const QStringList kept = QDir(settingsDir).entryList({QStringLiteral("OrvendPDF.ini.unreadable-*")});
    ASSERT_EQ(1, kept.size()) << QDir(settingsDir).entryList().join(u' ').toStdString();
    EXPECT_EQ(utf16, ReadAll(settingsDir + u'/' + kept[0])) << "kept as it was";
    EXPECT_TRUE(told.startsWith(QStringLiteral("DIALOG QMessageBox|"))) << told.toStdString();
    EXPECT_TRUE(told.contains(settingsDir + u'/' + kept[0])) << told.toStdString();
    EXPECT_EQ(1, program.Lines().filter(QStringLiteral("DIALOG")).size()) << program.Lines().join(u' ').toStdString();
    EXPECT_TRUE(program.Lines().contains(QStringLiteral("STATUS 0"))) << program.Lines().join(u' ').toStdString();

    // The next start has nothing to tell.
    program.Start({});
    EXPECT_EQ("WINDOW shown", program.WaitFor(QStringLiteral("WINDOW"), kStartBoundMs).toStdString());
    ASSERT_TRUE(program.WaitForEnd(20000));
    EXPECT_TRUE(program.Lines().filter(QStringLiteral("DIALOG")).isEmpty()) << program.Lines().join(u' ').toStdString();
    EXPECT_TRUE(program.Lines().contains(QStringLiteral("STATUS 0"))) << program.Lines().join(u' ').toStdString();
    EXPECT_EQ(1, QDir(settingsDir).entryList({QStringLiteral("OrvendPDF.ini.unreadable-*")}).size());
}

// Whatever a killed copy left in the settings lock file, the next start opens the file named on
// its command line and the file joins the recent list: no write at start-up waits on the
// leftover or fails for it.
TEST(SettingsAtStartup, ALeftoverLockFileStopsNoWriteOfTheStart)
{
    const std::pair<const char*, QByteArray> leftovers[] = {
        {"garbage", QByteArray("\x01\x02garbage\xFF", 11)},
        {"a process of another machine", "2147483646\nOrvendPDF\nanother-host\n"},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : leftovers) {
        SCOPED_TRACE(what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        CWatchedProgram program(home.path());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(program.SettingsFilePath()).absolutePath()));
        ASSERT_TRUE(WriteAll(program.SettingsFilePath() + QStringLiteral(".lock"), bytes));
        const QString opened = home.filePath(QStringLiteral("opened at start.pdf"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), opened));

        program.Start({opened});
        EXPECT_EQ("WINDOW shown", program.WaitFor(QStringLiteral("WINDOW"), kStartBoundMs).toStdString());
        ASSERT_TRUE(program.WaitForEnd(20000));
        EXPECT_TRUE(program.Lines().contains(QStringLiteral("STATUS 0"))) << program.Lines().join(u' ').toStdString();
        const QByteArray settings = ReadAll(program.SettingsFilePath());
        EXPECT_TRUE(settings.contains("[RecentFiles\\1]\n\"File\"=\"" + opened.toUtf8() + "\""))
            << settings.toStdString();
    }
}

}  // namespace
