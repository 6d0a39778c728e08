#pragma once
// COrvEdt_FindResultView: the search pane's result list. A search runs in the engine's search of
// a whole document (PDSDK_StartDocumentSearch), which reads a private copy of the document on its
// own thread and never touches the page view's objects or the open engine document. Hits come
// over to the UI thread page by page, in page order, and are listed as framed items with the
// search text marked. A click on a text hit scrolls the page view to it; on a comment hit it
// selects the comment on its page.
#include <QFont>
#include <QList>
#include <QWidget>

#include <atomic>
#include <memory>

#include "engine/EngineRef.h"
#include "engine/EngineTypes.h"
#include "engine/IPD_DocumentSearch.h"
#include "navigation/FindResultLayout.h"
#include "navigation/NavContext.h"

class IPD_DocumentSearch;
class QScrollBar;

class COrvEdt_FindResultView : public QWidget {
    Q_OBJECT
public:
    struct Item {
        int page = -1;
        QString context;
        QList<FloatRect> rects;
        int annotHandle = 0;  // comment hits
        QList<FindResultLine> lines;
        QRect rect;  // list coordinates
        int textHeight = 0;
        QString pageText;  // the page's number as the item shows it above its text ("Page 3")
    };

    COrvEdt_FindResultView(const CNavContext& context, QWidget* parent);
    ~COrvEdt_FindResultView() override;

    // Starts a search of the document; an empty text (after trimming) is refused: false, and
    // nothing starts. A running search is stopped first and none of its hits arrives later.
    bool StartSearch(const QString& text, bool matchCase, bool wholeWords, bool includeComments);
    void StopSearch();
    bool IsSearching() const;
    const QList<Item>& Items() const { return m_items; }
    QRect ItemRect(int index) const;
    // The hit's click: the page view goes to it.
    void GoToItem(int index);

Q_SIGNALS:
    void searchEnded(int status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Sink;
    void AddItems(int generation, QList<Item> items);
    void Ended(int generation, int status);
    int ItemAt(const QPoint& point) const;
    void UpdateScrollBar();

    CNavContext m_context;
    QList<Item> m_items;
    QString m_text;
    std::unique_ptr<Sink> m_sink;
    EngineRef<IPD_DocumentSearch> m_search;
    int m_generation = 0;
    bool m_running = false;
    int m_hovered = -1;
    int m_pressed = -1;
    QFont m_font;
    QScrollBar* m_scrollBar;
};
