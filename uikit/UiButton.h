#pragma once
// An own-drawn command element: a rectangle in its parent window with an optional state icon
// (rendered from a PDF icon file), an optional text, hover, pressed, checked and disabled states,
// an optional drop-down menu and an optional popup window. Elements are laid out and painted by
// a CUiElementGroup inside windows that are not made of child controls (title bar, tab bar, tool
// panes); the owner window routes its mouse events to the element under the pointer. A click
// sends the element's command id to the owner window (or the main window) as a CUiCommandEvent.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class CUiElementGroup;
class QFont;
class QMenu;
class QPainter;

// Colours kept as 0x00BBGGRR, as the settings and owners give them; -1 (kNoColor) is "none".
using UiColorRef = unsigned int;
constexpr UiColorRef kNoColor = 0xFFFFFFFFu;

class CUiButton {
public:
    // Popup flags.
    static constexpr int kPopupNeverOnHover = 1;
    static constexpr int kPopupOnHoverWhenChecked = 2;
    static constexpr int kPopupOnClick = 4;
    static constexpr int kArrowWidth = 12;
    static constexpr int kSeparatorHeight = 24;
    // The pictures' size until SetIconSize says otherwise.
    static constexpr int kDefaultIconSize = 32;

    // The drop-down menus of elements (their menu ids) are built by the program's frame: it
    // registers a factory that makes the menu for an id, or null for an id it does not know.
    using MenuFactory = std::function<QMenu*(int menuId, QWidget* parent)>;
    static void SetMenuFactory(MenuFactory factory);
    // The menu of an id made by the registered factory (null without one); the caller owns it.
    static QMenu* CreateMenu(int menuId, QWidget* parent);

    CUiButton();
    virtual ~CUiButton();
    CUiButton(const CUiButton&) = delete;
    CUiButton& operator=(const CUiButton&) = delete;

    // Derived elements with an inner group return it so that owners update its elements too.
    virtual CUiElementGroup* GetChildGroup();
    virtual void SetRect(const QRect& rect);
    virtual void Paint(QPainter& painter);
    // Texts when not empty; rectangle, windows and id; the icon when iconPath is not empty.
    virtual void Init(const QString& text, const QString& tooltip, const QRect& rect, QWidget* parent, QWidget* owner,
                      const QString& iconPath, int commandId);
    virtual void Measure(int* cx, int* cy, int withText);
    virtual void OnLButtonDown(int flags);
    virtual void OnLButtonUp(int flags);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void ShowMenu(int flags);
    virtual CUiButton* SetVisible(int shown);
    // An element with an embedded edit window locks its redrawing here; plain elements do not.
    virtual void LockRedraw() {}
    virtual void UnlockRedraw() {}

    void Enable(int enabled);
    void SetChecked(int checked);
    // Asks the owner window (or the main window) to enable and check the element.
    void UpdateCmdUI();
    void SetDropDownArrow(int on) { m_dropDownArrow = on; }
    int IsSeparator() const { return m_separator; }
    int IsVisible() const { return m_shown; }
    void MeasureText(int* cx, int* cy) const;
    void GetIconSize(int* cx, int* cy) const;
    // Left and top edges inside, right and bottom outside.
    int Contains(const QPoint& point) const;
    // Renders pages 0-3 of the file at cx × cy into normal, hover, pressed (shown while checked)
    // and disabled; a file that does not load leaves the previous pictures.
    void LoadStateIcons(const QString& path, int cx, int cy);
    // An element that is not shown yet need not hold its pictures: with this set before Init, Init
    // only notes the icon file, and the pictures are rendered when the element is first painted
    // or EnsureStateIcons is called. Until then the element measures as if they were there.
    void SetIconsDeferred(int deferred) { m_iconsDeferred = deferred; }
    // Drops the pictures of an element taken out of sight (its icon file and size are kept);
    // painting or EnsureStateIcons renders them again. Nothing for an element without a file.
    void ReleaseStateIcons();
    // Renders the pictures of the icon file noted by Init when they are not held.
    void EnsureStateIcons();
    // Whether the element holds its pictures or has none to hold.
    bool HoldsStateIcons() const { return m_iconFile.isEmpty() || !m_iconsPending; }
    // The icon file and the size its pictures are rendered at (empty for an element without one).
    QString IconFile() const { return m_iconFile; }
    QSize IconFileSize() const { return m_iconFileSize; }

    CUiButton* SetPaddingX(int padding);
    CUiButton* SetPaddingY(int padding);
    CUiButton* SetTextColor(UiColorRef colour);
    CUiButton* SetHoverTextColor(UiColorRef colour);
    CUiButton* SetPressedTextColor(UiColorRef colour);
    CUiButton* SetBkColor(UiColorRef colour);
    CUiButton* SetHoverBkColor(UiColorRef colour);
    // The font is not owned; it must outlive the element (as a rule a member of the owner).
    CUiButton* SetFont(const QFont* font);
    CUiButton* SetSeparator(int separator);
    CUiButton* SetMenuId(int menuId);

