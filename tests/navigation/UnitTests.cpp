// Rules of the panes that need no window: what an attachment may be opened as, how comments
// match a search, how a hit's context breaks into lines, how a folder is walked.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

#include "common/NavTestSupport.h"
#include "navigation/AdvancedSearchRun.h"
#include "navigation/AttachmentOpenPolicy.h"
#include "navigation/FindResultLayout.h"
#include "navigation/NavAnnotListView.h"
#include "navigation/NavAttachmentView.h"

using namespace AttachmentOpenPolicy;

TEST(AttachmentOpenPolicy, ProgramsScriptsAndDesktopEntriesAreRefused)
{
    struct Case {
        const char* name;
        QByteArray head;
        Kind kind;
    };
    const Case cases[] = {
        {"report.pdf", "%PDF-1.7\n", kPdf},
        {"report.PDF", "%PDF-1.7\n", kOther},  // by its exact extension, as the pane always had it
        {"notes.txt", "plain words", kOther},
        {"photo.png", "\x89PNG\r\n\x1a\n", kOther},
        {"run.sh", "echo hi", kRefused},
        {"launch.desktop", "[Desktop Entry]\nExec=x", kRefused},
        {"readme.txt", "#!/bin/sh\nrm -rf ~", kRefused},
        {"notes.txt",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01",
                    7),
         kRefused},
        {"tool.EXE", "MZ\x90", kRefused},
        {"look.pdf",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01",
                    7),
         kRefused},
        {"setup.py", "print(1)", kRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Classify(QString::fromUtf8(c.name), c.head), c.kind) << c.name;
}

TEST(CommentSearch, TheTextMustHoldTheSearchAsASubstringIgnoringCase)
{
    // A test of single characters would take "ab" for "bay" or "xyz…a…b".
    EXPECT_TRUE(COrvEdt_NavAnnotListView::Matches(QStringLiteral("Check the Table"), QStringLiteral("table")));
    EXPECT_TRUE(COrvEdt_NavAnnotListView::Matches(QStringLiteral("ABC"), QStringLiteral("b")));
    EXPECT_FALSE(COrvEdt_NavAnnotListView::Matches(QStringLiteral("bay"), QStringLiteral("ab")));
    EXPECT_FALSE(COrvEdt_NavAnnotListView::Matches(QStringLiteral("a then b"), QStringLiteral("ab")));
    EXPECT_FALSE(COrvEdt_NavAnnotListView::Matches(QStringLiteral("anything"), QString()));
}

TEST(AttachmentSize, CardsShowWholeKilobytesAndMegabytes)
{
    EXPECT_EQ(COrvEdt_NavAttachmentView::SizeText(2047), QStringLiteral("1 KB"));
    EXPECT_EQ(COrvEdt_NavAttachmentView::SizeText(500), QStringLiteral("0 KB"));
    EXPECT_EQ(COrvEdt_NavAttachmentView::SizeText(1048576), QStringLiteral("1 MB"));
    EXPECT_EQ(COrvEdt_NavAttachmentView::SizeText(1572864), QStringLiteral("1 MB"));
}

TEST(FindResultLayout, AWordSplitOverTwoLinesIsMarkedOnBoth)
{
    const auto measure = [](const QString& s) { return int(s.size()) * 10; };
    // 10 pixels a character, 100 pixels a line: "abcdefghij" fits, the rest wraps.
    const QList<FindResultLine> lines =
        FindResultLayout::LayOut(QStringLiteral("xxxxxxxWORDyyyy"), QStringLiteral("word"), 100, measure);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].first, 0);
    EXPECT_EQ(lines[0].last, 9);  // no break character: cut before the overflowing one
    EXPECT_EQ(lines[0].ranges, (QList<QPair<int, int>>{{7, 9}}));
    EXPECT_EQ(lines[1].ranges, (QList<QPair<int, int>>{{0, 0}}));
    const QList<FindResultLine> one =
        FindResultLayout::LayOut(QStringLiteral("a word"), QStringLiteral("WORD"), 100, measure);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].ranges, (QList<QPair<int, int>>{{2, 5}}));
}

TEST(AdvancedSearchFolderWalk, LinksBackUpTheTreeDoNotMakeTheWalkGoRound)
{
    const QString root = navtest::ScratchDir("walk");
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("a/b")));
    for (const char* name : {"one.pdf", "a/two.pdf", "a/b/three.pdf", "a/UPPER.PDF", "a/notes.txt"}) {
        QFile file(QDir(root).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link from deep inside back to the top, and one to itself.
    ASSERT_EQ(symlink(root.toUtf8().constData(), QDir(root).filePath(QStringLiteral("a/b/up")).toUtf8().constData()),
              0);
    ASSERT_EQ(symlink(QDir(root).filePath(QStringLiteral("a/self")).toUtf8().constData(),
                      QDir(root).filePath(QStringLiteral("a/self")).toUtf8().constData()),
              0);
    const QStringList found = CAdvancedSearchRun::WalkFolder(root);
    QStringList relative;
    for (const QString& path : found)
        relative.append(QDir(root).relativeFilePath(path));
    EXPECT_EQ(relative,
              (QStringList{QStringLiteral("a/b/three.pdf"), QStringLiteral("a/two.pdf"), QStringLiteral("one.pdf")}));
}
