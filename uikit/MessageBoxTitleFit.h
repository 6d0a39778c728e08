#pragma once
// Message boxes wide enough for their titles. Qt sizes a QMessageBox for its text and allows its
// title only the width of an MDI caption, but a desktop's title bar also holds the window's icon
// and its buttons: a long title over a short message (a dialog's name over its warning) was cut.
// Installed on the application, this widens every message box, when Qt fixes its size, to its
// title in the title bar's bold face plus that room, within the screen.
#include <QObject>

class QMessageBox;

class CMessageBoxTitleFit : public QObject {
    Q_OBJECT
public:
    // What a title bar takes besides the title: the window's icon and up to three buttons.
    static constexpr int kTitleBarReserve = 112;

    void Install();
    // The width the box needs for its title, never wider than its screen.
    static int WidthForTitle(const QMessageBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
