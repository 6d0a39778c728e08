/*
 * Exercises CAppSettings on a real settings file, from single values up to several processes
 * writing at once. SettingsFixture points XDG_CONFIG_HOME at a scratch folder of the test's own.
 * Tests that need a second process start this same program again with a filter for one
 * SettingsStoreChild test, and hand it the folder in ORVEND_SETTINGS_CHILD_DIR; without that
 * variable the child tests skip themselves. Other tests put damaged, oversized or foreign objects
 * in the file's place, or compare inode and parse count to see whether the file was written or
 * parsed again.
 */
#include "services/SettingsFixture.h"

#include "services/LangService.h"
#include "services/SettingsFileStore.h"
#include "services/SettingsIniFile.h"
#include "services/SettingsNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// A backslash separates the levels of a section name: this is the section TransMode below Common.
const QString kSection = QStringLiteral("Common\\TransMode");

// The inode of the settings file: every write replaces the file, so a new inode means a write.
ino_t SettingsInode()
{
    // Gives 0 when there is no file, so a test that compares two inodes must first make sure the
    // file exists, or two zeros would count as equal.
    struct stat info {};
    return ::stat(QFile::encodeName(CAppSettings::SettingsFilePath()).constData(), &info) == 0 ? info.st_ino : 0;
}

// Runs one of the child tests below as a second process on this test's settings folder.
int RunSettingsChild(const QString& configDir, const char* test, const QStringList& extraEnvironment = {})
{
    // Returns the child's exit code, or -1 when it crashed, did not start or took longer than a
    // minute. A child test that skips itself also ends with 0, so the caller has to check the
    // stored value as well.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEND_SETTINGS_CHILD_DIR"), configDir);
    // Entries have the form NAME=value and are split at the first equals sign; further ones stay
    // part of the value.
    for (const QString& entry : extraEnvironment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    child.setProcessEnvironment(env);
    // The child's output appears among the parent's, so a failed check in the child can be read
    // there.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    if (!child.waitForFinished(60000))
        return -1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

using SettingsStoreTest = SettingsFixture;

TEST_F(SettingsStoreTest, MissingValuesAndSectionsGiveTheDefault)
{
    // Nothing has been written in this test's folder, so even the file does not exist yet. Asking
    // for a sub-section by an index out of range gives an empty name.
    CAppSettings settings;
    EXPECT_EQ(settings.GetInt(kSection, QStringLiteral("bShowPrompt"), 1), 1);
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("History")), 0);
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("History"), 0), QString());
}

TEST_F(SettingsStoreTest, TypedValuesRoundTrip)
{
    // The text holds what has a meaning in the file format: backslash, quotes, line break, equals
    // sign and brackets. Unless they are escaped, the value would end early or start a new line.
    const QString text = QStringLiteral("C:\\a \"quoted\" path\n中文\tend = [x]");
    // The length is stated because the first byte is zero.
    const QByteArray bytes("\x00\x01\xff", 3);
    {
        CAppSettings settings;
        EXPECT_TRUE(settings.WriteInt(kSection, QStringLiteral("Int"), -123456));
        EXPECT_TRUE(settings.WriteString(kSection, QStringLiteral("Text"), text));
        EXPECT_TRUE(settings.WriteString(kSection, QStringLiteral("Empty"), QStringLiteral("")));
        EXPECT_TRUE(settings.WriteBinary(kSection, QStringLiteral("Bytes"), bytes));
    }
    CAppSettings settings;
    EXPECT_EQ(settings.GetInt(kSection, QStringLiteral("Int"), 0), -123456);
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("Text")), text);
    // An empty text is a stored value and must not give way to the default.
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(settings.GetBinary(kSection, QStringLiteral("Bytes")), bytes);
    // Negative numbers are stored as 32-bit two's complement: -123456 is 0xfffe1dc0.
    EXPECT_TRUE(SettingsFileBytes().contains("\"Int\"=dword:fffe1dc0"));
}

