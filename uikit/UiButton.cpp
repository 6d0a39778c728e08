/*
 * A clickable element that is drawn inside a parent widget and has no window of its own. Measure
 * reports the size its content wants, and Paint draws it into m_rect. The mouse methods change the
 * pressed and hovered flags, repaint through the parent and send commands as events to the owner
 * or, without one, to the main window. An element with a menu acts on the press, others on the
 * release. Icon pictures may be loaded late or dropped for a while; a remembered size then answers
 * Measure, so layout need not read the file.
 */
#include "uikit/UiButton.h"

#include "uikit/PdfIcon.h"
#include "uikit/UiCommandEvent.h"
#include "uikit/UiCommandUpdateEvent.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

// One factory serves all buttons. Being a function-local static, it is constructed on first use,
// whatever the initialisation order of other files.
CUiButton::MenuFactory& Factory()
{
    static CUiButton::MenuFactory factory;
    return factory;
}

// Red is in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
QColor Color(UiColorRef colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

constexpr int kPressedShift = 2;
constexpr int kRaisedMenuOffset = 40;

// The rectangle's edges as the system counts them: right and bottom one past the last pixel.
int RightEdge(const QRect& r)
{
    return r.x() + r.width();
}
int BottomEdge(const QRect& r)
{
    return r.y() + r.height();
}

}  // namespace

void CUiButton::SetMenuFactory(MenuFactory factory)
{
    Factory() = std::move(factory);
}

// Returns null when no factory is set.
QMenu* CUiButton::CreateMenu(int menuId, QWidget* parent)
{
    return Factory() ? Factory()(menuId, parent) : nullptr;
}

CUiButton::CUiButton() = default;
// OnLButtonUp holds a copy of this shared flag and learns from it that the element was destroyed
// during its command.
CUiButton::~CUiButton()
{
    *m_alive = false;
}

CUiElementGroup* CUiButton::GetChildGroup()
{
    return nullptr;
}

void CUiButton::SetRect(const QRect& rect)
{
    m_rect = rect;
}

void CUiButton::Init(const QString& text, const QString& tooltip, const QRect& rect, QWidget* parent, QWidget* owner,
                     const QString& iconPath, int commandId)
{
    // An empty text or tooltip keeps the earlier one, while rectangle, widgets and command are
    // replaced in any case.
    if (!text.isEmpty())
        m_text = text;
    if (!tooltip.isEmpty())
        m_tooltip = tooltip;
    m_rect = rect;
    m_parent = parent;
    m_owner = owner;
    m_commandId = commandId;
    if (iconPath.isEmpty())
        return;
    // Deferred loading only notes the file and size; EnsureStateIcons reads the file at the first
    // paint.
    if (m_iconsDeferred) {
        m_iconFile = iconPath;
        m_iconFileSize = QSize(m_iconWidth, m_iconHeight);
        // A file that loads gives pictures of exactly the size asked for.
        m_iconsPending = true;
        m_heldIconSize = m_iconFileSize;
        return;
    }
    LoadStateIcons(iconPath, m_iconWidth, m_iconHeight);
}

void CUiButton::ReleaseStateIcons()
{
    // Pictures are dropped only when their file is known, since EnsureStateIcons has to load them
    // again.
    if (m_iconFile.isEmpty() || m_iconsPending)
        return;
    // Noted before the pictures go, so that GetIconSize gives the same answer without them.
    m_heldIconSize = m_states[0].isNull() ? QSize() : m_states[0].size();
    for (QImage& picture : m_states)
        picture = QImage();
    m_iconsPending = true;
}

void CUiButton::EnsureStateIcons()
{
    if (!m_iconsPending)
        return;
    // Cleared before the load, so a file that fails is not tried again at every paint.
    m_iconsPending = false;
    LoadStateIcons(m_iconFile, m_iconFileSize.width(), m_iconFileSize.height());
}

