// The split engine on real files: part names, the three ways of splitting, and what it never
// does (replace a file with overwrite off, let one part replace another, write outside the
// folder, hide a part it could not write).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <numeric>

#include "common/SplitTestSupport.h"
#include "common/UmaskScope.h"
#include <QCoreApplication>
#include <QSet>
#include "engine/PDSDK.h"
#include "pages/SplitEngine.h"

using namespace splittest;

namespace {

// Runs the split engine on books written to disk and checks the names, pages, contents and modes
// of the files that come out. Tests that write files take a folder from Scratch, named after the
// test and the process id and emptied first, so leftovers and parallel runs do not mix. Splitting
// needs the PDF engine loaded, which SplitEngineTest sees to when nothing else has done it. Page i
// is 100 + i wide, so PageWidths shows which pages of the source a part holds.
QString Scratch(const char* name)
{
    const QString folder = QDir(QDir::tempPath()).filePath(
        QStringLiteral("orvsplit-%1-%2").arg(QString::fromLatin1(name)).arg(QCoreApplication::applicationPid()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// A file that cannot be opened reads as empty, so a file that was lost fails a comparison with
// "mine".
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or cuts an existing one to the new text. A failed ASSERT here ends only this
// helper, and the calling test goes on with the failure recorded.
void Touch(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// With base "book" this gives names such as "Part 1-book". useLabel and overwrite keep their
// defaults, label on and overwrite off, and tests that need something else change them afterwards.
SplitEngine::Naming Labelled(const QString& base, bool before = true)
{
    SplitEngine::Naming naming;
    naming.label = QStringLiteral("Part");
    naming.separator = QStringLiteral("-");
    naming.labelBefore = before;
    naming.baseName = base;
    return naming;
}

// The engine for the tests that run without the program (which loads it itself).
class SplitEngineTest : public testing::Test {
protected:
    // True only when this fixture did the loading. An engine that was loaded already is left
    // alone, here and in TearDown, so its owner can go on using it.
    void SetUp() override { m_loaded = !PDF_IsSDKLoaded() && PDF_LoadSDK(nullptr) == 0; }
    void TearDown() override
    {
        if (m_loaded)
            PDF_UnLoadSDK();
    }

private:
    bool m_loaded = false;
};

// One naming rule per row. Number 0 stands for no number, as when the whole file makes a single
// part.
struct NameCase {
    const char* label;
    bool useLabel;
    bool before;
    const char* separator;
    const char* base;
    int number;
    const char* expected;
};

// Does not load the engine, since building a name is work on text alone.
class PartNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(PartNameTest, ANameIsOneSafeComponent)
{
    const NameCase& c = GetParam();
    SplitEngine::Naming naming;
    naming.label = QString::fromUtf8(c.label);
    naming.useLabel = c.useLabel;
    naming.labelBefore = c.before;
    naming.separator = QString::fromUtf8(c.separator);
    naming.baseName = QString::fromUtf8(c.base);
    EXPECT_EQ(SplitEngine::PartFileName(naming, c.number), QString::fromUtf8(c.expected));
}

// Label and number are joined by a space, and the separator stands between them and the base name.
// Without a label the number follows the base: "report 3". Leading dots and spaces are dropped and
// slashes become "_", so "../x" gives "_x", and a separator "/" is changed as well. When nothing
// usable is left, as with ".." or an empty base, the name is "part".
INSTANTIATE_TEST_SUITE_P(
    Cases, PartNameTest,
    testing::Values(NameCase{"部分", true, true, "-", "report", 3, "部分 3-report"},
                    NameCase{"部分", true, false, "-", "report", 3, "report-部分 3"},
                    NameCase{"Part", true, true, "_", "report", 3, "Part 3_report"},
                    NameCase{"Part", true, true, "-", "report", 0, "Part-report"},
                    NameCase{"", false, true, "-", "report", 3, "report 3"},
                    NameCase{"", false, true, "", "report", 0, "report"},
                    NameCase{"../x", true, true, "-", "report", 2, "_x 2-report"},
                    NameCase{"a/b\\c", true, false, "/", "r", 1, "r_a_b_c 1"},
                    NameCase{"", false, true, "", "../evil", 0, "_evil"},
                    NameCase{"", false, true, "", "..", 0, "part"},
                    NameCase{"", false, true, "", "  .hidden", 0, "hidden"},
                    NameCase{"", false, true, "", "", 0, "part"}));

TEST_F(SplitEngineTest, ALongTitleIsCutToAFileNameOnACharacterBoundary)
{
    // 300 characters of three bytes make 900 bytes, while the name may have 200, which is room for
    // at most 66 of them.
    const QString title = QString(300, QChar(0x7AE0));  // a CJK character: three bytes in UTF-8
    const QString name = SplitEngine::SafeComponent(title, QStringLiteral("x"));
    EXPECT_LE(name.toUtf8().size(), 200);
    EXPECT_FALSE(name.isEmpty());
    // Only whole copies of the same character may remain. A cut in the middle of its three bytes
    // would leave a different character at the end.
    EXPECT_EQ(name, QString(name.size(), QChar(0x7AE0)));
}

TEST_F(SplitEngineTest, PartsOfAPageCountAddUpAndOnePartIsACopy)
{
    const QString folder = Scratch("count");
    const QString source = folder + "/book.pdf";
    ASSERT_TRUE(WriteBook(source, 10));
    QDir().mkdir(folder + "/out");
    // Ten pages by three make parts of 3, 3, 3 and 1, so the fourth holds only the last page, 109
    // wide.
    const SplitEngine::Outcome outcome =
        SplitEngine::ByPageCount(source, QString(), 3, folder + "/out", Labelled(QStringLiteral("book")));
    EXPECT_EQ(outcome.status, SplitEngine::kDone);
    ASSERT_EQ(outcome.written.size(), 4);
    EXPECT_EQ(QFileInfo(outcome.written[0]).fileName(), QStringLiteral("Part 1-book.pdf"));
    EXPECT_EQ(PageWidths(outcome.written[0]), (QList<int>{100, 101, 102}));
    EXPECT_EQ(PageWidths(outcome.written[3]), (QList<int>{109}));
    EXPECT_EQ(FilesUnder(folder + "/out").size(), 4) << "no temporary file is left";

    QDir().mkdir(folder + "/whole");
    // Twenty pages a part is more than the book has, so there is one part. Its name carries no
    // number, and the file is the source byte for byte, not a newly written document.
    const SplitEngine::Outcome whole =
        SplitEngine::ByPageCount(source, QString(), 20, folder + "/whole", Labelled(QStringLiteral("book")));
    ASSERT_EQ(whole.written, QStringList{folder + "/whole/Part-book.pdf"});
    EXPECT_EQ(Contents(whole.written[0]), Contents(source));
}

TEST_F(SplitEngineTest, WithOverwriteOffNoFileIsEverReplacedEvenPastAHundredNames)
{
    const QString folder = Scratch("keep");
    const QString source = folder + "/book.pdf";
    ASSERT_TRUE(WriteBook(source, 4));
    const QString out = folder + "/out";
    QDir().mkdir(out);
    Touch(out + "/Part 1-book.pdf", "mine");
    // Takes the plain name and the suffixes _1 to _100, so the first part has to go on to _101. A
    // search that gave up at a hundred would fail here or replace a file.
    for (int n = 1; n <= 100; ++n)
        Touch(out + QStringLiteral("/Part 1-book_%1.pdf").arg(n), "mine");
    const SplitEngine::Outcome outcome =
        SplitEngine::ByPageCount(source, QString(), 2, out, Labelled(QStringLiteral("book")));
    EXPECT_EQ(outcome.status, SplitEngine::kDone);
    ASSERT_EQ(outcome.written.size(), 2);
    // Only part 1 meets taken names. The suffix goes after the whole name and before the
    // extension.
    EXPECT_EQ(QFileInfo(outcome.written[0]).fileName(), QStringLiteral("Part 1-book_101.pdf"));
    EXPECT_EQ(Contents(out + "/Part 1-book.pdf"), QByteArray("mine"));
    for (int n = 1; n <= 100; ++n)
        EXPECT_EQ(Contents(out + QStringLiteral("/Part 1-book_%1.pdf").arg(n)), QByteArray("mine")) << n;
}

// Parts are made as the user's other new files are (0666 less the umask), and a part that
// replaces a file (overwrite on) keeps that file's mode.
TEST_F(SplitEngineTest, PartsFollowTheUmaskAndAReplacedFileKeepsItsMode)
{
    const QString folder = Scratch("mode");
    const QString source = folder + "/book.pdf";
    ASSERT_TRUE(WriteBook(source, 4));
    // Two masks, because a mode fixed in the code could not fit both: 027 gives 0640 and 002 gives
    // 0664.
    for (const mode_t mask : {mode_t(027), mode_t(002)}) {
        // The mask goes into the folder name in decimal, 23 and 2, so the second round does not
        // find the files of the first.
        const QString out = folder + QStringLiteral("/out%1").arg(unsigned(mask));
        QDir().mkdir(out);
        Touch(out + "/Part 1-book.pdf", "mine");
        // 0604 is a mode that neither mask would give a new file, so finding it afterwards shows
        // that it was taken over from the old file.
        ASSERT_TRUE(QFile::setPermissions(out + "/Part 1-book.pdf", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const UmaskScope scope(mask);
        SplitEngine::Naming naming = Labelled(QStringLiteral("book"));
        naming.overwrite = true;
        const SplitEngine::Outcome outcome = SplitEngine::ByPageCount(source, QString(), 2, out, naming);
        ASSERT_EQ(outcome.written, (QStringList{out + "/Part 1-book.pdf", out + "/Part 2-book.pdf"}));
        // Shows that the file really was replaced; an untouched one would have kept its mode as
        // well.
        EXPECT_NE(Contents(outcome.written[0]), QByteArray("mine"));
        EXPECT_EQ(FileModeOf(QFile::encodeName(outcome.written[0]).constData()), 0604u);
        EXPECT_EQ(FileModeOf(QFile::encodeName(outcome.written[1]).constData()), 0666u & ~unsigned(mask));
    }
    // A whole copy (no bookmarks to split at) is made the same way.
    const UmaskScope scope(027);
    // The copy goes into the folder of the source itself, under another name, and gets 0640 from
    // the mask like any new file.
    const SplitEngine::Outcome copy = SplitEngine::ByTopBookmarks(source, QString(), folder, false);
    ASSERT_EQ(copy.written.size(), 1);
    EXPECT_EQ(FileModeOf(QFile::encodeName(copy.written[0]).constData()), 0640u);
}

TEST_F(SplitEngineTest, PartsWithoutALabelNeverReplaceEachOtherEvenWithOverwriteOn)
{
    const QString folder = Scratch("nolabel");
    const QString source = folder + "/book.pdf";
    ASSERT_TRUE(WriteBook(source, 5));
    SplitEngine::Naming naming = Labelled(QStringLiteral("book"));
    // No label, overwrite on and the source's own folder as the target: here a part could replace
    // both another part and the book being split.
    naming.useLabel = false;
    naming.overwrite = true;
    const SplitEngine::Outcome outcome = SplitEngine::ByPageCount(source, QString(), 2, folder, naming);
    ASSERT_EQ(outcome.written.size(), 3);
    int pages = 0;
    // Counted after all parts are written, so a part that replaced another shows up. Five pages by
    // two make 2, 2 and 1; had the last replaced the first, the sum would be 4.
    for (const QString& part : outcome.written)
        pages += int(PageWidths(part).size());
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(QSet<QString>(outcome.written.begin(), outcome.written.end()).size(), 3);
    EXPECT_EQ(PageWidths(source).size(), 5) << "the source is not one of the names";
}

TEST_F(SplitEngineTest, BookmarkPartsStayInTheFolderAndBackwardBookmarksMakeNoEmptyPart)
{
    const QString folder = Scratch("marks");
    const QString source = folder + "/book.pdf";
    // Bookmark pages count from 0. Pages 0 and 1 come before the first bookmark and go to "0.pdf";
    // Intro holds 2 to 4, _evil 5 to 9, a_b 10 and 11, and a_b_1 12 to 14. "Back" points behind
    // the bookmark before it and gets no part. Together that is 2 + 3 + 5 + 2 + 3 = 15 pages.
    ASSERT_TRUE(WriteBook(source, 15,
                          {{QStringLiteral("Intro"), 2},
                           {QStringLiteral("../evil"), 5},
                           {QStringLiteral("Back"), 1},
                           {QStringLiteral("a/b"), 10},
                           {QStringLiteral("a/b"), 12}}));
    const QString out = folder + "/out";
    QDir().mkdir(out);
    const SplitEngine::Outcome outcome = SplitEngine::ByTopBookmarks(source, QString(), out, true);
    EXPECT_EQ(outcome.status, SplitEngine::kDone);
    QStringList names;
    int pages = 0;
    for (const QString& part : outcome.written) {
        EXPECT_EQ(QFileInfo(part).absolutePath(), QDir(out).absolutePath());
        names.append(QFileInfo(part).fileName());
        const QList<int> widths = PageWidths(part);
        EXPECT_FALSE(widths.isEmpty());
        EXPECT_FALSE(widths.contains(-1)) << part.toStdString();
        pages += int(widths.size());
    }
    // The two bookmarks titled "a/b" come to the same file name, so the second gets a suffix and
    // does not replace the first.
    EXPECT_EQ(names, (QStringList{"0.pdf", "Intro.pdf", "_evil.pdf", "a_b.pdf", "a_b_1.pdf"}));
    EXPECT_EQ(pages, 15);
    // The part runs up to the next bookmark that goes forward, at 10; the backward one to page 1
    // does not cut it short.
    EXPECT_EQ(PageWidths(out + "/_evil.pdf"), (QList<int>{105, 106, 107, 108, 109}));
    // Lists the whole scratch folder, not just "out", so a part that got out through "../" would
    // appear here.
    EXPECT_EQ(FilesUnder(folder), (QStringList{"book.pdf", "out/0.pdf", "out/Intro.pdf", "out/_evil.pdf",
                                               "out/a_b.pdf", "out/a_b_1.pdf"}));
}

TEST_F(SplitEngineTest, WithoutTopLevelBookmarksTheFileIsCopiedWholeUnderItsName)
{
    const QString folder = Scratch("nooutline");
    // Covers both ways of having nothing to split at: no outline at all, and an outline with no
    // entries.
    for (const bool withOutline : {false, true}) {
        const QString name = withOutline ? QStringLiteral("empty") : QStringLiteral("plain");
        ASSERT_TRUE(WriteBook(folder + "/" + name + ".pdf", 3, {}, 0, withOutline));
        // The target is the source's own folder, given with a slash at the end. The wanted name is
        // therefore taken, and the copy becomes "plain_1.pdf" or "empty_1.pdf".
        const SplitEngine::Outcome copy =
            SplitEngine::ByTopBookmarks(folder + "/" + name + ".pdf", QString(), folder + "/", false);
        ASSERT_EQ(copy.written.size(), 1);
        EXPECT_EQ(QFileInfo(copy.written[0]).fileName(), name + "_1.pdf") << "the source itself is kept";
        EXPECT_EQ(Contents(copy.written[0]), Contents(folder + "/" + name + ".pdf"));
    }
}

TEST_F(SplitEngineTest, ASizeSplitKeepsEachPartJustPastTheLimitAndCountsInSixtyFourBits)
{
    const QString folder = Scratch("size");
    const QString source = folder + "/big.pdf";
    // Each page carries 300 KB. Three make 921600 bytes, below the 1048576 of 1 MB, and four make
    // 1228800, so nine pages split into 4, 4 and 1.
    ASSERT_TRUE(WriteBook(source, 9, {}, 300 * 1024));
    const SplitEngine::Outcome outcome =
        SplitEngine::ByFileSize(source, QString(), 1, folder, Labelled(QStringLiteral("big")));
    EXPECT_EQ(outcome.status, SplitEngine::kDone);
    int pages = 0;
    for (qsizetype i = 0; i < outcome.written.size(); ++i) {
        const int count = int(PageWidths(outcome.written[i]).size());
        pages += count;
        // The last part holds what is left over and may stay below the limit, so only the parts
        // before it are measured.
        if (i + 1 < outcome.written.size()) {
            EXPECT_GT(QFileInfo(outcome.written[i]).size(), 1048576) << i;
            EXPECT_EQ(count, 4) << "three pages stay under 1 MB, four pass it";
        }
    }
    EXPECT_EQ(pages, 9);
    // 4096 MB is 2^32 bytes: a limit that a 32-bit count would see as 0.
    const QString out = folder + "/large";
    QDir().mkdir(out);
    const SplitEngine::Outcome one =
        SplitEngine::ByFileSize(source, QString(), 4096, out, Labelled(QStringLiteral("big")));
    ASSERT_EQ(one.written.size(), 1);
    EXPECT_EQ(PageWidths(one.written[0]).size(), 9);
}

TEST_F(SplitEngineTest, PartsThatCannotBeWrittenAreReportedNotHidden)
{
    const QString folder = Scratch("fail");
    const QString source = folder + "/book.pdf";
    ASSERT_TRUE(WriteBook(source, 4));
    // The target folder does not exist and is not created. Both parts fail, and the outcome lists
    // them by bare file name, in part order, with nothing in written.
    const SplitEngine::Outcome outcome = SplitEngine::ByPageCount(source, QString(), 2, folder + "/missing/folder",
                                                                  Labelled(QStringLiteral("book")));
    EXPECT_EQ(outcome.status, SplitEngine::kSomeFailed);
    EXPECT_TRUE(outcome.written.isEmpty());
    EXPECT_EQ(outcome.failed, (QStringList{"Part 1-book.pdf", "Part 2-book.pdf"}));
    // Nine pages a part is more than the book's four, so this takes the whole-copy route, which
    // must report its failure too.
    const SplitEngine::Outcome copy = SplitEngine::ByPageCount(source, QString(), 9, folder + "/missing/folder",
                                                               Labelled(QStringLiteral("book")));
    EXPECT_EQ(copy.status, SplitEngine::kSomeFailed);
    // A source that cannot be opened has a status of its own, apart from parts that could not be
    // written.
    EXPECT_EQ(SplitEngine::ByPageCount(folder + "/nothing.pdf", QString(), 2, folder, Labelled("x")).status,
              SplitEngine::kOpenFailed);
}

TEST_F(SplitEngineTest, APartsFolderIsNewAndNamedAfterTheSource)
{
    const QString folder = Scratch("folders");
    EXPECT_EQ(SplitEngine::MakePartsFolder(folder, QStringLiteral("book")), folder + "/book");
    // The first call has already created "book", so the same request now gives "book1". The order
    // of these calls matters.
    EXPECT_EQ(SplitEngine::MakePartsFolder(folder, QStringLiteral("book")), folder + "/book1");
    EXPECT_EQ(SplitEngine::MakePartsFolder(folder, QStringLiteral("../up")), folder + "/_up");
    // A missing parent is not created; an empty path tells the caller that there is no folder to
    // write to.
    EXPECT_TRUE(SplitEngine::MakePartsFolder(folder + "/absent", QStringLiteral("book")).isEmpty());
}

}  // namespace
