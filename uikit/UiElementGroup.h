#pragma once
// A row or column of kit elements: owns them, lays them out, paints them and finds the element
// under a point. Used by the windows that draw their own command elements.
#include <QPoint>
#include <QRect>
#include <vector>

class CUiButton;
class QPainter;
class QWidget;

class CUiElementGroup {
public:
    static constexpr int kRow = 0;
    static constexpr int kColumn = 1;

    // direction 0 lays the elements out left to right, anything else top to bottom.
    CUiElementGroup(QWidget* owner, int direction);
    virtual ~CUiElementGroup();
    CUiElementGroup(const CUiElementGroup&) = delete;
    CUiElementGroup& operator=(const CUiElementGroup&) = delete;

    virtual void Layout();
    // Stores the group rectangle; with centre, every element is moved vertically so that its
    // middle lies on the group's middle.
    virtual void SetRect(const QRect& rect, int centre);
    // Paints every shown element that meets the painter's clip (all of them without a clip).
    virtual void Paint(QPainter& painter);
    virtual void LockRedraw();
    virtual void UnlockRedraw();

    // The group owns added elements and deletes them with itself.
    void Add(CUiButton* element);
    // Takes the first entry equal to element out of the group without deleting it.
    void Remove(CUiButton* element);
    CUiButton* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_elements.size()); }
    CUiButton* FindById(int commandId) const;
    // The first element (hidden ones included) whose rectangle holds the point; left and top
    // edges inside, right and bottom outside.
    CUiButton* HitTest(const QPoint& point) const;
    int Contains(const QPoint& point) const;
    QRect GetRect() const { return m_rect; }
    void SetPosition(const QPoint& origin, int relayout);
    void Offset(int dx, int dy);
    void Inflate(int dx, int dy);
    void SetVisible(int visible);
    int IsVisible() const { return m_visible; }
    void SetShowText(int withText, int relayout);
    void SetFixedItemSize(int cx, int cy);
    void SetMaxWidth(int width);
    void SetSpacing(int spacing) { m_spacing = spacing; }

private:
    QRect PlaceSeparator(int x, int y, const QRect* previous) const;
    QRect PlaceElement(CUiButton* element, int x, int y) const;

    std::vector<CUiButton*> m_elements;
    QPoint m_origin;
    QRect m_rect;
    int m_direction;
    QWidget* m_owner;
    int m_spacing = 16;
    int m_visible = 1;
    int m_separatorWidth = 4;
    int m_withText = 1;
    int m_minimumSizeOn = 0;
    int m_minimumWidth = 0, m_minimumHeight = 0;
    int m_widthLimitOn = 0;
    int m_maxWidth = 0;
};
