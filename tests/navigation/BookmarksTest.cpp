// The bookmarks pane over the engine's outline: edits survive save and reopen; refused edits
// change nothing in the tree.
#include <QTest>

#include "NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Bookmark.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Outline.h"
#include "navigation/BookmarkTree.h"
#include "navigation/NavCatalogView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

using namespace navtest;

namespace {

class BookmarksTest : public AppFixture {
protected:
    COrvEdt_NavCatalogView* Bookmarks(IDocument* document)
    {
        COrvEdt_NavPanelView* panel = Panel(document);
        if (!panel)
            return nullptr;
        panel->ShowPaneById(cmd::kNavBookmarks);
        return qobject_cast<COrvEdt_NavCatalogView*>(panel->Pane(cmd::kNavBookmarks));
    }
    // Titles of the file's outline, children in brackets.
    static QString OutlineOf(const QString& path)
    {
        EngineRef<IPD_Document> document(PDSDK_NewDocument());
        if (document->Load(QFile::encodeName(path).constData(), 0) != 0)
            return QStringLiteral("(unreadable)");
        EngineRef<IPD_Outline> outline(document->GetOutline());
        std::function<QString(IPD_Bookmark*)> walk = [&](IPD_Bookmark* parent) {
            QStringList titles;
            for (EngineRef<IPD_Bookmark> b(outline->GetFirstChild(parent)); b;
                 b.reset(outline->GetNextSibling(b.get()))) {
                const QString children = walk(b.get());
                titles.append(QString::fromUtf8(b->GetTitle()) +
                              (children.isEmpty() ? QString() : "[" + children + "]"));
            }
            return titles.join(u',');
        };
        return walk(nullptr);
    }
    static QString TreeOf(QTreeWidget* tree)
    {
        std::function<QString(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* parent) {
            QStringList titles;
            const int count = parent ? parent->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < count; ++i) {
                QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
                const QString children = walk(item);
                titles.append(item->text(0) + (children.isEmpty() ? QString() : "[" + children + "]"));
            }
            return titles.join(u',');
        };
        return walk(nullptr);
    }
    void Rename(COrvEdt_NavCatalogView* pane, QTreeWidgetItem* item, const QString& title)
    {
        pane->Tree()->SetContextItem(item);
        pane->OnRenameBookmark();
        QWidget* editor = pane->Tree()->focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, title);
        QTest::keyClick(editor, Qt::Key_Return);
        Pump(20);
    }
    void Drag(CBookmarkTree* tree, QTreeWidgetItem* item, QTreeWidgetItem* onto)
    {
        const QPoint from = tree->visualItemRect(item).center();
        const QPoint to = tree->visualItemRect(onto).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(tree->viewport(), from + (to - from) * i / 5);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, to);
        Pump(20);
    }
};

}  // namespace

TEST_F(BookmarksTest, AddedRenamedMovedAndDeletedBookmarksSurviveSaveAndReopen)
{
    const QString path = MakePdf(ScratchDir("bookmarks") + "/outline.pdf", {612, 612, 612});
    IDocument* document = Open(path);
    COrvEdt_NavCatalogView* pane = Bookmarks(document);
    ASSERT_NE(pane, nullptr);
    CBookmarkTree* tree = pane->Tree();
    EXPECT_EQ(tree->topLevelItemCount(), 0);

    // Three bookmarks through the header's add button, each renamed in place.
    for (const char* title : {"One", "Two", "Three"}) {
        tree->SetContextItem(nullptr);
        tree->setCurrentItem(tree->topLevelItemCount() ? tree->topLevelItem(tree->topLevelItemCount() - 1) : nullptr);
        pane->OnAddBookmark(false);
        QWidget* editor = tree->focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromUtf8(title));
        QTest::keyClick(editor, Qt::Key_Return);
        Pump(20);
    }
    ASSERT_EQ(TreeOf(tree), QStringLiteral("One,Two,Three"));
    // A child of "Two", then "One" dragged after "Three" and "Three" renamed.
    tree->setCurrentItem(tree->topLevelItem(1));
    tree->SetContextItem(nullptr);
    pane->OnAddBookmark(true);
    QTest::keyClick(tree->focusWidget(), Qt::Key_Return);
    Pump(20);
    Drag(tree, tree->topLevelItem(0), tree->topLevelItem(2));
    EXPECT_EQ(TreeOf(tree), QStringLiteral("Two[无标题],Three,One"));
    Rename(pane, tree->topLevelItem(1), QStringLiteral("Third"));
    // "Two" with its child deleted.
    tree->SetContextItem(tree->topLevelItem(0));
    pane->OnDeleteBookmark();
    EXPECT_EQ(TreeOf(tree), QStringLiteral("Third,One"));
    EXPECT_EQ(document->IsModified(), 1);

    ASSERT_TRUE(document->Save());
    EXPECT_TRUE(QpdfAccepts(path));
    EXPECT_EQ(OutlineOf(path), QStringLiteral("Third,One"));
}

