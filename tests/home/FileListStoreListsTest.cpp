// The starred, cloud-copy and category lists, the recent list's cap and pinning, and the rule that
// a change of a list is one write of the settings file.
#include <gtest/gtest.h>

#include "home/FileListStore.h"
#include "services/AppSettings.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The store member is built before SetUp clears the sections, and one test writes entries past it.
// It therefore has to take its lists from the settings when called, not when constructed.
class FileListsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The settings outlast each test, so every list these tests touch is emptied first.
        for (const char* list : {"RecentFiles", "StarFile", "CloudFile", "ClassicMgr"})
            CAppSettings().DeleteSection(QString::fromLatin1(list));
    }
    // The paths come in list order, with the top entry first.
    QStringList RecentPaths() const
    {
        QStringList paths;
        for (const auto& entry : store.ReadRecentFiles())
            paths << entry.path;
        return paths;
    }
    CFileListStore store;
};

TEST_F(FileListsTest, AStarredEntryWithoutIdStoresNoIdAndMatchesAnEmptyId)
{
    store.AddStarFile(QStringLiteral("/a.pdf"), QString(), QString(), QString());
    // The default "none" comes back only when the key is absent, so this tells a missing id from
    // one stored as empty text.
    EXPECT_TRUE(CAppSettings().GetString(QStringLiteral("StarFile\\1"), QStringLiteral("FID"), QStringLiteral("none")) ==
                QStringLiteral("none"));
    // A missing id reads as empty, so asking for an empty id matches this entry.
    EXPECT_TRUE(store.IsStarFileId(QString()));
    store.AddStarFile(QStringLiteral("Report.pdf"), QStringLiteral("id-7"), QStringLiteral("03/05"), QStringLiteral("1 KB"));
    QString path, id, date, size;
    // The newest star is entry 0.
    store.GetStarFile(0, &path, &id, &date, &size);
    EXPECT_EQ(path, QStringLiteral("Report.pdf"));
    EXPECT_EQ(id, QStringLiteral("id-7"));
    EXPECT_EQ(date, QStringLiteral("03/05"));
    // An entry with another id is passed over even when its path is the old path.
    store.UpdateStarFile(QStringLiteral("Report.pdf"), QStringLiteral("/x.pdf"), QStringLiteral("id-8"));
    // Null is accepted for the parts that are not wanted.
    store.GetStarFile(0, &path, &id, nullptr, nullptr);
    EXPECT_EQ(path, QStringLiteral("Report.pdf"));
    // Path and id both match now, so the path is replaced while the date stays.
    store.UpdateStarFile(QStringLiteral("Report.pdf"), QStringLiteral("/home/u/Report.pdf"), QStringLiteral("id-7"));
    store.GetStarFile(0, &path, &id, &date, nullptr);
    EXPECT_EQ(path, QStringLiteral("/home/u/Report.pdf"));
    EXPECT_EQ(date, QStringLiteral("03/05"));
    // The entry without an id is untouched, which leaves one.
    EXPECT_TRUE(store.RemoveStarFileById(QStringLiteral("id-7")));
    EXPECT_EQ(store.GetStarFileCount(), 1);
}

TEST_F(FileListsTest, ACloudCopyOfAListedIdIsRewrittenInPlace)
{
    store.AddCloudCopy(QStringLiteral("/one.pdf"), QStringLiteral("1"));
    store.AddCloudCopy(QStringLiteral("/two.pdf"), QStringLiteral("2"));
    // Id "1" is listed already, so its path is replaced and the count stays at 2; "/one.pdf" is no
    // longer recorded.
    store.AddCloudCopy(QStringLiteral("/uno.pdf"), QStringLiteral("1"));
    EXPECT_EQ(store.GetCloudCopyCount(), 2);
    EXPECT_EQ(store.GetCloudCopyPath(QStringLiteral("1")), QStringLiteral("/uno.pdf"));
    EXPECT_TRUE(store.IsCloudCopyPath(QStringLiteral("/two.pdf")));
    EXPECT_FALSE(store.HasCloudCopy(QStringLiteral("3")));
}