// A value of another type than the one asked for counts only where it means the same.
TEST_F(SettingsStoreTest, MistypedValuesGiveTheDefault)
{
    CAppSettings settings;
    // A stored text counts as a number only if the whole of it is one and fits an int. 12abc is
    // not read as 12, and 99999999999 is beyond the range, so both give 99.
    const struct {
        const char* stored;
        int expected;
    } cases[] = {
        {"12", 12}, {"-7", -7}, {"ab", 99}, {"12abc", 99}, {"", 99}, {"99999999999", 99},
    };
    for (const auto& c : cases) {
        settings.WriteString(kSection, QStringLiteral("v"), QString::fromLatin1(c.stored));
        EXPECT_EQ(settings.GetInt(kSection, QStringLiteral("v"), 99), c.expected) << c.stored;
    }
    // Four bytes that could pass for the number 1 are still binary, and give the default both as
    // number and as text.
    settings.WriteBinary(kSection, QStringLiteral("b"), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(settings.GetInt(kSection, QStringLiteral("b"), 99), 99);
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    settings.WriteInt(kSection, QStringLiteral("i"), 42);
    // A number has one plain text form, so reading 42 as text works, while reading it as binary
    // does not.
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("i")), QStringLiteral("42"));
    EXPECT_EQ(settings.GetBinary(kSection, QStringLiteral("i"), "d"), QByteArray("d"));
}

TEST_F(SettingsStoreTest, NullStringDeletesTheValue)
{
    CAppSettings settings;
    settings.WriteString(kSection, QStringLiteral("v"), QStringLiteral("x"));
    settings.WriteString(kSection, QStringLiteral("w"), QStringLiteral("y"));
    // A null QString removes the value; an empty one that is not null is stored, as
    // TypedValuesRoundTrip shows.
    EXPECT_TRUE(settings.WriteString(kSection, QStringLiteral("v"), QString()));
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("v"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("w")), QStringLiteral("y"));
    EXPECT_TRUE(settings.DeleteValue(kSection, QStringLiteral("w")));
    // Deleting what does not exist counts as success, because the wanted state is already there.
    EXPECT_TRUE(settings.DeleteValue(kSection, QStringLiteral("never there")));
    EXPECT_EQ(settings.GetValueName(kSection, 0), QString());
}

TEST_F(SettingsStoreTest, NamesCompareIgnoringCase)
{
    CAppSettings settings;
    settings.WriteInt(QStringLiteral("CmnSettings\\Lan"), QStringLiteral("Value"), 3);
    // Differs from the line above in case and by a backslash at the end, yet must reach the same
    // value. The section keeps the spelling of its first write, so its name is still Lan.
    settings.WriteInt(QStringLiteral("cmnsettings\\LAN\\"), QStringLiteral("VALUE"), 4);
    EXPECT_EQ(settings.GetInt(QStringLiteral("CMNSETTINGS\\lan"), QStringLiteral("value"), 0), 4);
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("CmnSettings")), 1);
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("CmnSettings"), 0), QStringLiteral("Lan"));
}

TEST_F(SettingsStoreTest, SubSectionsAreCountedAndNamed)
{
    CAppSettings settings;
    // A value of the section itself does not count as a sub-section.
    settings.WriteInt(QStringLiteral("History"), QStringLiteral("own"), 1);
    for (const char* sub : {"History\\2", "History\\1", "History\\10\\Deep"})
        settings.WriteInt(QString::fromLatin1(sub), QStringLiteral("Page"), 1);
    // The name shares its first letters with History but is no part of it, so the count below
    // stays at 3.
    settings.WriteInt(QStringLiteral("HistoryOther\\1"), QStringLiteral("Page"), 1);

    ASSERT_EQ(settings.GetSubKeyCount(QStringLiteral("History")), 3);
    // Sub-sections come in text order, not by number, which puts 10 before 2. History\10\Deep
    // counts only through its direct child 10.
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("History"), 0), QStringLiteral("1"));
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("History"), 1), QStringLiteral("10"));
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("History"), 2), QStringLiteral("2"));
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("History"), 3), QString());
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("History"), -1), QString());
    // "Startup\Record" makes "Startup" a section with one sub-section even without own values.
    settings.WriteInt(QStringLiteral("Startup\\Record"), QStringLiteral("StartupTimes"), 1);
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("Startup")), 1);
}

