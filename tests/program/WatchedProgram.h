#pragma once
// The real program, started as main() starts it, in a process of its own with a user of its own
// folders (settings, runtime) and someone at the screen who reports what appears and answers it:
//   "DIALOG <class>|<text>"  a modal dialog, with the text it shows; it is then dismissed;
//   "WINDOW shown"           the main window is up; it is closed after a second without dialogs;
//   "CAPTION <text>"         right after it: the caption's start-page button, the window's first
//                            text, in the interface language;
//   "STATUS <n>"             the program ended with n.
// A user other than root can be asked for (asUser), so that file permissions bite in a test run
// as root.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class CWatchedProgram {
public:
    // home: the folder that stands for the user's home (settings under home/.config).
    explicit CWatchedProgram(const QString& home);
    ~CWatchedProgram();

    // Runs the program as the user uid (-1: as this process's user) with arguments.
    void Start(const QStringList& arguments, int uid = -1);
    // Waits for the first line that begins with said; empty when none came in time.
    QString WaitFor(const QString& said, int timeoutMs);
    // Waits for the end of the program; false when it did not end in time (it is then killed).
    bool WaitForEnd(int timeoutMs);
    QStringList Lines() const { return m_lines; }
    QString Errors() const { return m_errors; }

    // The settings file of the program's user.
    QString SettingsFilePath() const;

private:
    void ReadLines();

    QString m_home;
    QProcess m_process;
    QStringList m_lines;
    QString m_errors;
};
