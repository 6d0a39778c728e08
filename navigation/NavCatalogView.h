#pragma once
// COrvEdt_NavCatalogView: the bookmarks pane: the document's outline as a tree. Go to a
// bookmark's destination, add bookmarks and child bookmarks at the current view position, rename
// them in place, delete them, move them by dragging, give one the current position as its
// destination, make the text larger or smaller. Every change is made in the engine's outline of
// the open document and marks the document modified; a change the engine refuses changes nothing.
#include <QPointer>

#include "engine/EngineRef.h"
#include "engine/IPD_Outline.h"
#include "navigation/NavPane.h"

class CBookmarkItem;
class CSetDestinationDlg;
class CBookmarkTree;
class QTreeWidgetItem;
class IDocument;
struct PD_Destination;

class COrvEdt_NavCatalogView : public CNavPane {
    Q_OBJECT
public:
    COrvEdt_NavCatalogView(const CNavContext& context, QWidget* parent);
    ~COrvEdt_NavCatalogView() override;

    void OnInitialUpdate() override { LoadOutline(); }
    void OnShown() override { LoadOutline(); }
    CNavPaneTitleBar* CreateHeader(QWidget* parent) override;

    // A top-level bookmark at the end, leading to the place; 1 when the outline took it.
    int AddBookmark(int pageIndex, const QString& title, float left, float top, float zoom);
    // Drops the tree and the outline object and reads the outline again.
    void ReloadOutline();
    CBookmarkTree* Tree() const { return m_tree; }
    IPD_Outline* Outline() const { return m_outline.get(); }

    // The commands of the context menu and the header.
    void OnAddBookmark(bool child);
    void OnDeleteBookmark();
    void OnRenameBookmark();
    void OnSetDestination();
    void OnLargerText();
    void OnSmallerText();
    // Moves item right after target, on target's level; false when the outline refused.
    bool MoveItem(CBookmarkItem* item, CBookmarkItem* target);
    void GoTo(CBookmarkItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadOutline();
    void AddChildren(IPD_Bookmark* parent, QTreeWidgetItem* parentItem);
    bool CurrentPlace(PD_Destination* out);
    // The set-destination prompt's answer, for the item it was opened for.
    void SetDestinationOfTarget(int page, float zoom, float left, float top);
    void RunCommand(unsigned id);
    void OnItemRenamed(QTreeWidgetItem* item);
    IDocument* Document() const;

    CBookmarkTree* m_tree;
    EngineRef<IPD_Outline> m_outline;
    bool m_loaded = false;
    int m_textSize = 22;
    QString m_titleBeforeEdit;
    QTreeWidgetItem* m_editing = nullptr;
    // The set-destination prompt, made on first use and kept for the pane's life (a child of the
    // page view, so that it centres over it), and the item it gives the destination to.
    QPointer<CSetDestinationDlg> m_destinationPrompt;
    CBookmarkItem* m_destinationItem = nullptr;
};
