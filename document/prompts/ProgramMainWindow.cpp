/*
 * Matches the meta-object's class name, base classes included, so the class's header isn't needed.
 */
#include "document/prompts/ProgramMainWindow.h"

#include <QApplication>
#include <QWidget>

QWidget* ProgramMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("CMainFrame"))
            return window;
    return nullptr;
}
