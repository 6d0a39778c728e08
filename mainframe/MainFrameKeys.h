#pragma once
// The main window's keys: the keys of the menus' labels and the framework's standard keys of the
// commands the program routes, each carrying its command out through the window.

#include <functional>

class QWidget;

class CMainFrameKeys {
public:
    // Makes the window's shortcuts; a pressed key's command goes to runCommand.
    static void Install(QWidget* window, const std::function<void(unsigned)>& runCommand);
};
