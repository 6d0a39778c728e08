// The undo manager: its bounded list with a position, redo truncation and named groups.
#include <gtest/gtest.h>

#include <QStringList>

#include "document/undo/UndoGroup.h"
#include "document/undo/UndoManager.h"

namespace {

// Writes "undo <name>", "redo <name>" and "release <name>" into a shared log.
class LoggedRecord : public IUndoItem {
public:
    LoggedRecord(QString name, QStringList& log) : m_name(std::move(name)), m_log(log) {}
    ~LoggedRecord() override { m_log << QStringLiteral("release ") + m_name; }
    QString GetName() override { return m_name; }
    void Undo() override { m_log << QStringLiteral("undo ") + m_name; }
    void Redo() override { m_log << QStringLiteral("redo ") + m_name; }

private:
    QString m_name;
    QStringList& m_log;
};

class UndoManagerTest : public testing::Test {
protected:
    IUndoItem* Record(const QString& name) { return new LoggedRecord(name, log); }
    QStringList log;
    CUndoManager manager{nullptr};
};

TEST_F(UndoManagerTest, StartsEmptyWithFlagOne)
{
    EXPECT_EQ(manager.CanUndo(), 0);
    EXPECT_EQ(manager.CanRedo(), 0);
    EXPECT_EQ(manager.GetFlag(), 1);
    manager.Undo();
    manager.Redo();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(UndoManagerTest, TheThousandAndFirstRecordDropsTheOldest)
{
    for (int i = 0; i < CUndoManager::kLimit; ++i)
        manager.Add(Record(QString::number(i)));
    EXPECT_EQ(manager.Count(), 1000);
    EXPECT_TRUE(log.isEmpty());

    manager.Add(Record(QStringLiteral("new")));
    EXPECT_EQ(manager.Count(), 1000);
    EXPECT_EQ(manager.Position(), 1000);
    EXPECT_EQ(manager.CanUndo(), 1);
    EXPECT_EQ(log, QStringList{QStringLiteral("release 0")});
    EXPECT_EQ(manager.At(0)->GetName(), QStringLiteral("1"));
    EXPECT_EQ(manager.At(999)->GetName(), QStringLiteral("new"));
}

TEST_F(UndoManagerTest, UndoAndRedoWalkTheList)
{
    manager.Add(Record(QStringLiteral("a")));
    manager.Add(Record(QStringLiteral("b")));
    manager.Undo();
    manager.Undo();
    manager.Undo();  // nothing left: no call
    EXPECT_EQ(manager.CanUndo(), 0);
    EXPECT_EQ(manager.CanRedo(), 1);
    manager.Redo();
    EXPECT_EQ(log, (QStringList{QStringLiteral("undo b"), QStringLiteral("undo a"), QStringLiteral("redo a")}));
    EXPECT_EQ(manager.Position(), 1);
}

TEST_F(UndoManagerTest, AddAfterTwoUndosReleasesTheRedoableRecordsFirst)
{
    for (const char* name : {"a", "b", "c"})
        manager.Add(Record(QString::fromLatin1(name)));
    manager.Undo();
    manager.Undo();
    log.clear();
    manager.Add(Record(QStringLiteral("d")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("release c"), QStringLiteral("release b")}));
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.Position(), 2);
    EXPECT_EQ(manager.CanRedo(), 0);
}

TEST_F(UndoManagerTest, NestedGroupsBecomeOneRecordOfTheOutermostName)
{
    manager.BeginGroup(QStringLiteral("A"), 1);
    manager.Add(Record(QStringLiteral("r1")));
    manager.BeginGroup(QStringLiteral("B"), 1);
    manager.Add(Record(QStringLiteral("r2")));
    manager.EndGroup();
    EXPECT_EQ(manager.Count(), 0);  // still open
    manager.EndGroup();
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.At(0)->GetName(), QStringLiteral("A"));

    manager.Undo();
    EXPECT_EQ(log, (QStringList{QStringLiteral("undo r2"), QStringLiteral("undo r1")}));
    log.clear();
    manager.Redo();
    EXPECT_EQ(log, (QStringList{QStringLiteral("redo r1"), QStringLiteral("redo r2")}));
}

TEST_F(UndoManagerTest, AGroupWithoutNameTakesItsFirstRecordsName)
{
    manager.BeginGroup(QString(), 1);
    manager.Add(Record(QStringLiteral("Move Annots")));
    manager.Add(Record(QStringLiteral("other")));
    manager.EndGroup();
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.At(0)->GetName(), QStringLiteral("Move Annots"));
}

TEST_F(UndoManagerTest, AnEmptyGroupLeavesTheListUnchanged)
{
    manager.Add(Record(QStringLiteral("a")));
    manager.Undo();
    manager.BeginGroup(QStringLiteral("empty"), 1);
    manager.EndGroup();
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.CanRedo(), 1);  // the redo part was not cut
    EXPECT_EQ(manager.GroupDepth(), 0);
}

TEST_F(UndoManagerTest, EndGroupWithoutBeginChangesNothing)
{
    manager.Add(Record(QStringLiteral("a")));
    manager.EndGroup();
    manager.EndGroup();
    EXPECT_EQ(manager.GroupDepth(), 0);
    EXPECT_EQ(manager.Count(), 1);
    manager.BeginGroup(QStringLiteral("g"), 1);
    manager.Add(Record(QStringLiteral("b")));
    manager.EndGroup();
    EXPECT_EQ(manager.Count(), 2);
}

TEST_F(UndoManagerTest, ClearKeepsTheOpenGroup)
{
    manager.Add(Record(QStringLiteral("old")));
    manager.BeginGroup(QStringLiteral("G"), 1);
    manager.Add(Record(QStringLiteral("r1")));
    manager.Clear();
    EXPECT_EQ(log, QStringList{QStringLiteral("release old")});
    manager.Add(Record(QStringLiteral("r2")));
    manager.EndGroup();
    ASSERT_EQ(manager.Count(), 1);
    auto* group = dynamic_cast<CUndoGroup*>(manager.At(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Count(), 2);
}

TEST_F(UndoManagerTest, AGroupIsAddedWithTheLimitAndRedoCutAppliedAtItsEnd)
{
    manager.Add(Record(QStringLiteral("a")));
    manager.Add(Record(QStringLiteral("b")));
    manager.Undo();
    manager.BeginGroup(QStringLiteral("G"), 1);
    manager.Add(Record(QStringLiteral("r")));
    EXPECT_EQ(manager.Count(), 2);  // nothing cut while the group is open
    manager.EndGroup();
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.At(1)->GetName(), QStringLiteral("G"));
    EXPECT_TRUE(log.contains(QStringLiteral("release b")));
}

TEST_F(UndoManagerTest, DestroyingTheManagerReleasesEveryRecordAndTheOpenGroup)
{
    {
        CUndoManager local(nullptr);
        local.Add(Record(QStringLiteral("a")));
        local.BeginGroup(QStringLiteral("G"), 1);
        local.Add(Record(QStringLiteral("g1")));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("release a")));
    EXPECT_TRUE(log.contains(QStringLiteral("release g1")));
}

}  // namespace