// Icon 24 x 24, text 50 x 16, gap 4 and paddings of 3 give 24 + 50 + 4 + 6 = 84 by 24 + 6 = 30,
// plus kArrowWidth in width with an arrow. Without text the result is the icon plus 2 each way,
// with paddings and arrow left out.
QSize CUiButton::MeasureContent(int iw, int ih, int tw, int th, bool withText, const Metrics& metrics)
{
    if (!withText)
        return QSize(iw + 2, ih + 2);
    // The gap counts only when there are both an icon and a text to separate.
    const int gap = (tw != 0 && iw >= 1) ? metrics.gap : 0;
    int cx = iw + tw + gap + 2 * metrics.paddingX;
    const int cy = std::max(ih, th) + 2 * metrics.paddingY;
    if (metrics.arrow)
        cx += kArrowWidth;
    return QSize(cx, cy);
}

void CUiButton::Measure(int* cx, int* cy, int withText)
{
    if (m_separator) {
        *cx = 2;
        *cy = kSeparatorHeight;
        return;
    }
    int iw = 0, ih = 0, tw = 0, th = 0;
    GetIconSize(&iw, &ih);
    if (withText)
        MeasureText(&tw, &th);
    const QSize size =
        MeasureContent(iw, ih, tw, th, withText != 0, Metrics{m_paddingX, m_paddingY, m_gap, m_dropDownArrow != 0});
    *cx = size.width();
    *cy = size.height();
}

void CUiButton::MeasureText(int* cx, int* cy) const
{
    *cx = *cy = 0;
    if (m_text.isEmpty() || !m_parent)
        return;
    // Without a font of its own the element measures with the parent's.
    const QFontMetrics metrics(m_font ? *m_font : m_parent->font());
    const QSize size = metrics.size(Qt::TextSingleLine, m_text);
    *cx = size.width();
    *cy = size.height();
}

void CUiButton::GetIconSize(int* cx, int* cy) const
{
    // A default QSize is -1 by -1, hence the clamping to zero below.
    const QSize size = m_iconsPending ? m_heldIconSize : m_states[0].isNull() ? QSize() : m_states[0].size();
    *cx = std::max(0, size.width());
    *cy = std::max(0, size.height());
}

// The right and bottom edges are outside: x 10 with width 20 covers 10 to 29. Elements that touch
// therefore never both claim a point.
int CUiButton::Contains(const QPoint& point) const
{
    return point.x() >= m_rect.x() && point.x() < RightEdge(m_rect) && point.y() >= m_rect.y() &&
        point.y() < BottomEdge(m_rect);
}

void CUiButton::LoadStateIcons(const QString& path, int cx, int cy)
{
    // The old pictures go only once the new file has loaded: a bad file keeps the element's look.
    std::optional<QList<QImage>> pages = LoadPdfIconPages(path, cx, cy, 4);
    if (!pages)
        return;
    // A file with fewer than four pages leaves the remaining pictures null, and StatePicture falls
    // back to the first.
    for (int i = 0; i < 4; ++i)
        m_states[i] = i < pages->size() ? pages->at(i) : QImage();
    // Remembered so that ReleaseStateIcons may drop the pictures and have them read again at the
    // same size.
    m_iconFile = path;
    m_iconFileSize = QSize(cx, cy);
    m_iconsPending = false;
}

int CUiButton::StatePicture(bool checked, bool disabled, bool hovered, const bool present[4])
{
    // Checked wins over disabled, and disabled over hovered. A checked element without picture 2
    // shows picture 0, even if it is disabled and picture 3 exists.
    const int wanted = checked ? 2 : disabled ? 3 : hovered ? 1 : 0;
    return present[wanted] ? wanted : 0;
}

// The pointer leads into m_states and is good only until the pictures are replaced or released.
const QImage* CUiButton::CurrentIcon() const
{
    const bool present[4] = {!m_states[0].isNull(), !m_states[1].isNull(), !m_states[2].isNull(),
                             !m_states[3].isNull()};
    const QImage& chosen = m_states[StatePicture(m_checked, m_disabled, m_hovered, present)];
    return chosen.isNull() ? nullptr : &chosen;
}

