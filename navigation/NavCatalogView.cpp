/*
 * Keeps a tree of bookmark items in step with the document's outline. LoadOutline walks the
 * outline and builds one CBookmarkItem per bookmark. Adding, deleting and moving change the
 * outline first, and the tree follows only if the outline accepted the change. The tree's signals
 * are blocked while code here fills or rearranges it, so that OnItemRenamed reacts to the user's
 * edits. m_editing and m_destinationItem point at tree items and have to be cleared before those
 * items are deleted.
 */
#include "navigation/NavCatalogView.h"

#include <QKeyEvent>
#include <QMenu>

#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/SetDestinationDlg.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Bookmark.h"
#include "navigation/BookmarkTree.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavText.h"
#include "services/LangService.h"

namespace {
// Counts UTF-16 units of the QString, not bytes: 1021 Chinese characters pass uncut and take 3063
// bytes in UTF-8.
constexpr int kMaxTitle = 1021;
}  // namespace

COrvEdt_NavCatalogView::COrvEdt_NavCatalogView(const CNavContext& context, QWidget* parent)
    : CNavPane(context, parent), m_tree(new CBookmarkTree(this))
{
    connect(m_tree, &CBookmarkTree::bookmarkClicked, this, &COrvEdt_NavCatalogView::GoTo);
    connect(m_tree, &CBookmarkTree::dropRequested, this, &COrvEdt_NavCatalogView::MoveItem);
    connect(m_tree, &QTreeWidget::itemChanged, this, &COrvEdt_NavCatalogView::OnItemRenamed);
    connect(m_tree, &CBookmarkTree::contextMenuAt, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.setTitle(LangText(62097));
        // Delete is offered only when the click landed on an item, there is a target and no drop
        // is in progress. The point comes in global coordinates, while itemAt expects those of the
        // viewport.
        if (m_tree->Target() && m_tree->DropTarget() == nullptr &&
            m_tree->itemAt(m_tree->viewport()->mapFromGlobal(at)))
            menu.addAction(LangText(32776))->setData(cmd::kBookmarkDelete);
        menu.addAction(LangText(32777))->setData(cmd::kBookmarkRename);
        menu.addAction(LangText(32778))->setData(cmd::kBookmarkAdd);
        menu.addAction(LangText(32779))->setData(cmd::kBookmarkAddChild);
        menu.addAction(LangText(32780))->setData(cmd::kBookmarkSetDestination);
        if (QAction* chosen = menu.exec(at))
            RunCommand(chosen->data().toUInt());
    });
}

COrvEdt_NavCatalogView::~COrvEdt_NavCatalogView()
{
    // The prompt holds a callback that captures this view, so it goes first.
    delete m_destinationPrompt;
    // Every item releases its bookmark before the outline goes.
    m_tree->Forget(nullptr);
    m_tree->clear();
}

IDocument* COrvEdt_NavCatalogView::Document() const
{
    return m_context.document;
}

CNavPaneTitleBar* COrvEdt_NavCatalogView::CreateHeader(QWidget* parent)
{
    auto* header = new CNavPaneTitleBar(parent);
    auto* options = new QMenu(header);
    options->addAction(LangText(32776))->setData(cmd::kBookmarkDelete);
    options->addAction(LangText(32777))->setData(cmd::kBookmarkRename);
    options->addAction(LangText(32778))->setData(cmd::kBookmarkAdd);
    options->addAction(LangText(32779))->setData(cmd::kBookmarkAddChild);
    options->addAction(LangText(32780))->setData(cmd::kBookmarkSetDestination);
    header->AddButton(cmd::kNavPaneOptions, "Navagation\\Options.pdf", NavText(34324), options);
    header->AddButton(cmd::kBookmarkAddButton, "Navagation\\Bookmark\\addbookmark.pdf", NavText(34331));
    header->AddButton(cmd::kBookmarkRenameButton, "Navagation\\Bookmark\\rename.pdf", NavText(34332));
    header->AddButton(cmd::kBookmarkDeleteButton, "Navagation\\Del.pdf", NavText(34330));
    header->AddButton(cmd::kBookmarkLargerText, "Navagation\\Bookmark\\enlargefont.pdf", NavText(34333));
    header->AddButton(cmd::kBookmarkSmallerText, "Navagation\\Bookmark\\shrinkfont.pdf", NavText(34334));
    connect(header, &CNavPaneTitleBar::commandTriggered, this, &COrvEdt_NavCatalogView::RunCommand);
    return header;
}

