#pragma once
// CWindowPlacement: the main window's place, size and state, carried from a program to the copy
// it restarts into as one command-line switch ("-window=x,y,width,height,normal|maximized").
// The switch begins with "-", so that the start-up, the first-page opener and a hand-over never
// take it for a document. A plain start takes the maximised state the settings remember.
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

class CWindowPlacement {
public:
    // The place of a restored window (also of a maximised one: where it goes back to).
    QRect normal;
    bool maximized = false;

    // The placement of the window as it is now.
    static CWindowPlacement Of(const QWidget* window);
    // The placement a command line carries; none when it has no well-formed switch.
    static std::optional<CWindowPlacement> FromArguments(const QStringList& arguments);
    QString ToArgument() const;
    // Gives the window its place and size, and shows it in its state.
    void Show(QWidget* window) const;

    // Whether the user left the window maximised, kept in the settings from one start to the next.
    static bool LeftMaximized();
    static void RememberMaximized(bool maximized);
};
