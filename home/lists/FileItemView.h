#pragma once
// The painted items of a start-page list: rows with name, date and size columns in list mode,
// cards with the first page in icon mode. It sits in its list's scroll area and grows to the
// height its items need. Each item shows a star and a "more" button while the pointer is over it
// (the star stays while the item is starred); the list window acts on the signals.
#include "home/lists/FileItem.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <vector>

class CThumbnailCache;

class CFileItemView : public QWidget {
    Q_OBJECT
public:
    enum Mode { ListMode = 0, IconMode = 1 };

    explicit CFileItemView(QWidget* parent = nullptr);

    void SetItems(std::vector<CFileItem> items);
    std::vector<CFileItem>& Items() { return m_items; }
    const std::vector<CFileItem>& Items() const { return m_items; }
    int Count() const { return static_cast<int>(m_items.size()); }
    void SetMode(int mode);
    int Mode() const { return m_mode; }
    // Items without per-item buttons (categories and their files).
    void SetShowButtons(bool show) { m_showButtons = show; }
    void SetThumbnails(CThumbnailCache* cache);
    void SetEmptyTexts(const QString& text, const QString& hint);
    // What an empty list shows: its line and the hint below it.
    QString EmptyText() const { return m_emptyText; }
    QString EmptyHint() const { return m_emptyHint; }
    int Current() const { return m_current; }
    void SetCurrent(int index);

    // Geometry of item index's parts (in the view's coordinates), for the layout and for tests.
    QRect ItemRect(int index) const;
    QRect StarRect(int index) const;
    QRect MoreRect(int index) const;
    int HitTest(const QPoint& point) const;
    // Where a row of the list mode writes its texts (in the view's coordinates): the name from
    // its left, the date from its left, the size up to its right. The list's column heads stand
    // at the same places.
    struct ListColumns {
        int nameLeft = 0;
        int dateLeft = 0;
        int sizeRight = 0;
    };
    static ListColumns ColumnsOfRow(const QRect& row);
    // The columns of a row as wide as the view is now.
    ListColumns Columns() const;
    // Relays out for the width and returns the height the items need.
    int Relayout(int width);
    void UpdateHeight();

Q_SIGNALS:
    void Activated(int index);
    void MenuRequested(int index, const QPoint& globalPos);
    void StarClicked(int index);
    void EmptyClicked();
    // The current item moved (keys, clicks): the scroll area brings rect into view.
    void CurrentMoved(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PaintRow(QPainter& painter, int index);
    void PaintCard(QPainter& painter, int index);
    void PaintButtons(QPainter& painter, int index);
    void PaintEmpty(QPainter& painter);
    QImage Picture(const QString& relativePath, int size, int page = 0) const;

    std::vector<CFileItem> m_items;
    int m_mode = ListMode;
    bool m_showButtons = true;
    int m_hovered = -1;
    int m_current = -1;
    int m_pressed = -1;
    QPoint m_pressPoint;
    int m_columns = 1;
    CThumbnailCache* m_thumbnails = nullptr;
    QString m_emptyText, m_emptyHint;
    mutable QHash<QString, QImage> m_pictures;  // skin pictures by path, size and page
};
