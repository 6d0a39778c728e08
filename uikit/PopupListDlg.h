#pragma once
// A borderless popup list of CPopupListItem rows with a soft shadow: the drop-down list of a
// CDropDownBox, and on its own the program's owner-drawn context menu (cascading through
// items with sub-items). The caller fills it, runs it modally at a screen point and reads the
// picked item or its data afterwards.
//
// The panel and its shadow are drawn with translucency over whatever lies beneath; no copy of
// the screen is taken.
#include <QDialog>
#include <QFont>
#include <QPointer>

#include <vector>

#include "uikit/DrawingHelpers.h"

class CDropDownBox;
class CPopupListItem;

class CPopupListDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { IDOK = 1, IDCANCEL = 2 };
    // The list's window as first made, before it is fitted to its rows.
    static constexpr int kTemplateWidth = 165;
    static constexpr int kTemplateHeight = 201;

    explicit CPopupListDlg(QWidget* parent = nullptr);
    ~CPopupListDlg() override;

    // A new row owned by the list: the list's font, white, grey while hovered.
    CPopupListItem* AddItem(const QString& text);
    // Shows an item of a box without taking it over: the list never deletes it.
    void AddLentItem(CPopupListItem* item);
    int GetCount() const { return int(m_items.size()); }
    CPopupListItem* GetItem(int index) const;

    void SetWidth(int width) { m_width = width; }
    int GetWidth() const { return m_width; }
    void SetItemHeight(int height) { m_itemHeight = height; }
    void SetBkColor(ColorRef colour) { m_background = colour; }
    ColorRef GetBkColor() const { return m_background; }
    void SetOwnerBox(CDropDownBox* box);
    void SetAnchor(const QPoint& screenPoint) { m_anchor = screenPoint; }
    void SetDropUp(bool dropUp) { m_dropUp = dropUp; }
    const QFont& ListFont() const { return m_font; }
    // Whether the list draws rounded corners and a shadow over what lies beneath (a compositing
    // window system) or an opaque frame to its edges (X11 without a compositing manager).
    bool IsTranslucent() const { return m_translucent; }

    // Runs the list modally; IDOK when a menu entry was picked, IDCANCEL otherwise.
    int DoModal();
    // The first item whose selected flag is set, or null.
    CPopupListItem* GetSelectedItem() const;
    // The data of the item picked in a sub-menu, −1 when none.
    int GetResultData() const { return m_resultData; }
    CPopupListDlg* SubMenu() const { return m_subMenu; }
    int ScrollOffset() const { return m_scrollOffset; }
    EdgeRect ContentRect() const { return m_content; }

    // Sizes and places the window at the anchor (done before it is first shown).
    void OnInitDialog();
    // Lays the rows out top to bottom; the content rectangle keeps growing over layouts.
    void Layout();
    // Clean-up when the list goes away: the sub-menu is closed, handing its pick to its parent.
    void DestroyWindow();

    // The window rectangle fitted to the wanted width, the text width and the content height,
    // placed at the anchor and cut at the desktop's bottom.
    struct PlacementInput {
        QRect templateRect;
        int wantedWidth = 0;
        int textWidth = 0;
        int contentHeight = 0;
        QPoint anchor;
        bool dropUp = false;
        int desktopBottom = 0;
    };
    static QRect PlaceWindow(const PlacementInput& input);
    // The scroll offset after a wheel turn of delta (±120 a notch).
    static int WheelOffset(int offset, int delta, const EdgeRect& content, const EdgeRect& client);

    // Pointer handlers in client coordinates (also reached from a sub-menu while the pointer is
    // over this list).
    void HandleMouseMove(const QPoint& point);
    void HandleLeftDown(const QPoint& point);
    void HandleLeftUp(const QPoint& point);
    void HandleRightDown(const QPoint& point);
    void HandleWheel(int delta);

protected:
    void setVisible(bool visible) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Entry {
        CPopupListItem* item;
        bool owned;
    };

    CPopupListItem* EnabledItemAt(const QPoint& point) const;
    CPopupListItem* ItemAt(const QPoint& point) const;
    void OpenSubMenu(CPopupListItem* item);
    void CloseSubMenu();
    void EndList(int result);
    // Whether a pointer event at the global point belongs to the parent list instead.
    bool ForwardToParent(const QPointF& globalPoint);

    QPoint m_anchor;
    bool m_dropUp = false;
    bool m_topLevel = true;
    int m_width = 0;
    QFont m_font;
    bool m_moved = false;
    std::vector<Entry> m_items;
    EdgeRect m_content;
    int m_itemHeight = 32;
    CPopupListItem* m_pressed = nullptr;
    QPointer<CDropDownBox> m_ownerBox;
    int m_textWidth = 0;
    int m_scrollOffset = 0;
    ColorRef m_background = 0xF0F0F0;
    CPopupListDlg* m_subMenu = nullptr;
    CPopupListDlg* m_parentList = nullptr;
    int m_resultData = -1;
    bool m_placed = false;
    bool m_destroyed = false;
    bool m_translucent = true;
};
