#pragma once
// The program's main window as the owner of prompts and progress windows, or null when it does
// not exist (tests, start-up). Prompts need only a QWidget, not the main frame's own interface.
class QWidget;

QWidget* ProgramMainWindow();
