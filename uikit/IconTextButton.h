#pragma once
// A flat push button with rounded corners showing a PDF icon and/or a text, optionally
// outlined, that can act as one of a group of exclusive toggle buttons (tabs, view switches).
#include <QList>
#include <QPointer>
#include <QPushButton>

#include <optional>

#include "uikit/ButtonStateIcons.h"
#include <QColor>

#include "uikit/DrawingHelpers.h"

class CIconTextButton : public QPushButton {
    Q_OBJECT
public:
    enum IconSlot { NormalIcon = 0, HotIcon = 1, CheckedIcon = 2, DisabledIcon = 3 };

    explicit CIconTextButton(QWidget* parent = nullptr);

    // Renders the icon file's pages at the icon size into the four state slots.
    void SetIcon(const QString& path);
    void SetIconSize(int cx, int cy);
    void SetBkColors(ColorRef normal, ColorRef hot, ColorRef checked);
    // Stores the outline colours and switches the outline on.
    void SetBorderColors(ColorRef normal, ColorRef hot, ColorRef checked);
    // The outline width; the second value is kept for the owner only.
    void SetBorderWidth(int width, int value);
    void SetTextColors(ColorRef normal, ColorRef hot);
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    // Peers are unchecked when this button is checked by a click.
    void AddGroupPeer(CIconTextButton* peer);
    void SetIconLeft(bool iconLeft);
    // The text font; a button without one shows no text.
    void SetFont(const QFont* font);
    void SetGroundColor(ColorRef ground);
    void SetToggle(bool toggle);
    bool IsHovered() const { return m_hover; }
    const ButtonStateIconSlots& Icons() const { return m_icons; }

    // Layout arithmetic of the face (item rectangle r, exclusive right/bottom edges).
    static QPoint IconPosition(const QRect& r, const QSize& icon, bool iconLeft, bool hasText);
    static QRectF OutlineRect(const QRect& r, int borderWidth, bool pressedLook);
    // Which slot a paint uses, before falling back to normal for an empty slot.
    static IconSlot ChooseIconSlot(bool enabled, bool hot, bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DrawItem(QPainter& painter, QRect r);

    QList<QPointer<CIconTextButton>> m_peers;
    ColorRef m_borderColors[3] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    bool m_borderOn = false;
    ColorRef m_bkColors[3] = {0xF0F0F0, 0xD8D8D8, 0xC0C0C0};
    ColorRef m_ground = 0xF0F0F0;
    ColorRef m_textColors[2] = {0, 0};
    ButtonStateIconSlots m_icons;
    bool m_checked = false;
    bool m_toggle = false;
    QSize m_iconSize{16, 16};
    bool m_pressed = false;
    bool m_iconLeft = false;
    bool m_hover = false;
    int m_borderWidth = 1;
    int m_borderValue = 0;
    std::optional<QFont> m_font;
};
