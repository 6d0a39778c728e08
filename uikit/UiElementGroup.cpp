/*
 * Keeps an ordered list of owned elements and places them one after another from a stored origin.
 * Layout measures each element, hands it its rectangle and unites these boxes into the group
 * rectangle that Contains tests. Adding or removing elements and changing the spacing or size
 * limits only alter stored state, so Layout has to run afterwards, directly or through SetPosition
 * or SetShowText with relayout set. Painting and hit testing go by the elements' own rectangles.
 */
#include "uikit/UiElementGroup.h"

#include "uikit/UiButton.h"

#include <QPainter>
#include <algorithm>

CUiElementGroup::CUiElementGroup(QWidget* owner, int direction) : m_direction(direction), m_owner(owner)
{
}

CUiElementGroup::~CUiElementGroup()
{
    for (CUiButton* element : m_elements)
        delete element;
}

// Centres the separator on the element before it: after one 40 high it starts (40 - 24) / 2 = 8
// pixels lower, and after one lower than 24 it starts higher. The first entry has no neighbour and
// stays at y.
QRect CUiElementGroup::PlaceSeparator(int x, int y, const QRect* previous) const
{
    int top = y;
    if (previous)
        top += (previous->height() - CUiButton::kSeparatorHeight) / 2;
    return QRect(x, top, m_separatorWidth, CUiButton::kSeparatorHeight);
}

QRect CUiElementGroup::PlaceElement(CUiButton* element, int x, int y) const
{
    int cx = 0, cy = 0;
    element->Measure(&cx, &cy, m_withText);
    if (m_minimumSizeOn) {
        cx = std::max(cx, m_minimumWidth);
        cy = std::max(cy, m_minimumHeight);
    }
    return QRect(x, y, cx, cy);
}

void CUiElementGroup::Layout()
{
    int x = m_origin.x();
    int y = m_origin.y();
    m_rect = QRect();
    QRect previous;
    bool hasPrevious = false;
    // Hidden elements are not skipped here; they are placed with whatever size they measure.
    for (CUiButton* element : m_elements) {
        const bool separator = element->IsSeparator();
        QRect box = separator ? PlaceSeparator(x, y, hasPrevious ? &previous : nullptr) : PlaceElement(element, x, y);
        if (m_direction == kRow)
            x = box.x() + box.width() + m_spacing;
        else
            y = box.y() + box.height() + m_spacing;
        // Only the entry placed just before is compared: in a row, a box 20 high after one 32 high
        // moves down 6 pixels.
        if (!separator && hasPrevious && box.height() < previous.height())
            box.translate(0, (previous.height() - box.height()) / 2);  // centred on a taller neighbour
        // The limit is compared with the right edge itself, not with the distance from the origin:
        // with a limit of 200, a box at x = 150 and 60 wide ends at 210 and wraps. Resetting x and
        // y makes the following elements continue on the new row.
        if (!separator && m_widthLimitOn && box.x() + box.width() > m_maxWidth) {
            box.moveTo(m_origin.x(), box.y() + box.height() + m_spacing);  // wraps to a new row
            x = box.x() + box.width() + m_spacing;
            y = box.y();
        }
        element->SetRect(box);
        m_rect = m_rect.isNull() ? box : m_rect.united(box);
        previous = box;
        hasPrevious = true;
    }
}

// The origin stays as it was, so a later Layout starts from there again and replaces this
// rectangle.
void CUiElementGroup::SetRect(const QRect& rect, int centre)
{
    m_rect = rect;
    if (!centre)
        return;
    const int middle = rect.y() + rect.height() / 2;
    for (CUiButton* element : m_elements) {
        QRect box = element->GetRect();
        box.moveTop(middle - box.height() / 2);
        element->SetRect(box);
    }
}

void CUiElementGroup::Paint(QPainter& painter)
{
    if (!m_visible)
        return;
    // An empty rectangle stands for "no clip" in the test below, which then paints every visible
    // element.
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : QRect();
    for (CUiButton* element : m_elements) {
        if (!element->IsVisible())
            continue;
        if (clip.isEmpty() || clip.intersects(element->GetRect()))
            element->Paint(painter);
    }
}

void CUiElementGroup::LockRedraw()
{
    for (CUiButton* element : m_elements)
        element->LockRedraw();
}

void CUiElementGroup::UnlockRedraw()
{
    for (CUiButton* element : m_elements)
        element->UnlockRedraw();
}

// An element must be non-null and added only once, since the loops dereference every entry and the
// destructor deletes each one.
void CUiElementGroup::Add(CUiButton* element)
{
    m_elements.push_back(element);
}

// The caller owns the element afterwards. An element not in the list changes nothing, and the
// others keep their places until the next Layout.
void CUiElementGroup::Remove(CUiButton* element)
{
    auto found = std::find(m_elements.begin(), m_elements.end(), element);
    if (found != m_elements.end())
        m_elements.erase(found);
}

CUiButton* CUiElementGroup::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_elements[static_cast<size_t>(index)];
}

// The first match wins; elements that never got an id share the default -1, so searching for -1
// finds the first of those.
CUiButton* CUiElementGroup::FindById(int commandId) const
{
    for (CUiButton* element : m_elements)
        if (element->GetCommandId() == commandId)
            return element;
    return nullptr;
}

CUiButton* CUiElementGroup::HitTest(const QPoint& point) const
{
    for (CUiButton* element : m_elements)
        if (element->Contains(point))
            return element;
    return nullptr;
}

int CUiElementGroup::Contains(const QPoint& point) const
{
    return m_rect.contains(point);
}

void CUiElementGroup::SetPosition(const QPoint& origin, int relayout)
{
    m_origin = origin;
    if (relayout)
        Layout();
}

void CUiElementGroup::Offset(int dx, int dy)
{
    // The origin moves along with the boxes, so the next Layout keeps the shift instead of undoing
    // it.
    m_origin += QPoint(dx, dy);
    for (CUiButton* element : m_elements)
        element->SetRect(element->GetRect().translated(dx, dy));
    m_rect.translate(dx, dy);
}

void CUiElementGroup::Inflate(int dx, int dy)
{
    m_origin += QPoint(dx, dy);
    for (CUiButton* element : m_elements)
        element->SetRect(element->GetRect().adjusted(-dx, -dy, dx, dy));
    m_rect.adjust(-dx, -dy, dx, dy);
}

void CUiElementGroup::SetVisible(int visible)
{
    m_visible = visible;
    // The flag is passed to every element as well, so the group does not remember which ones were
    // shown or hidden individually.
    for (CUiButton* element : m_elements)
        element->SetVisible(visible);
}

void CUiElementGroup::SetShowText(int withText, int relayout)
{
    m_withText = withText;
    for (CUiButton* element : m_elements)
        element->SetShowText(withText);
    if (relayout)
        Layout();
}

// The size is a lower bound, not an exact one: with 40 × 30, an element measuring 55 × 20 is
// placed as 55 × 30. Separators keep their own size.
void CUiElementGroup::SetFixedItemSize(int cx, int cy)
{
    m_minimumSizeOn = 1;
    m_minimumWidth = cx;
    m_minimumHeight = cy;
}

void CUiElementGroup::SetMaxWidth(int width)
{
    m_widthLimitOn = 1;
    m_maxWidth = width;
}
