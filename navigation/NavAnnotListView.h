#pragma once
// COrvEdt_NavAnnotListView: the comment list pane: the document's annotations grouped by page,
// one collapsible group per page that has any, one entry per annotation (kind icon, author and
// date, text). A click selects the annotation and brings it into view; each entry's menu button
// deletes it (one undo step). The search box narrows the list to the entries whose text holds
// the search text (ignoring case), shown flat. The list follows the page view's notices and is
// read again at once after page-structure edits. Pages are read one per timer tick, so a long
// document keeps the panel responsive.
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "contracts/PluginInterfaces.h"
#include "navigation/EmptyState.h"
#include "navigation/NavPane.h"

class IDocument;
class IPD_Annot;
class QLineEdit;
class QPainter;

class COrvEdt_NavAnnotListView : public CNavPane, public IDocObserver {
    Q_OBJECT
public:
    struct Entry {
        int page = -1;
        int handle = 0;
        int subtype = 0;
        // What the entry shows: the annotation's text, or for a text markup without one an
        // excerpt of the page text it marks.
        QString contents;
        QString info;  // "author, yyyy-mm-dd hh:mm:ss"
        QRect rect;  // list coordinates
    };
    struct Group {
        int page = -1;
        bool expanded = true;
        QRect header;
        QList<Entry> entries;
    };

    COrvEdt_NavAnnotListView(const CNavContext& context, QWidget* parent);
    ~COrvEdt_NavAnnotListView() override;

    void OnInitialUpdate() override;
    void OnShown() override { OnInitialUpdate(); }
    CNavPaneTitleBar* CreateHeader(QWidget* parent) override;

    // The page view's notices.
    void AddAnnot(int pageIndex, IPD_Annot* annot);
    void RemoveAnnot(int pageIndex, IPD_Annot* annot);
    void Relayout();
    // Reads every page now (after the engine document or the page structure changed).
    void RebuildAll();
    // Narrows the list to the entries whose text holds text; an empty text keeps the list.
    void Search(const QString& text);
    void ClearSearch();
    // Whether a comment's text matches a search: the text holds it as a substring, ignoring case.
    static bool Matches(const QString& contents, const QString& text);

    const QList<Group>& Groups() const { return m_groups; }
    const QList<Entry>& Results() const { return m_results; }
    bool IsLoading() const { return m_loadTimer.isActive(); }
    // The entry under a client point (grouped list or results), or null.
    const Entry* EntryAt(const QPoint& point) const;
    // The picture of the annotation kind an entry shows at its top left (24 × 24); null for a
    // kind without one.
    QImage KindIcon(int subtype) const;
    // Selects the entry's annotation in the document and, for the grouped list, brings it into view.
    void SelectEntry(const Entry& entry, bool moveView);
    // Deletes the entry's annotation as one undo step; false (entry kept) when refused.
    bool DeleteEntry(const Entry& entry);
    // The rectangle of the entry's menu button in client coordinates.
    QRect MenuButtonRect(const Entry& entry) const;
    // The search box of the header.
    QLineEdit* SearchBox() const { return m_searchBox; }
    int ContentsWidth(int entryWidth) const { return entryWidth - 48; }

    // IDocObserver: page-structure edits make the list read again.
    void OnBeforeInsertPages(IDocument*, int, int) override {}
    void OnAfterInsertPages(IDocument* document, int, int) override { StructureChanged(document); }
    void OnBeforeDeletePages(IDocument*, int, int) override {}
    void OnAfterDeletePages(IDocument* document, int, int) override { StructureChanged(document); }
    void OnBeforeReplacePages(IDocument*, int, IPD_Document*, const QList<int>*) override {}
    void OnAfterReplacePages(IDocument* document, int, IPD_Document*, const QList<int>*) override
    {
        StructureChanged(document);
    }
    void OnBeforePageOp16(IDocument*, int, int) override {}
    void OnAfterPageOp16(IDocument* document, int, int) override { StructureChanged(document); }
    void OnBeforeRotatePage(IDocument*, int, int) override {}
    void OnAfterRotatePage(IDocument*, int, int) override {}
    void OnBeforeSetPageBoxes(IDocument*, int, const FloatRect&, const FloatRect&) override {}
    void OnAfterSetPageBoxes(IDocument*, int, const FloatRect&, const FloatRect&) override {}
    void OnBeforeExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnAfterExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnBeforeMovePages(IDocument*, int, const QList<int>*) override {}
    void OnAfterMovePages(IDocument* document, int, const QList<int>*) override { StructureChanged(document); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    IDocument* Document() const;
    void StructureChanged(IDocument* document);
    void ReadPage(int page, bool keepEmpty);
    Entry MakeEntry(int page, IPD_Annot* annot) const;
    // Reads the entry's text, author and date again from its annotation.
    void Refresh(Entry* entry) const;
    int MeasureEntry(const Entry& entry, int width) const;
    // The height of the text wrapped over the width; with a painter also paints it at at.
    int WrapContents(const QString& text, int width, QPainter* painter, QPoint at) const;
    static bool IsTextMarkup(int subtype);
    QString MarkedText(int page, IPD_Annot* annot) const;
    void LayOut();
    void ScrollBy(int delta);
    int ContentBottom() const;
    void PaintEntry(class QPainter* painter, const Entry& entry, bool selected, bool hovered);
    bool SameEntry(const Entry* entry, int page, int handle) const
    {
        return entry && entry->page == page && entry->handle == handle;
    }
    IPD_Annot* LiveAnnot(const Entry& entry, class IPage** page) const;

    QList<Group> m_groups;
    QList<Entry> m_results;
    bool m_searching = false;
    QTimer m_loadTimer;
    bool m_loaded = false;
    int m_nextPage = -1;
    int m_offset = 0;
    // The selected and hovered entries, by page and handle (never pointers into the lists).
    int m_selectedPage = -1, m_selectedHandle = 0;
    int m_hoveredPage = -1, m_hoveredHandle = 0;
    int m_pressedPage = -1, m_pressedHandle = 0;
    QFont m_contentsFont;
    QFont m_infoFont;
    QFont m_headerFont;
    mutable QHash<int, QImage> m_kindIcons;  // by subtype; a null image for a kind without one
    QLineEdit* m_searchBox = nullptr;
    QWidget* m_searchRow = nullptr;
    CEmptyState m_empty{34249};
};