TEST_F(SettingsStoreTest, DeleteSectionRemovesTheWholeTreeOnly)
{
    CAppSettings settings;
    settings.WriteInt(QStringLiteral("History"), QStringLiteral("own"), 1);
    settings.WriteString(QStringLiteral("History\\1"), QStringLiteral("FilePath"), QStringLiteral("/a.pdf"));
    settings.WriteString(QStringLiteral("History\\2\\x"), QStringLiteral("FilePath"), QStringLiteral("/b.pdf"));
    settings.WriteInt(QStringLiteral("HistoryOther"), QStringLiteral("keep"), 5);

    // Values, sub-sections and deeper levels all go. HistoryOther stays, since a name belongs to
    // the tree only if a backslash follows History.
    EXPECT_TRUE(settings.DeleteSection(QStringLiteral("History")));
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("History")), 0);
    EXPECT_EQ(settings.GetInt(QStringLiteral("History"), QStringLiteral("own"), -1), -1);
    EXPECT_EQ(settings.GetString(QStringLiteral("History\\1"), QStringLiteral("FilePath")), QString());
    EXPECT_EQ(settings.GetInt(QStringLiteral("HistoryOther"), QStringLiteral("keep"), 0), 5);
    EXPECT_TRUE(settings.DeleteSection(QStringLiteral("History")));  // nothing left: still fine
}

TEST_F(SettingsStoreTest, CreatedSectionExistsWithoutValues)
{
    CAppSettings settings;
    // A section can exist with no values in it; it is counted below its parent, which was never
    // created by itself.
    EXPECT_TRUE(settings.CreateSectionKey(QStringLiteral("Classic\\Group A")));
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("Classic")), 1);
    EXPECT_EQ(settings.GetValueName(QStringLiteral("Classic\\Group A"), 0), QString());
}

TEST_F(SettingsStoreTest, ValueNamesInWritingOrder)
{
    CAppSettings settings;
    settings.WriteInt(kSection, QStringLiteral("b"), 1);
    settings.WriteInt(kSection, QStringLiteral("a"), 1);
    // Values keep the order in which they were written, unlike sub-sections, which come sorted.
    EXPECT_EQ(settings.GetValueName(kSection, 0), QStringLiteral("b"));
    EXPECT_EQ(settings.GetValueName(kSection, 1), QStringLiteral("a"));
    EXPECT_EQ(settings.GetValueName(kSection, 2), QString());
}

TEST_F(SettingsStoreTest, UnusableSectionNamesAreRefused)
{
    CAppSettings settings;
    EXPECT_FALSE(settings.WriteInt(QString(), QStringLiteral("v"), 1));
    EXPECT_FALSE(settings.WriteInt(QStringLiteral("\\"), QStringLiteral("v"), 1));
    // Written as it is, this name would put a second header [B] into the file. The write must be
    // refused as a whole, so the read below finds no section B.
    EXPECT_FALSE(settings.WriteInt(QStringLiteral("A\n[B]"), QStringLiteral("v"), 1));
    EXPECT_EQ(settings.GetInt(QStringLiteral("B"), QStringLiteral("v"), 0), 0);
}

TEST_F(SettingsStoreTest, DamagedLinesAreSkippedAndTheRestIsRead)
{
    WriteSettingsFile("garbage before any section\n"
                      "[NavPanel]\n"
                      "\"IsExpand\"=dword:zz\n"
                      "no quotes=1\n"
                      "\"Good\"=dword:00000007\n"
                      "\"Unterminated=\"x\n"
                      "[ViewHistory]\n"
                      "\"AlwaysShowFloatBar\"=dword:00000001\n");
    CAppSettings settings;
    // The damaged number gives the default passed in, and the lines after it are still read,
    // including those of the next section.
    EXPECT_EQ(settings.GetInt(QStringLiteral("NavPanel"), QStringLiteral("IsExpand"), 1), 1);
    EXPECT_EQ(settings.GetInt(QStringLiteral("NavPanel"), QStringLiteral("Good"), 0), 7);
    EXPECT_EQ(settings.GetInt(QStringLiteral("ViewHistory"), QStringLiteral("AlwaysShowFloatBar"), 0), 1);
}

