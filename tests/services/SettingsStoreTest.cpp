#include "services/SettingsFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <thread>
#include <vector>

namespace {

const QString kSection = QStringLiteral("Common\\TransMode");

using SettingsStoreTest = SettingsFixture;

TEST_F(SettingsStoreTest, MissingValuesAndSectionsGiveTheDefault)
{
    CAppSettings settings;
    EXPECT_EQ(settings.GetInt(kSection, QStringLiteral("bShowPrompt"), 1), 1);
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("History")), 0);
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("History"), 0), QString());
}

TEST_F(SettingsStoreTest, TypedValuesRoundTrip)
{
    const QString text = QStringLiteral("C:\\a \"quoted\" path\n中文\tend = [x]");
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
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(settings.GetBinary(kSection, QStringLiteral("Bytes")), bytes);
    EXPECT_TRUE(SettingsFileBytes().contains("\"Int\"=dword:fffe1dc0"));
}

// A value of another type than the one asked for counts only where it means the same.
TEST_F(SettingsStoreTest, MistypedValuesGiveTheDefault)
{
    CAppSettings settings;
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
    settings.WriteBinary(kSection, QStringLiteral("b"), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(settings.GetInt(kSection, QStringLiteral("b"), 99), 99);
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    settings.WriteInt(kSection, QStringLiteral("i"), 42);
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("i")), QStringLiteral("42"));
    EXPECT_EQ(settings.GetBinary(kSection, QStringLiteral("i"), "d"), QByteArray("d"));
}

TEST_F(SettingsStoreTest, NullStringDeletesTheValue)
{
    CAppSettings settings;
    settings.WriteString(kSection, QStringLiteral("v"), QStringLiteral("x"));
    settings.WriteString(kSection, QStringLiteral("w"), QStringLiteral("y"));
    EXPECT_TRUE(settings.WriteString(kSection, QStringLiteral("v"), QString()));
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("v"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(settings.GetString(kSection, QStringLiteral("w")), QStringLiteral("y"));
    EXPECT_TRUE(settings.DeleteValue(kSection, QStringLiteral("w")));
    EXPECT_TRUE(settings.DeleteValue(kSection, QStringLiteral("never there")));
    EXPECT_EQ(settings.GetValueName(kSection, 0), QString());
}

TEST_F(SettingsStoreTest, NamesCompareIgnoringCase)
{
    CAppSettings settings;
    settings.WriteInt(QStringLiteral("CmnSettings\\Lan"), QStringLiteral("Value"), 3);
    settings.WriteInt(QStringLiteral("cmnsettings\\LAN\\"), QStringLiteral("VALUE"), 4);
    EXPECT_EQ(settings.GetInt(QStringLiteral("CMNSETTINGS\\lan"), QStringLiteral("value"), 0), 4);
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("CmnSettings")), 1);
    EXPECT_EQ(settings.GetSubKeyName(QStringLiteral("CmnSettings"), 0), QStringLiteral("Lan"));
}

TEST_F(SettingsStoreTest, SubSectionsAreCountedAndNamed)
{
    CAppSettings settings;
    settings.WriteInt(QStringLiteral("History"), QStringLiteral("own"), 1);
    for (const char* sub : {"History\\2", "History\\1", "History\\10\\Deep"})
        settings.WriteInt(QString::fromLatin1(sub), QStringLiteral("Page"), 1);
    settings.WriteInt(QStringLiteral("HistoryOther\\1"), QStringLiteral("Page"), 1);

    ASSERT_EQ(settings.GetSubKeyCount(QStringLiteral("History")), 3);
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
    EXPECT_TRUE(settings.CreateSectionKey(QStringLiteral("Classic\\Group A")));
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("Classic")), 1);
    EXPECT_EQ(settings.GetValueName(QStringLiteral("Classic\\Group A"), 0), QString());
}

TEST_F(SettingsStoreTest, ValueNamesInWritingOrder)
{
    CAppSettings settings;
    settings.WriteInt(kSection, QStringLiteral("b"), 1);
    settings.WriteInt(kSection, QStringLiteral("a"), 1);
    EXPECT_EQ(settings.GetValueName(kSection, 0), QStringLiteral("b"));
    EXPECT_EQ(settings.GetValueName(kSection, 1), QStringLiteral("a"));
    EXPECT_EQ(settings.GetValueName(kSection, 2), QString());
}

TEST_F(SettingsStoreTest, UnusableSectionNamesAreRefused)
{
    CAppSettings settings;
    EXPECT_FALSE(settings.WriteInt(QString(), QStringLiteral("v"), 1));
    EXPECT_FALSE(settings.WriteInt(QStringLiteral("\\"), QStringLiteral("v"), 1));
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
    EXPECT_GE(settings.GetInt(QStringLiteral("Shared"), QStringLiteral("last"), -1), 0);
}

// Run as a second process by ConcurrentProcessesLoseNoWrite; skipped otherwise.
TEST(SettingsStoreChild, WritesItsValues)
{
    const QByteArray dir = qgetenv("ORVEND_SETTINGS_CHILD_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "only run as the child of ConcurrentProcessesLoseNoWrite";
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
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < 60; ++i)
        CAppSettings().WriteInt(QStringLiteral("Parent"), QStringLiteral("v%1").arg(i), i);
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();

    CAppSettings settings;
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(settings.GetInt(QStringLiteral("Parent"), QStringLiteral("v%1").arg(i), -1), i);
        ASSERT_EQ(settings.GetInt(QStringLiteral("Child"), QStringLiteral("v%1").arg(i), -1), i);
    }
}

}  // namespace