// Every add finds the entries already there (it never writes over entry 1), in a list written by
// another program too.
TEST_F(FileListsTest, AddsKeepEveryEntryAlreadyStored)
{
    // Entries are numbered from 1 in sections of their own. These are written directly, with no
    // count beside them, so an add has to find the next free number from the entries themselves.
    CAppSettings().WriteString(QStringLiteral("StarFile\\1"), QStringLiteral("File"), QStringLiteral("/old.pdf"));
    CAppSettings().WriteString(QStringLiteral("ClassicMgr\\Work\\1"), QStringLiteral("File"), QStringLiteral("/w1.pdf"));
    store.AddStarFile(QStringLiteral("/new.pdf"), QString(), QString(), QString());
    store.AddClassicFile(QStringLiteral("Work"), QStringLiteral("/w2.pdf"));
    EXPECT_EQ(store.GetStarFileCount(), 2);
    EXPECT_TRUE(store.IsStarFile(QStringLiteral("/old.pdf")));
    // A category keeps the order of adding, unlike the starred list, where the newest comes first.
    EXPECT_EQ(store.ReadClassicFiles(QStringLiteral("Work")),
              (QStringList{QStringLiteral("/w1.pdf"), QStringLiteral("/w2.pdf")}));
}

// A category's name is the user's text: whatever it holds, it names one category and reaches no
// other section of the settings.
TEST_F(FileListsTest, CategoryNamesCannotAddressOtherSections)
{
    ASSERT_TRUE(store.CreateClassicGroup(QStringLiteral("Work")));
    // This file is the bystander: taken as a path, the name "Work\1" below would address this very
    // entry.
    store.AddClassicFile(QStringLiteral("Work"), QStringLiteral("/w.pdf"));
    // Backslashes separate section levels, while brackets and line breaks have a meaning in the
    // settings file itself. The padded name would be changed by trimming, and a percent sign is
    // easily mistaken for an escape.
    const QString hostile[] = {QStringLiteral("Work\\1"), QStringLiteral("..\\..\\RecentFiles"),
                               QStringLiteral("Work/2"), QStringLiteral("[CmnSettings]"),
                               QStringLiteral("a\nb"), QStringLiteral(" padded "), QStringLiteral("100%")};
    for (const QString& name : hostile) {
        ASSERT_TRUE(store.CreateClassicGroup(name)) << name.toStdString();
        ASSERT_TRUE(store.AddClassicFile(name, QStringLiteral("/in-") + QString::number(name.size()) + ".pdf"));
        EXPECT_TRUE(store.ClassicGroupExists(name)) << name.toStdString();
        EXPECT_EQ(store.GetClassicFileCount(name), 1) << name.toStdString();
    }
    // Checked after all the additions: neither this category nor the recent list has gained
    // anything.
    EXPECT_EQ(store.ReadClassicFiles(QStringLiteral("Work")), QStringList{QStringLiteral("/w.pdf")});
    EXPECT_EQ(store.GetRecentFileCount(), 0);
    QStringList names;
    for (int i = 0; i < store.GetClassicGroupCount(); ++i)
        names << store.GetClassicGroupName(i);
    EXPECT_EQ(names.size(), 1 + int(std::size(hostile)));
    // Each name must come back exactly as given, spaces and line break included, so whatever
    // encoding the store uses has to be reversible.
    for (const QString& name : hostile)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    // Removing one removes only it.
    store.DeleteClassicGroup(QStringLiteral("Work\\1"));
    EXPECT_EQ(store.ReadClassicFiles(QStringLiteral("Work")), QStringList{QStringLiteral("/w.pdf")});
    // A name of spaces alone is refused, although spaces around other text are kept.
    EXPECT_FALSE(store.CreateClassicGroup(QStringLiteral("   ")));
}

TEST_F(FileListsTest, NamesDifferingOnlyInCaseAreOneCategoryAndAFileIsListedOnce)
{
    store.CreateClassicGroup(QStringLiteral("Work"));
    // Category names ignore letter case, but file paths do not: "/a.pdf" and "/A.pdf" are two
    // files.
    EXPECT_TRUE(store.ClassicGroupExists(QStringLiteral("work")));
    EXPECT_TRUE(store.AddClassicFile(QStringLiteral("Work"), QStringLiteral("/a.pdf")));
    // False reports that the path is listed already and nothing was added.
    EXPECT_FALSE(store.AddClassicFile(QStringLiteral("Work"), QStringLiteral("/a.pdf")));
    EXPECT_TRUE(store.AddClassicFile(QStringLiteral("Work"), QStringLiteral("/A.pdf")));
    EXPECT_EQ(store.GetClassicFileCount(QStringLiteral("Work")), 2);
    EXPECT_TRUE(store.RemoveClassicFile(QStringLiteral("Work"), QStringLiteral("/a.pdf")));
    EXPECT_EQ(store.GetClassicFile(QStringLiteral("Work"), 0), QStringLiteral("/A.pdf"));
}

