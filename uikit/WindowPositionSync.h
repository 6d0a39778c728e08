#pragma once
// Where the X server has a top-level window against where Qt believes it is. Qt learns a new
// window's place when it handles the window's first configure event by asking the server; if
// the window manager has reparented the window into a frame it has not placed yet, the answer
// is the frame's corner, and as the manager then keeps the place the program asked for it sends
// no further word. Everything Qt then places from that window (a menu under a button, a combo
// box's list, a popup anchored to a control) lands at the window's offset from the screen's
// corner. Frameless windows meet this under openbox.
class QWidget;

// Asks the X server where the top-level window is and, when Qt believes otherwise, requests
// that very place, so that the window manager's answer tells Qt. Nothing on other platforms.
void SyncWindowPositionWithServer(QWidget* window);