TEST_F(SettingsStoreTest, ConcurrentThreadsLoseNoWrite)
{
    constexpr int kThreads = 8;
    constexpr int kValues = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each write replaces the whole file, so two threads that read the same state and
            // wrote one after the other would drop a value. Eight threads with 25 values each give
            // 200 values that must all be there afterwards.
            for (int i = 0; i < kValues; ++i) {
                CAppSettings settings;
                settings.WriteInt(QStringLiteral("Threads\\%1").arg(t), QStringLiteral("v%1").arg(i), i);
                settings.WriteInt(QStringLiteral("Shared"), QStringLiteral("last"), t);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    CAppSettings settings;
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("Threads")), kThreads);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kValues; ++i)
            ASSERT_EQ(settings.GetInt(QStringLiteral("Threads\\%1").arg(t), QStringLiteral("v%1").arg(i), -1), i);
    }
    // Any thread may have written last, so only the presence of some thread's number can be
    // checked; -1 would mean the value was lost.
    EXPECT_GE(settings.GetInt(QStringLiteral("Shared"), QStringLiteral("last"), -1), 0);
}

// Run as a second process by ConcurrentProcessesLoseNoWrite; skipped otherwise.
TEST(SettingsStoreChild, WritesItsValues)
{
    const QByteArray dir = qgetenv("ORVEND_SETTINGS_CHILD_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "only run as the child of ConcurrentProcessesLoseNoWrite";
    // From here on this process uses the parent's settings folder. The change does not reach the
    // parent's own environment.
    qputenv("XDG_CONFIG_HOME", dir);
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(CAppSettings().WriteInt(QStringLiteral("Child"), QStringLiteral("v%1").arg(i), i));
}

TEST_F(SettingsStoreTest, ConcurrentProcessesLoseNoWrite)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEND_SETTINGS_CHILD_DIR"), m_configDir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SettingsStoreChild.WritesItsValues")});
    // The parent begins its own writes once the child is running, so that both can work on the
    // file at the same time.
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < 60; ++i)
        CAppSettings().WriteInt(QStringLiteral("Parent"), QStringLiteral("v%1").arg(i), i);
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();

    CAppSettings settings;
    // Each side wrote 60 values to a section of its own. A write based on an outdated copy of the
    // file would have wiped out values of the other side.
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(settings.GetInt(QStringLiteral("Parent"), QStringLiteral("v%1").arg(i), -1), i);
        ASSERT_EQ(settings.GetInt(QStringLiteral("Child"), QStringLiteral("v%1").arg(i), -1), i);
    }
}

// ---- A file that cannot be read, lines that cannot be parsed ----

TEST_F(SettingsStoreTest, UnparsedLinesAndLatin1BytesSurviveAWrite)
{
    const QByteArray before = "; kept comment\n"
                              "[Author]\n"
                              "\"Name\"=\"M\xFC"
                              "ller\"\n"
                              "a line from a later version\n"
                              "\n";
    WriteSettingsFile(before);
    CAppSettings settings;
    EXPECT_EQ(QString::fromUtf8("M\xC3\xBC"
                                "ller"),
              settings.GetString("Author", "Name"));
    // The write adds its line before the closing blank line. The comment, the line that is no
    // value and the single byte FC must come through unchanged.
    ASSERT_TRUE(settings.WriteInt("Author", "Count", 1));
    const QByteArray after = SettingsFileBytes();
    EXPECT_EQ(QByteArray("; kept comment\n"
                         "[Author]\n"
                         "\"Name\"=\"M\xFC"
                         "ller\"\n"
                         "a line from a later version\n"
                         "\"Count\"=dword:00000001\n"
                         "\n"),
              after);
}

// The label names the case in failure messages; the bytes become the settings file.
struct UnreadableCase {
    const char* what;
    QByteArray bytes;
};

// Joins the settings folder of the fixture with a test parameter, so each case has a folder of its
// own.
class SettingsUnreadableFileTest : public SettingsFixture, public testing::WithParamInterface<UnreadableCase> {};

