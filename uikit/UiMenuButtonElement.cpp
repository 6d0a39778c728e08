/*
 * Arms the button on press, and on a release that finds it still pressed runs the menu and posts
 * the choice.
 */
#include "uikit/UiMenuButtonElement.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <memory>

#include "uikit/UiCommandEvent.h"
#include "uikit/UiMenuTracking.h"

void CUiMenuButtonElement::OnLButtonDown(int /*flags*/)
{
    if (!IsVisible() || IsDisabled())
        return;
    SetPressed(1);
    Invalidate(2);
}

void CUiMenuButtonElement::OnLButtonUp(int /*flags*/)
{
    if (!IsVisible() || IsDisabled() || !IsPressed())
        return;
    SetPressed(0);
    if (GetMenuId() > 0) {
        // The menu runs its own event loop, during which the target may be destroyed; the QPointer
        // then reads null and nothing is posted.
        QPointer<QWidget> target = CommandTarget();
        const unsigned chosen = TrackMenuCentred(GetMenuId(), GetParentWindow(), m_lastCommand, QCursor::pos());
        // Dismissing the menu forgets the remembered item.
        m_lastCommand = chosen;
        if (chosen && target)
            QCoreApplication::postEvent(target, new CUiCommandEvent(static_cast<int>(chosen)));
    }
    Invalidate(0);
}
