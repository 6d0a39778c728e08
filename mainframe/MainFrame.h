#pragma once
// The program's main window. For now a plain frame; the window chrome (title bar, tool panes,
// document tabs) joins it when that subsystem is built.
#include <QMainWindow>

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();

    // Creates the window; false when it cannot be made.
    bool LoadFrame();

    // Brings the window to the front, e.g. when a second start handed its files over.
    void BringToFront();
};