// The file is kept as a backup before anything is written over it, the user is told once, and
// the program goes on with fresh settings.
TEST_P(SettingsUnreadableFileTest, IsKeptAsideAndReportedOnce)
{
    WriteSettingsFile(GetParam().bytes);
    // This first read meets the unreadable file, moves its content to the backup and answers with
    // the default.
    EXPECT_EQ(5, CAppSettings().GetInt("NavPanel", "IsExpand", 5));

    const QString backup = CAppSettings::TakeUnreadableFileBackup();
    ASSERT_FALSE(backup.isEmpty()) << GetParam().what;
    EXPECT_TRUE(backup.startsWith(CAppSettings::SettingsFilePath() + ".unreadable-")) << backup.toStdString();
    QFile kept(backup);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(GetParam().bytes, kept.readAll());
    // Taking the path also clears it, so a second call has nothing left to report.
    EXPECT_EQ(QString(), CAppSettings::TakeUnreadableFileBackup());

    ASSERT_TRUE(CAppSettings().WriteInt("NavPanel", "IsExpand", 0));
    EXPECT_EQ(0, CAppSettings().GetInt("NavPanel", "IsExpand", 5));
    // The new file starts from nothing and holds just the value written, with no remains of the
    // unreadable content.
    EXPECT_EQ(QByteArray("[NavPanel]\n\"IsExpand\"=dword:00000000\n\n"), SettingsFileBytes());
    EXPECT_EQ(QString(), CAppSettings::TakeUnreadableFileBackup());
    // The reads and the write since then must not have made further backups.
    EXPECT_EQ(1, QDir(m_configDir + "/OrvendPDF").entryList({"OrvendPDF.ini.unreadable-*"}).size());
}

// The first two cases state their length because they contain zero bytes. The text case looks like
// a setting but has no section header, which makes it unreadable.
INSTANTIATE_TEST_SUITE_P(Files, SettingsUnreadableFileTest,
                         testing::Values(
                             // "[NavPanel]\n" as UTF-16 LE with its byte-order mark
                             UnreadableCase{"UTF-16", QByteArray("\xFF\xFE[\0N\0a\0v\0P\0a\0n\0e\0l\0]\0\n\0", 24)},
                             UnreadableCase{"binary", QByteArray("\x1F\x8B\x08\0\0\0\0\0\0\x03\xCB\x48\xCD", 13)},
                             UnreadableCase{"text", "This is not a settings file.\nIsExpand=1\n"}));

TEST_F(SettingsStoreTest, UserIsToldOnceWhereTheUnreadableFileWasKept)
{
    WriteSettingsFile(QByteArray("\xFF\xFE[\0A\0]\0\n\0", 10));
    // No setting has been read in this test before, so the call itself has to look at the file to
    // find out that it is unreadable.
    const QString notice = TakeUnreadableSettingsNotice();
    const QStringList kept = QDir(m_configDir + "/OrvendPDF").entryList({"OrvendPDF.ini.unreadable-*"});
    ASSERT_EQ(1, kept.size());
    EXPECT_EQ(QString::fromUtf8("设置文件无法读取，已保留为“%1”。程序使用新的设置。")
                  .arg(m_configDir + "/OrvendPDF/" + kept[0]),
              notice);
    // Like the path of the backup, the notice is given out once.
    EXPECT_EQ(QString(), TakeUnreadableSettingsNotice());
}

TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileIsKeptAsideToo)
{
    // The path of the settings file becomes a folder with something in it. The folder must be
    // moved with its content, not emptied or deleted.
    ASSERT_TRUE(QDir().mkpath(CAppSettings::SettingsFilePath() + "/inside"));
    EXPECT_EQ(3, CAppSettings().GetInt("A", "v", 3));
    const QString backup = CAppSettings::TakeUnreadableFileBackup();
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(QFileInfo(backup + "/inside").isDir());
    // With the folder out of the way, a regular file can be created under the same name.
    EXPECT_TRUE(CAppSettings().WriteInt("A", "v", 4));
    EXPECT_EQ(4, CAppSettings().GetInt("A", "v", 3));
}

