#pragma once
// While a menu or a modal dialog has the pointer, a window hears of no move or leave of its own:
// a button under the pointer when the menu opened stays drawn hovered after the dialog its menu
// started has closed, wherever the pointer is, until the pointer moves again.
class QWidget;

// Once the event loop is back, each control of the window of `widget` that is held as under the
// pointer while the pointer is elsewhere gets the leave it missed, and is drawn unhovered.
void FollowPointerLater(QWidget* widget);