    // Plain accessors for owners and the group.
    QRect GetRect() const { return m_rect; }
    int GetCommandId() const { return m_commandId; }
    QString GetText() const { return m_text; }
    QString GetTooltip() const { return m_tooltip; }
    int GetMenuId() const { return m_menuId; }
    int IsHovered() const { return m_hovered; }
    int IsPressed() const { return m_pressed; }
    int IsDisabled() const { return m_disabled; }
    int IsChecked() const { return m_checked; }
    void SetCheckable(int checkable) { m_notCheckable = !checkable; }
    void SetShowText(int show) { m_showText = show; }
    // Whether the element paints its text (it has one, a font, and its group shows texts).
    int IsTextShown() const { return m_showText && !m_text.isEmpty() && m_font; }
    void SetGap(int gap) { m_gap = gap; }
    void SetIconSize(int cx, int cy)
    {
        m_iconWidth = cx;
        m_iconHeight = cy;
    }
    void SetMenuOwnerIsMainWindow(int on) { m_menuOwnerIsMainWindow = on; }
    void SetRemovedCommands(const QList<int>& commandIds) { m_removedCommands = commandIds; }
    void SetPopup(QWidget* popup, int flags);
    QWidget* GetPopup() const { return m_popup; }
    int GetPopupFlags() const { return m_popupFlags; }
    // The window that receives the element's command and answers its update queries; null sends
    // them to the main window.
    void SetCommandTarget(QWidget* target) { m_owner = target; }
    QWidget* GetCommandTarget() const { return m_owner; }
    QWidget* GetParentWindow() const { return m_parent; }
    const QFont* GetFont() const { return m_font; }
    void SetPressed(int pressed) { m_pressed = pressed; }
    void SetHovered(int hovered) { m_hovered = hovered; }
    // The picture painted for the current state (see StatePicture), or null.
    const QImage* CurrentIcon() const;

    // The measuring rule, for an icon of iw × ih and a text of tw × th.
    struct Metrics {
        int paddingX = 4, paddingY = 4, gap = 2;
        bool arrow = false;
    };
    static QSize MeasureContent(int iw, int ih, int tw, int th, bool withText, const Metrics& metrics);
    // Which of the four state pictures (0 normal, 1 hover, 2 pressed, 3 disabled) an element
    // shows: checked → pressed, else disabled, else hover; a missing one falls back to normal.
    static int StatePicture(bool checked, bool disabled, bool hovered, const bool present[4]);
    // Where a popup of popupSize goes under an element at anchor (screen coordinates): centred
    // on the element, one pixel below its bottom edge.
    static QPoint PopupPosition(const QRect& anchor, const QSize& popupSize);

protected:
    void Invalidate(int grow) const;
    QWidget* CommandTarget() const;
    void SendCommand(int commandId) const;
    QRect PopupAnchor() const;  // the element rectangle in screen coordinates
    static void ShowPopupAt(QWidget* popup, const QRect& anchor);
    void PaintSeparator(QPainter& painter) const;
    void PaintArrow(QPainter& painter, int textRight, int iconRight, int shift) const;

    int m_menuOwnerIsMainWindow = 1;
    int m_menuRaised = 0;
    QRect m_rect;
    QImage m_states[4];  // normal, hover, pressed, disabled
    QImage m_arrow;
    int m_commandId = -1;
    int m_hovered = 0, m_pressed = 0, m_disabled = 0, m_checked = 0;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_parent;
    QString m_text;
    QString m_tooltip;
    int m_menuId = -1;
    int m_separator = 0;
    int m_notCheckable = 0;
    QList<int> m_removedCommands;
    int m_iconWidth = kDefaultIconSize, m_iconHeight = kDefaultIconSize;
    // The file Init rendered the pictures from, and their size, for rendering them again.
    QString m_iconFile;
    QSize m_iconFileSize;
    int m_iconsDeferred = 0;
    // The pictures of m_iconFile are not held (deferred or released); GetIconSize answers
    // m_heldIconSize meanwhile.
    bool m_iconsPending = false;
    QSize m_heldIconSize;
    UiColorRef m_textColor = 0, m_hoverTextColor = 0, m_pressedTextColor = 0;
    UiColorRef m_hoverBkColor = kNoColor;
    UiColorRef m_bkColor = 0xFFFFFF;
    UiColorRef m_pressedBkColor = kNoColor;
    const QFont* m_font = nullptr;
    int m_shown = 1;
    int m_paddingX = 4, m_paddingY = 4;
    int m_gap = 2;
    int m_showText = 1;
    int m_dropDownArrow = 0;
    QPointer<QWidget> m_popup;
    int m_popupFlags = kPopupOnClick;
    // Cleared when the element is deleted: a click reads the popup after its command only when
    // the owner kept the element while handling the command.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