// A FIFO in place of the file would block the opening for ever: it is kept aside like a folder.
TEST_F(SettingsStoreTest, AFifoInPlaceOfTheFileDoesNotBlockTheStart)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(CAppSettings::SettingsFilePath()).absolutePath()));
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(CAppSettings::SettingsFilePath()).constData(), 0600));
    EXPECT_EQ(3, CAppSettings().GetInt("A", "v", 3));
    const QString backup = CAppSettings::TakeUnreadableFileBackup();
    ASSERT_FALSE(backup.isEmpty());
    struct stat info {};
    // The kept object is examined with stat and not opened, because opening a FIFO for reading
    // waits for a writer.
    ASSERT_EQ(0, ::stat(QFile::encodeName(backup).constData(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(CAppSettings().WriteInt("A", "v", 4));
    EXPECT_EQ(4, CAppSettings().GetInt("A", "v", 3));
}

// A file over the size bound is not read, even when it would parse: a well-formed section
// followed by a comment of megabytes.
TEST_F(SettingsStoreTest, AFileOverTheSizeBoundIsNotRead)
{
    // The first 24 bytes are a valid section, so getting the default 3 instead of 4 shows that the
    // size decided, not the content.
    QByteArray bytes("[A]\n\"v\"=dword:00000004\n;");
    bytes += QByteArray(static_cast<int>(CSettingsFileStore::kMaxFileBytes), 'x');
    bytes += "\n";
    WriteSettingsFile(bytes);
    EXPECT_EQ(3, CAppSettings().GetInt("A", "v", 3));
    const QString backup = CAppSettings::TakeUnreadableFileBackup();
    ASSERT_FALSE(backup.isEmpty());
    // The backup is complete: its size is the bound plus 25 bytes, for the 24 at the start and the
    // final line break.
    EXPECT_EQ(bytes.size(), QFileInfo(backup).size());
}

// Just under the bound the same file is read.
TEST_F(SettingsStoreTest, AFileJustUnderTheSizeBoundIsRead)
{
    QByteArray bytes("[A]\n\"v\"=dword:00000004\n;");
    // The 24 bytes already there and the line break to come are subtracted, so the file is exactly
    // kMaxFileBytes long. A file of that very size is therefore still read.
    bytes += QByteArray(static_cast<int>(CSettingsFileStore::kMaxFileBytes) - bytes.size() - 1, 'x');
    bytes += "\n";
    WriteSettingsFile(bytes);
    EXPECT_EQ(4, CAppSettings().GetInt("A", "v", 3));
    EXPECT_EQ(QString(), CAppSettings::TakeUnreadableFileBackup());
}

// ---- Locks and failed writes ----

struct LockCase {
    // Names what was left in the lock file, for the failure message; the bytes are its content.
    const char* what;
    QByteArray bytes;
};

class SettingsLockFileTest : public SettingsFixture, public testing::WithParamInterface<LockCase> {};

// Whatever a crashed or killed copy left in the lock file, the next write takes the lock at once.
TEST_P(SettingsLockFileTest, LeftoverLockDoesNotStopAWrite)
{
    const QString lockPath = CAppSettings::SettingsFilePath() + ".lock";
    // The scratch folder starts out empty, so the folder for the lock file has to be made before
    // the file can be.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath).absolutePath()));
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // No process holds the lock here. Neither the file's presence nor its content may be taken as
    // a sign that one does.
    lock.write(GetParam().bytes);
    lock.close();

    EXPECT_TRUE(CAppSettings().WriteInt("A", "v", 1)) << GetParam().what;
    EXPECT_EQ(1, CAppSettings().GetInt("A", "v", 0));
}

INSTANTIATE_TEST_SUITE_P(Leftovers, SettingsLockFileTest,
                         testing::Values(LockCase{"garbage", QByteArray("\x01\x02garbage\xFF", 11)},
                                         LockCase{"dead process", "2147483646\nOrvendPDF\nlocalhost\n"},
                                         LockCase{"empty", ""}));

TEST_F(SettingsStoreTest, FailedWritesSaySoAndChangeNothing)
{
    // A file where the settings folder should be: nothing can be written below it.
    const QString folder = QFileInfo(CAppSettings::SettingsFilePath()).absolutePath();
    // The scratch folder is still empty, so a regular file can take the name of the settings
    // folder, and creating the folder then fails.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CAppSettings settings;
    EXPECT_FALSE(settings.WriteInt("A", "v", 1));
    // The refused value must not linger in memory either, or the program would show a setting that
    // was never stored.
    EXPECT_EQ(0, settings.GetInt("A", "v", 0));
    // The function reports a change, but Update also has to save it, and that failure is what it
    // must return.
    EXPECT_FALSE(settings.Update([](CSettingsIniFile& file) { return file.SetInt("A", "v", 1); }));
    EXPECT_FALSE(SaveLanguageSetting(10));
    EXPECT_EQ(QString(), settings.GetString("CmnSettings\\Lan", "lang_id"));
}

// Run as a second process by ListAddsFromTwoProcessesLoseNothing; skipped otherwise.
TEST(SettingsStoreChild, AddsListEntriesOnTop)
{
    const QByteArray dir = qgetenv("ORVEND_SETTINGS_CHILD_DIR");
    const QByteArray prefix = qgetenv("ORVEND_SETTINGS_CHILD_PREFIX");
    if (dir.isEmpty() || prefix.isEmpty())
        GTEST_SKIP() << "only run as the child of ListAddsFromTwoProcessesLoseNothing";
    qputenv("XDG_CONFIG_HOME", dir);
    for (int i = 0; i < 40; ++i) {
        const QString path = QString::fromUtf8(prefix) + QString::number(i);
        // The function returns whether it changed the file: false for a path already in the list,
        // true when an entry was added.
        ASSERT_TRUE(CAppSettings().Update([&](CSettingsIniFile& file) {
            if (file.FindListEntry("RecentFiles", "File", path) >= 0)
                return false;
            file.InsertListEntryOnTop("RecentFiles");
            // The insertion has left entry 1 without values, so both of its values are written
            // before the lock is released.
            file.SetString("RecentFiles\\1", "File", path);
            file.SetInt("RecentFiles\\1", "Stick", 0);
            return true;
        }));
    }
}

// Reading the list, moving its entries and writing the new one happen under one lock, so two
// processes adding at the same time lose no entry and number them without gaps.
TEST_F(SettingsStoreTest, ListAddsFromTwoProcessesLoseNothing)
{
    QProcess first, second;
    // Each child adds 40 paths under its own prefix, so the two never add the same path and the
    // list must end with 80 entries.
    for (auto [child, prefix] : {std::pair{&first, "/one/"}, std::pair{&second, "/two/"}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVEND_SETTINGS_CHILD_DIR", m_configDir);
        env.insert("ORVEND_SETTINGS_CHILD_PREFIX", prefix);
        child->setProcessEnvironment(env);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=SettingsStoreChild.AddsListEntriesOnTop")});
    }
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(0, first.exitCode());
    EXPECT_EQ(0, second.exitCode());

    CAppSettings settings;
    ASSERT_EQ(80, settings.GetSubKeyCount("RecentFiles"));
    QStringList paths;
    // Reading the numbers 1 to 80 one by one finds gaps as well: a number without an entry gives
    // an empty path, which the check below rejects.
    for (int number = 1; number <= 80; ++number)
        paths << settings.GetString(QStringLiteral("RecentFiles\\%1").arg(number), "File");
    // If moving the entries had copied one over another, fewer than 80 different paths would be
    // left.
    paths.removeDuplicates();
    EXPECT_EQ(80, paths.size());
    EXPECT_FALSE(paths.contains(QString()));
    // Each process's own entries stay in the order it added them, the newest on top.
    EXPECT_LT(paths.indexOf("/one/39"), paths.indexOf("/one/0"));
    // How the two processes take turns is open, so only the order within one prefix can be
    // checked.
    EXPECT_LT(paths.indexOf("/two/39"), paths.indexOf("/two/0"));
}

// ---- Parsed once, written on change ----

TEST_F(SettingsStoreTest, FileIsParsedOnceForManyReads)
{
    WriteSettingsFile("[NavPanel]\n\"IsExpand\"=dword:00000001\n");
    EXPECT_EQ(1, CAppSettings().GetInt("NavPanel", "IsExpand", 0));
    // The counter covers the whole process, so it is read after the first access and compared with
    // itself at the end.
    const quint64 before = CSettingsFileStore::ParseCount();
    for (int i = 0; i < 50; ++i) {
        // A new object each time: the parsed content has to be shared between objects and not
        // belong to one of them.
        CAppSettings settings;
        EXPECT_EQ(1, settings.GetInt("NavPanel", "IsExpand", 0));
        EXPECT_EQ(0, settings.GetSubKeyCount("NavPanel"));
    }
    // This process's own write needs no new parse either.
    ASSERT_TRUE(CAppSettings().WriteInt("NavPanel", "IsExpand", 2));
    // The new value must be seen without a parse, so the write has to leave the shared copy up to
    // date.
    EXPECT_EQ(2, CAppSettings().GetInt("NavPanel", "IsExpand", 0));
    EXPECT_EQ(before, CSettingsFileStore::ParseCount());
}

// Run as a second process by WriteOfAnotherProcessIsSeenAtOnce; skipped otherwise.
TEST(SettingsStoreChild, WritesTheValueItIsGiven)
{
    const QByteArray dir = qgetenv("ORVEND_SETTINGS_CHILD_DIR");
    const QByteArray value = qgetenv("ORVEND_SETTINGS_CHILD_VALUE");
    if (dir.isEmpty() || value.isEmpty())
        GTEST_SKIP() << "only run as the child of WriteOfAnotherProcessIsSeenAtOnce";
    qputenv("XDG_CONFIG_HOME", dir);
    // The number comes from the parent, which can thus start this test several times with
    // different values.
    ASSERT_TRUE(CAppSettings().WriteInt("Shared", "v", value.toInt()));
}

TEST_F(SettingsStoreTest, WriteOfAnotherProcessIsSeenAtOnce)
{
    ASSERT_TRUE(CAppSettings().WriteInt("Shared", "v", 1));
    // Reading here makes this process hold a parsed copy, which the child's write then makes
    // outdated.
    EXPECT_EQ(1, CAppSettings().GetInt("Shared", "v", 0));
    // Both values give files of the same size: the replaced file is told apart all the same.
    for (int value : {2, 3}) {
        ASSERT_EQ(0,
                  RunSettingsChild(m_configDir, "SettingsStoreChild.WritesTheValueItIsGiven",
                                   {QStringLiteral("ORVEND_SETTINGS_CHILD_VALUE=%1").arg(value)}));
        // Checks two things at once: the child really wrote, and this process noticed the replaced
        // file without being told.
        EXPECT_EQ(value, CAppSettings().GetInt("Shared", "v", 0));
    }
}

TEST_F(SettingsStoreTest, UnchangedValueDoesNotRewriteTheFile)
{
    ASSERT_TRUE(CAppSettings().WriteInt("A", "v", 1));
    ASSERT_TRUE(CAppSettings().WriteString("A", "s", "x"));
    // Taken after both writes, so that a new inode below can only come from the calls that follow.
    const ino_t written = SettingsInode();
    // Returns true although nothing is written: success means the file holds the value, not that
    // it was touched.
    EXPECT_TRUE(CAppSettings().WriteInt("A", "v", 1));
    EXPECT_TRUE(CAppSettings().WriteString("A", "s", "x"));
    EXPECT_TRUE(CAppSettings().DeleteValue("A", "missing"));
    EXPECT_EQ(written, SettingsInode());
}

TEST_F(SettingsStoreTest, LanguageSettingIsWrittenOnlyWhenItChanges)
{
    ASSERT_TRUE(SaveLanguageSetting(0));
    const ino_t written = SettingsInode();
    // SettingsInode gives 0 when there is no file, and the comparison below would then prove
    // nothing.
    ASSERT_NE(0u, written);
    FreeLanguage();
    InitLanguage();  // start-up with the built-in texts stores 0 again
    EXPECT_EQ(written, SettingsInode());
    // The language number is stored as text with a d behind it, so 0 becomes 0d.
    EXPECT_EQ("0d", CAppSettings().GetString("CmnSettings\\Lan", "lang_id"));
}

}  // namespace