void CUiButton::Paint(QPainter& painter)
{
    if (m_separator) {
        PaintSeparator(painter);
        return;
    }
    if (!m_shown)
        return;
    // Has to come before CurrentIcon, which would find no pictures while they are pending.
    EnsureStateIcons();
    const int shift = m_pressed ? kPressedShift : 0;
    const QImage* icon = CurrentIcon();
    int iconRight = m_rect.x() + shift;
    if (icon) {
        int x = m_rect.x() + shift;
        // Only an icon without text is centred; beside a text it starts at the left edge.
        if (m_text.isEmpty())
            x += (m_rect.width() - icon->width()) / 2;
        // Filled before the icon is drawn, which would otherwise be covered.
        if (m_hovered && m_hoverBkColor != kNoColor)
            painter.fillRect(m_rect, Color(m_hoverBkColor));
        painter.drawImage(x, m_rect.y() + (m_rect.height() - icon->height()) / 2 + shift, *icon);
        iconRight = x + icon->width();
    }
    // Stays -1 when no text is drawn, which tells PaintArrow to go by the icon instead.
    int textRight = -1;
    if (!m_text.isEmpty() && m_font && m_showText) {
        int tw = 0, th = 0;
        MeasureText(&tw, &th);
        // With x 10, an icon 24 wide and a gap of 4, the text starts at 38. Without an icon it is
        // centred: width 100 and text 40 give 40, or 34 with an arrow.
        int left = icon ? iconRight + m_gap : (m_rect.width() - tw) / 2 + m_rect.x() + shift;
        if (!icon && m_dropDownArrow)
            left -= 6;
        const int top = m_rect.y() + (m_rect.height() - th) / 2 + shift;
        // The pressed text colour belongs to the checked state; holding the mouse button down does
        // not select it.
        const UiColorRef colour = m_checked ? m_pressedTextColor : m_hovered ? m_hoverTextColor : m_textColor;
        painter.save();
        painter.setFont(*m_font);
        painter.setPen(Color(colour));
        painter.drawText(QRect(left, top, tw, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
        painter.restore();
        textRight = left + tw;
    }
    if (m_dropDownArrow)
        PaintArrow(painter, textRight, icon ? iconRight + m_gap : iconRight, shift);
}

void CUiButton::PaintSeparator(QPainter& painter) const
{
    const int x = m_rect.x() + m_rect.width() / 2;
    painter.save();
    painter.setPen(QPen(QColor(168, 168, 168), 1));
    painter.drawLine(x, m_rect.y(), x, BottomEdge(m_rect));
    painter.restore();
}

void CUiButton::PaintArrow(QPainter& painter, int textRight, int iconRight, int shift) const
{
    // An arrow picture follows the text or the icon. Without one, a triangle pointing down is
    // drawn in a square at the right edge.
    if (!m_arrow.isNull()) {
        const int x = textRight >= 0 ? textRight + m_paddingX : iconRight;
        const int y = m_rect.y() + (m_rect.height() - m_arrow.height()) / 2 + shift;
        painter.drawImage(x, y, m_arrow);
        return;
    }
    const QRect box(RightEdge(m_rect) - kArrowWidth, m_rect.y() + (m_rect.height() - kArrowWidth) / 2, kArrowWidth,
                    kArrowWidth);
    QPainterPath triangle;
    triangle.moveTo(box.x() + 2, box.y() + 4);
    triangle.lineTo(RightEdge(box) - 2, box.y() + 4);
    triangle.lineTo(box.x() + box.width() / 2, BottomEdge(box) - 4);
    triangle.closeSubpath();
    // Save and restore keep the antialiasing from reaching what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(triangle, QColor(54, 54, 54));
    painter.restore();
}

// Repaints the element plus a margin of grow pixels on each side; without a parent it does
// nothing.
void CUiButton::Invalidate(int grow) const
{
    if (m_parent)
        m_parent->update(m_rect.adjusted(-grow, -grow, grow, grow));
}

QWidget* CUiButton::CommandTarget() const
{
    return m_owner ? m_owner.data() : GetCommandMainWindow();
}

// sendEvent returns only after the receiver has handled the command, which may have destroyed this
// element. With no target the command is dropped.
void CUiButton::SendCommand(int commandId) const
{
    if (QWidget* target = CommandTarget()) {
        CUiCommandEvent command(commandId);
        QCoreApplication::sendEvent(target, &command);
    }
}

void CUiButton::OnLButtonDown(int flags)
{
    if (!m_shown || m_disabled)
        return;
    m_pressed = 1;
    Invalidate(2);
    // This returns only once the menu has closed; the update requested before it lets the pressed
    // look appear meanwhile.
    ShowMenu(flags);
    Invalidate(2);
}

void CUiButton::OnLButtonUp(int /*flags*/)
{
    // A release counts only after a press on this element, and OnMouseLeave cancels the press when
    // the pointer leaves in between.
    if (!m_shown || m_disabled || !m_pressed)
        return;
    m_pressed = 0;
    Invalidate(0);
    if (m_menuId > 0)
        return;  // a drop-down element acts on the press
    // The owner may rebuild its elements while handling the command: the element is read again
    // afterwards only when it is still there. The command may attach the popup (a tool attaches
    // its pane when it becomes current), so the popup is the one attached after it.
    const std::shared_ptr<bool> alive = m_alive;
    // This early copy serves if the command destroys the element. The QPointer turns null if the
    // popup is destroyed as well.
    QPointer<QWidget> popup = (m_popupFlags & kPopupOnClick) ? m_popup : nullptr;
    // Worked out before the command, as the element may no longer exist afterwards.
    const QRect anchor = PopupAnchor();
    SendCommand(m_commandId);
    if (*alive)
        popup = (m_popupFlags & kPopupOnClick) ? m_popup : nullptr;
    if (popup)
        ShowPopupAt(popup, anchor);
}

void CUiButton::OnMouseEnter()
{
    if (m_disabled || m_hovered)
        return;
    m_hovered = 1;
    Invalidate(18);
    // Hovering opens the popup only on a checked element whose flags ask for it, and
    // kPopupNeverOnHover overrules that request.
    if (m_popup && !(m_popupFlags & kPopupNeverOnHover) && m_checked && (m_popupFlags & kPopupOnHoverWhenChecked))
        ShowPopupAt(m_popup, PopupAnchor());
}

void CUiButton::OnMouseLeave()
{
    if (m_disabled)
        return;
    m_pressed = 0;
    m_hovered = 0;
    Invalidate(18);
}

void CUiButton::SetPopup(QWidget* popup, int flags)
{
    m_popup = popup;
    m_popupFlags = flags;
}

// The rectangle in screen coordinates, as popups and menus need it; without a parent it stays
// unconverted.
QRect CUiButton::PopupAnchor() const
{
    if (!m_parent)
        return m_rect;
    return QRect(m_parent->mapToGlobal(m_rect.topLeft()), m_rect.size());
}

void CUiButton::ShowPopupAt(QWidget* popup, const QRect& anchor)
{
    // Moved before it is shown, so it does not appear at its old place first.
    popup->move(PopupPosition(anchor, popup->size()));
    popup->show();
}

QPoint CUiButton::PopupPosition(const QRect& anchor, const QSize& popupSize)
{
    // Centred below the anchor: x 100, width 40 and bottom edge 60 with a popup 200 wide give (20,
    // 61).
    return QPoint(anchor.x() + anchor.width() / 2 - popupSize.width() / 2, BottomEdge(anchor) + 1);
}

void CUiButton::ShowMenu(int /*flags*/)
{
    if (m_menuId < 1 || !Factory())
        return;
    QWidget* mainWindow = GetCommandMainWindow();
    // A raised menu, or one flagged so, belongs to the main window, others to the owner. If that
    // widget is null, the owner and then the parent step in.
    QWidget* menuOwner = (m_menuRaised || m_menuOwnerIsMainWindow) ? mainWindow : m_owner.data();
    if (!menuOwner)
        menuOwner = m_owner ? m_owner.data() : m_parent.data();
    // Built anew for each showing and deleted on return, so entries removed below are gone from
    // this showing only.
    std::unique_ptr<QMenu> menu(Factory()(m_menuId, menuOwner));
    if (!menu)
        return;
    // actions() returns a copy of the list, so removing from the menu does not disturb the loop.
    // Entries inside submenus are not looked at.
    for (QAction* action : menu->actions()) {
        if (m_removedCommands.contains(action->data().toInt()))
            menu->removeAction(action);
    }
    QRect anchor = PopupAnchor();
    if (m_menuRaised)
        anchor.translate(0, -kRaisedMenuOffset);
    // exec runs its own event loop, in which the target may be destroyed; the QPointer is then
    // null and nothing is sent.
    QPointer<QWidget> target = menuOwner;
    // Null when the menu is closed without a choice.
    QAction* chosen = menu->exec(QPoint(anchor.x(), BottomEdge(anchor)));
    if (chosen && target) {
        CUiCommandEvent command(chosen->data().toInt());
        QCoreApplication::sendEvent(target, &command);
    }
}

// Requests no repaint. A hidden element also ignores presses and releases.
CUiButton* CUiButton::SetVisible(int shown)
{
    m_shown = shown;
    return this;
}

void CUiButton::Enable(int enabled)
{
    // The idle updates set every state again several times a second: only a change repaints.
    if (m_disabled == !enabled)
        return;
    m_disabled = !enabled;
    Invalidate(2);
}

void CUiButton::SetChecked(int checked)
{
    // Reduced to 0 or 1, so that any other nonzero value does not count as a change.
    checked = checked ? 1 : 0;
    if (m_notCheckable || checked == m_checked)
        return;
    m_checked = checked;
    if (m_parent)
        Invalidate(4);
}

// Sends the command number together with this element. The event is handled before the call
// returns, so a state the receiver sets is in place by then.
void CUiButton::UpdateCmdUI()
{
    if (QWidget* target = CommandTarget()) {
        CUiCommandUpdateEvent update(m_commandId, this);
        QCoreApplication::sendEvent(target, &update);
    }
}

// This and the following setters return the element so that calls can be chained. They request no
// repaint, so a change shows at the next one.
CUiButton* CUiButton::SetPaddingX(int padding)
{
    m_paddingX = padding;
    return this;
}
CUiButton* CUiButton::SetPaddingY(int padding)
{
    m_paddingY = padding;
    return this;
}
CUiButton* CUiButton::SetTextColor(UiColorRef colour)
{
    m_textColor = colour;
    return this;
}
CUiButton* CUiButton::SetHoverTextColor(UiColorRef colour)
{
    m_hoverTextColor = colour;
    return this;
}
CUiButton* CUiButton::SetPressedTextColor(UiColorRef colour)
{
    m_pressedTextColor = colour;
    return this;
}
CUiButton* CUiButton::SetBkColor(UiColorRef colour)
{
    m_bkColor = colour;
    return this;
}
CUiButton* CUiButton::SetHoverBkColor(UiColorRef colour)
{
    m_hoverBkColor = colour;
    return this;
}
// Only the pointer is kept: the font has to outlive the element or be replaced before it goes.
CUiButton* CUiButton::SetFont(const QFont* font)
{
    m_font = font;
    return this;
}
// A nonzero value makes Measure and Paint pass over icon and text in favour of a thin line.
CUiButton* CUiButton::SetSeparator(int separator)
{
    m_separator = separator;
    return this;
}
// From 1 upwards the press opens the menu and the release sends no command; with 0 or less the
// element is an ordinary button.
CUiButton* CUiButton::SetMenuId(int menuId)
{
    m_menuId = menuId;
    return this;
}
