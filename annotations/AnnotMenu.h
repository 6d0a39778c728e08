#pragma once
// The context menus of annotations (the annotation menu and the link menu), shown at a view
// point and answered with the chosen command id (0 when dismissed).
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class IPage;

namespace AnnotMenu {

struct Item {
    unsigned command = 0;  // 0 is a separator
    QString text;
};

// Shows the items at the view point of the page's view and waits for the choice.
unsigned Track(IPage* page, const QPoint& viewPoint, const std::vector<Item>& items);

// Replaces the menu (tests): receives the items, answers the command.
using Runner = std::function<unsigned(const std::vector<Item>& items)>;
void SetRunner(Runner runner);

}  // namespace AnnotMenu
