/*
 * Shows a list of items as a modal Qt menu and returns the chosen command; a runner set through
 * SetRunner answers instead, and then neither page nor window is needed.
 */
#include "annotations/AnnotMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "contracts/IPage.h"
#include "contracts/IPageView.h"

namespace AnnotMenu {

namespace {

// Built on first use, so SetRunner works however early it is called.
Runner& TheRunner()
{
    static Runner runner;
    return runner;
}

}  // namespace

void SetRunner(Runner runner)
{
    TheRunner() = std::move(runner);
}

unsigned Track(IPage* page, const QPoint& viewPoint, const std::vector<Item>& items)
{
    if (TheRunner())
        return TheRunner()(items);
    IPageView* view = page ? page->GetView() : nullptr;
    QWidget* window = view ? view->GetWindow() : nullptr;
    if (!window)
        return 0;
    QMenu menu(window);
    for (const Item& item : items) {
        if (item.command == 0)
            menu.addSeparator();
        else
            menu.addAction(item.text)->setData(item.command);
    }
    QAction* chosen = menu.exec(window->mapToGlobal(viewPoint));
    // The action belongs to the local menu, so its command is read before returning.
    return chosen ? chosen->data().toUInt() : 0;
}

}  // namespace AnnotMenu
