#pragma once
// A desktop's title bar shows a dialog's title in its bold face beside the window's icon and
// its buttons, and elides what does not fit. A dialog laid out narrower than that keeps its
// title whole by being at least this wide.
#include <QString>

class QWidget;

// The width a window needs for the title bar to show the title whole.
int TitleBarWidthFor(const QString& title);
// Sets the window's least width to that of its current title (call after setWindowTitle).
void KeepTitleWhole(QWidget* window);
