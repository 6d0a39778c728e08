#pragma once
// One row of a popup list (drop-down entry or menu entry). An item may carry sub-items, which
// its list shows as a cascading sub-menu when the pointer rests on the item.
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "uikit/DrawingHelpers.h"

class QPainter;

class CPopupListItem {
public:
    CPopupListItem() = default;
    virtual ~CPopupListItem() = default;
    CPopupListItem(const CPopupListItem&) = delete;
    CPopupListItem& operator=(const CPopupListItem&) = delete;

    void SetText(const QString& text) { m_text = text; }
    QString GetText() const { return m_text; }
    CPopupListItem* SetData(int data)
    {
        m_data = data;
        return this;
    }
    int GetData() const { return m_data; }
    void SetBkColors(ColorRef normal, ColorRef hover, ColorRef selected);
    void GetBkColors(ColorRef* normal, ColorRef* hover, ColorRef* selected) const;
    void SetTextColors(ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4);
    void GetTextColors(ColorRef* c1, ColorRef* c2, ColorRef* c3, ColorRef* c4) const;
    // The font is copied; no font leaves the painter's own.
    void SetFont(const QFont* font);
    const std::optional<QFont>& GetFont() const { return m_font; }
    void AddSubItem(const QString& text, int data);
    const QStringList& SubItemTexts() const { return m_subTexts; }
    const QVector<int>& SubItemData() const { return m_subData; }
    bool HasSubItems() const { return !m_subTexts.isEmpty(); }
    // Whether the point (content coordinates) lies in the item.
    bool HitTest(const QPoint& point) const { return m_rect.contains(point); }
    // Paints the item moved down by dy.
    virtual void Draw(QPainter& painter, int dy) const;

    void SetHover(bool hover) { m_hover = hover; }
    bool IsHover() const { return m_hover; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetRect(const QRect& rect) { m_rect = rect; }
    QRect GetRect() const { return m_rect; }

    // The chevron of an item with sub-items, inside the item rectangle r.
    static QRect ChevronBox(const QRect& r);

private:
    bool m_hover = false;
    bool m_selected = false;
    bool m_enabled = true;
    std::optional<QFont> m_font;
    ColorRef m_bkNormal = 0xFFFFFF;
    ColorRef m_bkHover = 0xFFFFFF;
    ColorRef m_bkSelected = 0xFFFFFF;
    ColorRef m_textColours[4] = {0, 0x989898, 0, 0};
    QRect m_rect;
    QString m_text;
    int m_data = 0;
    QStringList m_subTexts;
    QVector<int> m_subData;
};