TEST_F(BookmarksTest, ADropOntoItsOwnChildIsRefusedAndTheTreeStaysTrue)
{
    IDocument* document = Open(MakePdf(ScratchDir("bookmarks") + "/tree.pdf", {612}));
    COrvEdt_NavCatalogView* pane = Bookmarks(document);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->AddBookmark(0, QStringLiteral("Parent"), 0, 700, 1), 1);
    CBookmarkTree* tree = pane->Tree();
    tree->setCurrentItem(tree->topLevelItem(0));
    pane->OnAddBookmark(true);
    QTest::keyClick(tree->focusWidget(), Qt::Key_Return);
    Pump(20);
    QTreeWidgetItem* parent = tree->topLevelItem(0);
    QTreeWidgetItem* child = parent->child(0);
    ASSERT_NE(child, nullptr);
    // Dropping the parent onto its own child would cut it off the outline.
    EXPECT_FALSE(pane->MoveItem(CBookmarkTree::ItemOf(parent), CBookmarkTree::ItemOf(child)));
    Drag(tree, parent, child);
    EXPECT_EQ(TreeOf(tree), QStringLiteral("Parent[无标题]"));
    EXPECT_EQ(OutlineOf(document->GetPathName()), QString());  // nothing saved yet
}

TEST_F(BookmarksTest, ADeletedItemIsForgottenAsTheCommandsTarget)
{
    IDocument* document = Open(MakePdf(ScratchDir("bookmarks") + "/forget.pdf", {612}));
    COrvEdt_NavCatalogView* pane = Bookmarks(document);
    ASSERT_NE(pane, nullptr);
    pane->AddBookmark(0, QStringLiteral("A"), 0, 700, 1);
    pane->AddBookmark(0, QStringLiteral("B"), 0, 700, 1);
    CBookmarkTree* tree = pane->Tree();
    tree->setCurrentItem(tree->topLevelItem(1));
    tree->SetContextItem(tree->topLevelItem(0));
    pane->OnDeleteBookmark();  // deletes "A", the context item
    // The next command acts on the selected item, not on the deleted one.
    EXPECT_EQ(tree->Target(), tree->topLevelItem(0));
    pane->OnDeleteBookmark();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    pane->ReloadOutline();
    EXPECT_EQ(tree->Target(), nullptr);
}

TEST_F(BookmarksTest, AReloadForgetsTheItemsTheCommandsWouldTarget)
{
    IDocument* document = Open(MakePdf(ScratchDir("bookmarks") + "/reload.pdf", {612}));
    COrvEdt_NavCatalogView* pane = Bookmarks(document);
    ASSERT_NE(pane, nullptr);
    pane->AddBookmark(0, QStringLiteral("A"), 0, 700, 1);
    pane->AddBookmark(0, QStringLiteral("B"), 0, 700, 1);
    CBookmarkTree* tree = pane->Tree();
    // "A" right-clicked, then the outline is read again (as after a save): the items are new,
    // nothing is chosen in the new tree, and the next command acts on what is chosen there.
    tree->SetContextItem(tree->topLevelItem(0));
    pane->ReloadOutline();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    ASSERT_EQ(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->Target(), nullptr);
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(tree->Target(), tree->topLevelItem(1));
}

TEST_F(BookmarksTest, ABookmarkTheOutlineRefusesLeavesNoItem)
{
    IDocument* document = Open(MakePdf(ScratchDir("bookmarks") + "/refused.pdf", {612}));
    COrvEdt_NavCatalogView* pane = Bookmarks(document);
    ASSERT_NE(pane, nullptr);
    pane->AddBookmark(0, QStringLiteral("Kept"), 0, 700, 1);
    CBookmarkTree* tree = pane->Tree();
    // The item's bookmark was deleted behind the pane's back: a child of it is refused by the
    // engine, and the tree shows no child that does not exist.
    EngineRef<IPD_Outline> outline(document->GetEngineDocument()->GetOutline());
    EngineRef<IPD_Bookmark> first(outline->GetFirstChild(nullptr));
    ASSERT_EQ(outline->DeleteBookmark(first.get()), 0);
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->SetContextItem(nullptr);
    pane->OnAddBookmark(true);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
}