TEST_F(FileListsTest, TheRecentListIsCappedAndPinnedEntriesStayOnTop)
{
    store.AddRecentFile(QStringLiteral("/keep.pdf"), 0);
    ASSERT_TRUE(store.SetRecentFilePinned(QStringLiteral("/keep.pdf"), true));
    // With the pinned file this adds kMaxRecentFiles + 6 entries. The pinned one counts towards
    // the cap but is never the one dropped, so the six oldest others, f0 to f5, fall out.
    for (int i = 0; i < CFileListStore::kMaxRecentFiles + 5; ++i)
        store.AddRecentFile(QStringLiteral("/f%1.pdf").arg(i), 0);
    const QStringList paths = RecentPaths();
    ASSERT_EQ(paths.size(), CFileListStore::kMaxRecentFiles);
    EXPECT_EQ(paths.first(), QStringLiteral("/keep.pdf"));
    // The newest unpinned file follows directly after the pinned one.
    EXPECT_EQ(paths.at(1), QStringLiteral("/f%1.pdf").arg(CFileListStore::kMaxRecentFiles + 4));
    EXPECT_FALSE(paths.contains(QStringLiteral("/f0.pdf")));
    // Unpinning moves it below the pinned ones (none): it stays first; pinning another carries it up.
    store.SetRecentFilePinned(QStringLiteral("/f100.pdf"), true);
    // A newly pinned entry goes above those pinned earlier. The list must still hold f100 here,
    // which needs a cap of at least 96.
    EXPECT_EQ(RecentPaths().first(), QStringLiteral("/f100.pdf"));
    store.SetRecentFilePinned(QStringLiteral("/f100.pdf"), false);
    // Unpinned, it drops just below the last pinned entry, not back to its old place.
    EXPECT_EQ(RecentPaths().first(), QStringLiteral("/keep.pdf"));
    EXPECT_EQ(RecentPaths().at(1), QStringLiteral("/f100.pdf"));
}

TEST_F(FileListsTest, PruningRemovesOnlyMissingFiles)
{
    const QString folder = QString::fromStdString(orvend::test::MakeScratchDir("prune"));
    const QString there = folder + "/there.pdf";
    QFile file(there);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Missing files stand on both sides of the existing one, so a removal that shifts the entries
    // must not make the next one be skipped.
    store.AddRecentFile(folder + "/gone.pdf", 0);
    store.AddRecentFile(there, 0);
    store.AddRecentFile(folder + "/gone2.pdf", 0);
    EXPECT_EQ(store.PruneMissingRecentFiles(), 2);
    EXPECT_EQ(RecentPaths(), QStringList{there});
}

int CountReplacements(int watch)
{
    int count = 0;
    // The events are read in place as inotify_event records, so the buffer needs that type's
    // alignment.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = read(watch, buffer, sizeof buffer);
        // The descriptor does not block, so an empty queue ends the loop with -1. Each call
        // therefore counts only what happened since the previous one.
        if (length <= 0)
            return count;
        for (char* at = buffer; at < buffer + length;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            // Writes to other files in the folder, such as a temporary one, are passed over. A
            // record without a name has a length of 0.
            if (event->len && QString::fromLocal8Bit(event->name) == QStringLiteral("OrvendPDF.ini"))
                ++count;
            // The name follows the fixed part and its length differs between records, so the step
            // to the next one has to add it.
            at += sizeof(inotify_event) + event->len;
        }
    }
}

// Moving the tenth entry to the top, removing one, pinning: each is one write of the settings.
TEST_F(FileListsTest, EachChangeIsOneWriteOfTheSettings)
{
    // The newest comes first, so f0 ends up at index 9, the tenth entry. These ten writes happen
    // before the watch exists and are not counted.
    for (int i = 0; i < 10; ++i)
        store.AddRecentFile(QStringLiteral("/f%1.pdf").arg(i), 0);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    const QString folder = QFileInfo(CAppSettings::SettingsFilePath()).absolutePath();
    // The folder is watched because a file replaced by renaming another over it would leave a
    // watch on the old file behind. A rename onto the name and a direct write are both reported.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    store.MoveRecentFileToTop(9);
    EXPECT_EQ(RecentPaths().first(), QStringLiteral("/f0.pdf"));
    // The queue must be drained after each change, or the writes of one step would be counted with
    // the next.
    const int moves = CountReplacements(watch);
    store.RemoveRecentFileByPath(QStringLiteral("/f5.pdf"));
    const int removals = CountReplacements(watch);
    store.SetRecentFilePinned(QStringLiteral("/f3.pdf"), true);
    const int pins = CountReplacements(watch);
    close(watch);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(pins, 1);
}

}  // namespace