void COrvEdt_NavCatalogView::RunCommand(unsigned id)
{
    switch (id) {
    case cmd::kBookmarkDelete:
    case cmd::kBookmarkDeleteButton: OnDeleteBookmark(); break;
    case cmd::kBookmarkRename:
    case cmd::kBookmarkRenameButton: OnRenameBookmark(); break;
    case cmd::kBookmarkAdd:
    case cmd::kBookmarkAddButton: OnAddBookmark(false); break;
    case cmd::kBookmarkAddChild: OnAddBookmark(true); break;
    case cmd::kBookmarkSetDestination: OnSetDestination(); break;
    case cmd::kBookmarkLargerText: OnLargerText(); break;
    case cmd::kBookmarkSmallerText: OnSmallerText(); break;
    default: break;
    }
}

// May be called before any operation that needs the outline, as it does nothing once the tree is
// filled. An outline without bookmarks leaves m_loaded false, so the next call looks again; the
// tree is still empty then, and nothing is added twice.
void COrvEdt_NavCatalogView::LoadOutline()
{
    IDocument* document = Document();
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    if (m_loaded || !engine)
        return;
    if (!m_outline)
        m_outline.reset(engine->GetOutline());
    if (!m_outline)
        return;
    m_tree->blockSignals(true);
    AddChildren(nullptr, nullptr);
    m_tree->blockSignals(false);
    m_loaded = m_tree->topLevelItemCount() > 0;
}

// Adds the children of parent, with null standing for the top level, and descends into each one
// before going on to its sibling. For chapters A and B, where A holds A1 and A2, the order is A,
// A1, A2, B. The recursion goes as deep as the outline is nested.
void COrvEdt_NavCatalogView::AddChildren(IPD_Bookmark* parent, QTreeWidgetItem* parentItem)
{
    for (IPD_Bookmark* bookmark = m_outline->GetFirstChild(parent); bookmark;) {
        auto* item = new CBookmarkItem(bookmark);
        item->setText(0, QString::fromUtf8(bookmark->GetTitle()));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (parentItem)
            parentItem->addChild(item);
        else
            m_tree->addTopLevelItem(item);
        AddChildren(bookmark, item);
        bookmark = m_outline->GetNextSibling(bookmark);
    }
}

// The order matters: pointers to items are dropped first, then the items release their bookmarks,
// and only then does the outline go. Without the reset of m_loaded, LoadOutline would return at
// once and leave the tree empty.
void COrvEdt_NavCatalogView::ReloadOutline()
{
    m_tree->Forget(nullptr);
    m_editing = nullptr;
    m_destinationItem = nullptr;
    m_tree->clear();
    m_outline.reset();
    m_loaded = false;
    LoadOutline();
}

// Describes the place now shown as left, top and zoom, in the order an XYZ destination uses.
// Without a page view or a current page it returns false and leaves out untouched.
bool COrvEdt_NavCatalogView::CurrentPlace(PD_Destination* out)
{
    if (!m_context.pageView)
        return false;
    int page = -1;
    float zoom = 0, left = 0, top = 0;
    m_context.pageView->GetCurrentPosition(&page, &zoom, &left, &top);
    if (page < 0)
        return false;
    out->pageIndex = page;
    out->kind = PD_DEST_XYZ;
    out->values[0] = left;
    out->values[1] = top;
    out->values[2] = zoom;
    out->values[3] = 0;
    return true;
}

// Adds a bookmark for a given place, shown as the last top-level item, and returns 1, or 0 if the
// outline is missing or refuses it. Unlike OnAddBookmark, it neither looks at the tree's target
// nor starts a rename.
int COrvEdt_NavCatalogView::AddBookmark(int pageIndex, const QString& title, float left, float top, float zoom)
{
    LoadOutline();
    IDocument* document = Document();
    if (!m_outline || !document)
        return 0;
    IPD_Bookmark* bookmark = m_outline->InsertBookmark(title.toUtf8().constData(), nullptr, nullptr);
    if (!bookmark)
        return 0;
    PD_Destination destination;
    destination.pageIndex = pageIndex;
    destination.kind = PD_DEST_XYZ;
    destination.values[0] = left;
    destination.values[1] = top;
    destination.values[2] = zoom;
    bookmark->SetDestination(destination, document->GetEngineDocument());
    auto* item = new CBookmarkItem(bookmark);
    item->setText(0, title);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_tree->blockSignals(true);
    m_tree->addTopLevelItem(item);
    m_tree->blockSignals(false);
    // The tree now has an item, so a later LoadOutline must not read the outline in again and show
    // this bookmark twice.
    m_loaded = true;
    document->SetModified(1);
    m_tree->viewport()->update();
    return 1;
}

