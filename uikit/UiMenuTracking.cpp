/*
 * Runs a menu modally and returns the command number stored in the picked action's data.
 */
#include "uikit/UiMenuTracking.h"

#include <QAction>
#include <QMenu>
#include <memory>

#include "uikit/UiButton.h"

unsigned TrackMenuCentred(int menuId, QWidget* owner, unsigned checkedCommand, const QPoint& screenPoint)
{
    std::unique_ptr<QMenu> menu(CUiButton::CreateMenu(menuId, owner));
    if (!menu)
        return 0;
    if (checkedCommand) {
        for (QAction* action : menu->actions()) {
            if (action->data().toUInt() == checkedCommand) {
                action->setCheckable(true);
                action->setChecked(true);
                break;
            }
        }
    }
    // The menu has not been shown yet, so its size hint supplies the width: 120 wide at x 500
    // starts at 440.
    const QPoint at(screenPoint.x() - menu->sizeHint().width() / 2, screenPoint.y());
    QAction* chosen = menu->exec(at);
    return chosen ? chosen->data().toUInt() : 0u;
}
