/*
 * Sizes the zoom text's box and, on a release after a press, opens the zoom menu and hands the
 * choice to the holding window.
 */
#include "uikit/UiZoomBoxElement.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

#include "uikit/UiCommandEvent.h"
#include "uikit/UiMenuTracking.h"

void CUiZoomBoxElement::SetText(const QString& text)
{
    m_text = text;
}

void CUiZoomBoxElement::Measure(int* cx, int* cy, int /*withText*/)
{
    // Measuring the sample while no text is set keeps the box from starting out too narrow.
    const QString text = m_text.isEmpty() ? QString::fromLatin1(kWidestText) : m_text;
    const QFont font = GetFont() ? *GetFont() : (GetParentWindow() ? GetParentWindow()->font() : QFont());
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text);
    *cx = size.width() + 8;
    *cy = size.height() + 8;
    if (m_dropDownArrow)
        *cx += 4 + kArrowWidth;
}

void CUiZoomBoxElement::OnLButtonDown(int /*flags*/)
{
    if (!IsVisible() || IsDisabled())
        return;
    SetPressed(1);
    Invalidate(2);
}

void CUiZoomBoxElement::OnLButtonUp(int /*flags*/)
{
    if (!IsVisible() || IsDisabled() || !IsPressed())
        return;
    SetPressed(0);
    if (GetMenuId() > 0) {
        // The window may be destroyed while the menu's event loop runs; the QPointer shows that
        // afterwards.
        QPointer<QWidget> window = GetParentWindow();
        const unsigned chosen = TrackMenuCentred(GetMenuId(), window, m_checkedCommand, QCursor::pos());
        // The bar applies the factor and ignores 0 (a dismissed menu).
        if (window) {
            CUiCommandEvent command(static_cast<int>(chosen));
            // Sent directly, so the window has handled the command before the repaint below is
            // requested. A dismissed menu is sent as well, as command 0.
            QCoreApplication::sendEvent(window, &command);
        }
    }
    Invalidate(2);
}