// The new bookmark becomes the last child of the target if child is set, and otherwise the sibling
// right after it. Without a target it goes to the end of the top level in both cases. The parent
// and predecessor given to the outline have to describe the same spot as the tree insertion
// further down.
void COrvEdt_NavCatalogView::OnAddBookmark(bool child)
{
    LoadOutline();
    IDocument* document = Document();
    if (!m_outline || !document)
        return;
    CBookmarkItem* target = m_tree->Target();
    QTreeWidgetItem* parentItem = child ? target : (target ? target->parent() : nullptr);
    IPD_Bookmark* parent = parentItem ? CBookmarkTree::ItemOf(parentItem)->Bookmark() : nullptr;
    IPD_Bookmark* predecessor = (!child && target) ? target->Bookmark() : nullptr;
    const QString title = NavText(33912);
    // The outline first: an item appears only for a bookmark the outline took.
    IPD_Bookmark* bookmark = m_outline->InsertBookmark(title.toUtf8().constData(), parent, predecessor);
    if (!bookmark)
        return;
    PD_Destination place;
    // When no place can be read, the bookmark is still added, just without a destination being
    // set.
    if (CurrentPlace(&place))
        bookmark->SetDestination(place, document->GetEngineDocument());
    auto* item = new CBookmarkItem(bookmark);
    item->setText(0, title);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_tree->blockSignals(true);
    if (child) {
        if (parentItem) {
            parentItem->addChild(item);
            parentItem->setExpanded(true);
        } else {
            m_tree->addTopLevelItem(item);
        }
    } else if (target) {
        QTreeWidgetItem* level = target->parent();
        const int at = (level ? level->indexOfChild(target) : m_tree->indexOfTopLevelItem(target)) + 1;
        level ? level->insertChild(at, item) : m_tree->insertTopLevelItem(at, item);
    } else {
        m_tree->addTopLevelItem(item);
    }
    m_tree->blockSignals(false);
    m_loaded = true;
    document->SetModified(1);
    // OnRenameBookmark works on the tree's target, so the new item is made the context item before
    // the title editor is opened.
    m_tree->SetContextItem(item);
    OnRenameBookmark();
}

void COrvEdt_NavCatalogView::OnDeleteBookmark()
{
    CBookmarkItem* target = m_tree->Target();
    IDocument* document = Document();
    if (!target || !m_outline || !document)
        return;
    // Refused by the outline: the item stays, as the bookmark does.
    if (target->Bookmark() && m_outline->DeleteBookmark(target->Bookmark()) != 0)
        return;
    // Deleting an item also deletes the items below it. The tree's own references, the pending
    // rename and the pending destination are therefore cleared if they lie anywhere in that
    // branch, before the delete.
    m_tree->Forget(target);
    if (m_editing && CBookmarkTree::IsInSubtree(m_editing, target))
        m_editing = nullptr;
    if (m_destinationItem && CBookmarkTree::IsInSubtree(m_destinationItem, target))
        m_destinationItem = nullptr;
    delete target;
    document->SetModified(1);
}

void COrvEdt_NavCatalogView::OnRenameBookmark()
{
    CBookmarkItem* target = m_tree->Target();
    if (!target)
        return;
    m_tree->setCurrentItem(target);
    // OnItemRenamed ignores changes to any item but m_editing, so this is set before the editor
    // opens. The old title is kept to restore it if the new one is not accepted.
    m_editing = target;
    m_titleBeforeEdit = target->text(0);
    m_tree->editItem(target, 0);
}

// Finishes the rename begun by OnRenameBookmark. The text is cut to kMaxTitle and written back, so
// the tree shows exactly what the outline was given. Signals are blocked meanwhile, because
// setText would otherwise raise itemChanged again.
void COrvEdt_NavCatalogView::OnItemRenamed(QTreeWidgetItem* changed)
{
    if (!changed || changed != m_editing)
        return;
    m_editing = nullptr;
    auto* item = CBookmarkTree::ItemOf(changed);
    const QString title = item->text(0).left(kMaxTitle);
    IDocument* document = Document();
    m_tree->blockSignals(true);
    // An empty title, or one the outline refuses, keeps the old title.
    if (title.isEmpty() || !item->Bookmark() || item->Bookmark()->SetTitle(title.toUtf8().constData()) != 0) {
        item->setText(0, m_titleBeforeEdit);
    } else {
        item->setText(0, title);
        if (document)
            document->SetModified(1);
    }
    m_tree->blockSignals(false);
    m_tree->SetContextItem(nullptr);
}

