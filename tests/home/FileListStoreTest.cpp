// The recent-file list in the settings store.
#include <gtest/gtest.h>

#include "services/AppSettings.h"
#include "home/FileListStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace {

class FileListStoreTest : public testing::Test {
protected:
    void SetUp() override { CAppSettings().DeleteSection(QStringLiteral("RecentFiles")); }
    QStringList Paths() const
    {
        QStringList paths;
        for (int i = 0; i < store.GetRecentFileCount(); ++i) {
            QString path;
            store.GetRecentFile(i, &path, nullptr);
            paths << path;
        }
        return paths;
    }
    CFileListStore store;
};

TEST_F(FileListStoreTest, ANewFileGoesToTheTopAndTheOthersKeepTheirOrder)
{
    store.AddRecentFile(QStringLiteral("/a.pdf"), 0);
    store.AddRecentFile(QStringLiteral("/b.pdf"), 0);
    store.AddRecentFile(QStringLiteral("/c.pdf"), 1);
    EXPECT_EQ(Paths(), (QStringList{QStringLiteral("/c.pdf"), QStringLiteral("/b.pdf"), QStringLiteral("/a.pdf")}));
    int pinned = -1;
    store.GetRecentFile(0, nullptr, &pinned);
    EXPECT_EQ(pinned, 1);
    store.GetRecentFile(2, nullptr, &pinned);
    EXPECT_EQ(pinned, 0);
    EXPECT_EQ(CAppSettings().GetString(QStringLiteral("RecentFiles\\1"), QStringLiteral("File")),
              QStringLiteral("/c.pdf"));
}

TEST_F(FileListStoreTest, AListedFileKeepsItsPlace)
{
    store.AddRecentFile(QStringLiteral("/a.pdf"), 0);
    store.AddRecentFile(QStringLiteral("/b.pdf"), 0);
    store.AddRecentFile(QStringLiteral("/a.pdf"), 0);
    EXPECT_EQ(Paths(), (QStringList{QStringLiteral("/b.pdf"), QStringLiteral("/a.pdf")}));
}

TEST_F(FileListStoreTest, PathsDifferingInCaseAreTwoEntries)
{
    store.AddRecentFile(QStringLiteral("/A.pdf"), 0);
    store.AddRecentFile(QStringLiteral("/a.pdf"), 0);
    EXPECT_EQ(store.GetRecentFileCount(), 2);
}

TEST_F(FileListStoreTest, AMissingStickValueReadsAsPinned)
{
    CAppSettings().WriteString(QStringLiteral("RecentFiles\\1"), QStringLiteral("File"), QStringLiteral("/x.pdf"));
    int pinned = 0;
    store.GetRecentFile(0, nullptr, &pinned);
    EXPECT_EQ(pinned, 1);
}

}  // namespace

TEST_F(FileListStoreTest, RemovingAnEntryMovesTheOnesBelowUp)
{
    for (const char* path : {"/a.pdf", "/b.pdf", "/c.pdf"})
        store.AddRecentFile(QString::fromLatin1(path), 0);
    store.RemoveRecentFile(5);
    store.RemoveRecentFile(-1);
    EXPECT_EQ(Paths().size(), 3);
    store.RemoveRecentFile(1);
    EXPECT_EQ(Paths(), (QStringList{QStringLiteral("/c.pdf"), QStringLiteral("/a.pdf")}));
    store.RemoveRecentFile(1);
    store.RemoveRecentFile(0);
    EXPECT_TRUE(Paths().isEmpty());
}

// Run as a second process by AddsFromTwoProcessesLoseNoEntry; skipped otherwise.
TEST(FileListStoreChild, AddsItsRecentFiles)
{
    const QString prefix = qEnvironmentVariable("ORVEND_RECENT_CHILD_PREFIX");
    if (prefix.isEmpty())
        GTEST_SKIP() << "only run as the child of AddsFromTwoProcessesLoseNoEntry";
    qputenv("XDG_CONFIG_HOME", qgetenv("ORVEND_RECENT_CHILD_CONFIG"));  // the parent's settings
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(CFileListStore().AddRecentFile(prefix + QString::number(i), 0));
}

// Each add reads the list, moves it down and writes the new entry in one locked write: two
// programs adding at the same moment lose no entry and leave no gap or duplicate.
TEST_F(FileListStoreTest, AddsFromTwoProcessesLoseNoEntry)
{
    QProcess first, second;
    for (auto [child, prefix] : {std::pair{&first, "/one/"}, std::pair{&second, "/two/"}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVEND_RECENT_CHILD_PREFIX"), QString::fromLatin1(prefix));
        env.insert(QStringLiteral("ORVEND_RECENT_CHILD_CONFIG"), qEnvironmentVariable("XDG_CONFIG_HOME"));
        child->setProcessEnvironment(env);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=FileListStoreChild.AddsItsRecentFiles")});
    }
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(0, first.exitCode());
    EXPECT_EQ(0, second.exitCode());
    QStringList paths = Paths();
    EXPECT_EQ(80, paths.size());
    paths.removeDuplicates();
    EXPECT_EQ(80, paths.size());
    EXPECT_FALSE(paths.contains(QString()));
}
