// The recent-file list in the settings store.
#include <gtest/gtest.h>

#include "app/services/AppSettings.h"
#include "home/FileListStore.h"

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