void COrvEdt_NavCatalogView::OnSetDestination()
{
    CBookmarkItem* target = m_tree->Target();
    if (!target || !target->Bookmark() || !Document() || !m_context.pageView)
        return;
    // The prompt stays open while the user moves to the place; its "确定" takes the place shown
    // then.
    m_destinationItem = target;
    if (!m_destinationPrompt) {
        // The prompt is created once and reused. Its callback reads m_destinationItem when it
        // runs, so opening it for another bookmark simply changes the target.
        m_destinationPrompt = new CSetDestinationDlg(m_context.pageView);
        m_destinationPrompt->SetBookmarkTarget(
            [this](int page, float zoom, float left, float top) { SetDestinationOfTarget(page, zoom, left, top); });
    }
    m_destinationPrompt->Open();
}

void COrvEdt_NavCatalogView::SetDestinationOfTarget(int page, float zoom, float left, float top)
{
    IDocument* document = Document();
    CBookmarkItem* item = m_destinationItem;
    // The prompt may answer long after it was opened. If the bookmark was deleted or the outline
    // reloaded in between, m_destinationItem is null and the answer is dropped.
    if (!item || !item->Bookmark() || !document || page < 0)
        return;
    PD_Destination place;
    place.pageIndex = page;
    place.kind = PD_DEST_XYZ;
    place.values[0] = left;
    place.values[1] = top;
    place.values[2] = zoom;
    place.values[3] = 0;
    if (item->Bookmark()->SetDestination(place, document->GetEngineDocument()) == 0)
        document->SetModified(1);
}

// Moves item, with everything below it, to the place right after target on target's level. A
// target inside the item's own branch is refused, since the branch would then hang from itself.
bool COrvEdt_NavCatalogView::MoveItem(CBookmarkItem* item, CBookmarkItem* target)
{
    IDocument* document = Document();
    if (!item || !target || !m_outline || !document || CBookmarkTree::IsInSubtree(target, item))
        return false;
    QTreeWidgetItem* level = target->parent();
    IPD_Bookmark* parent = level ? CBookmarkTree::ItemOf(level)->Bookmark() : nullptr;
    if (!item->Bookmark() || m_outline->MoveBookmark(item->Bookmark(), parent, target->Bookmark()) != 0)
        return false;
    m_tree->blockSignals(true);
    QTreeWidgetItem* oldLevel = item->parent();
    if (oldLevel)
        oldLevel->removeChild(item);
    else
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
    // The position is worked out after the item was taken out, because that can shift the target.
    // Moving item 1 behind item 4 of the same level leaves the target at 3, so the item goes in at
    // 4.
    const int at = (level ? level->indexOfChild(target) : m_tree->indexOfTopLevelItem(target)) + 1;
    level ? level->insertChild(at, item) : m_tree->insertTopLevelItem(at, item);
    m_tree->blockSignals(false);
    m_tree->setCurrentItem(item);
    document->SetModified(1);
    return true;
}

// Does nothing if the bookmark's destination cannot be read. The kind is passed on with all four
// values, so destinations other than XYZ reach the page view as well.
void COrvEdt_NavCatalogView::GoTo(CBookmarkItem* item)
{
    IDocument* document = Document();
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    PD_Destination destination;
    if (!item || !item->Bookmark() || !engine || !m_context.pageView ||
        item->Bookmark()->GetDestination(&destination, engine) != 0)
        return;
    m_context.pageView->GoToPosition(destination.pageIndex, destination.kind, destination.values[0],
                                     destination.values[1], destination.values[2], destination.values[3]);
}

// Grows the text in steps of 2 as long as the size is below 32: from 30 it goes to 32, and the
// next call changes nothing.
void COrvEdt_NavCatalogView::OnLargerText()
{
    if (m_textSize < 32)
        m_tree->SetTextSize(m_textSize += 2);
}

void COrvEdt_NavCatalogView::OnSmallerText()
{
    // The lower end works the same way: 24 becomes 22, and there it stops.
    if (m_textSize > 22)
        m_tree->SetTextSize(m_textSize -= 2);
}

void COrvEdt_NavCatalogView::resizeEvent(QResizeEvent* event)
{
    CNavPane::resizeEvent(event);
    // Leaves a strip of 12 pixels free above the tree. In a pane lower than that, the tree's
    // height becomes 0 instead of negative.
    m_tree->setGeometry(0, 12, width(), std::max(0, height() - 12));
}

void COrvEdt_NavCatalogView::keyPressEvent(QKeyEvent* event)
{
    if (!ForwardViewKey(event->key(), event->modifiers()))
        CNavPane::keyPressEvent(event);
}
