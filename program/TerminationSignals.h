#pragma once
// SIGTERM and SIGINT (the session ending, kill, Ctrl+C in a terminal) end the program the way
// quitting does, so that what it made for itself goes with it: the private folders in the
// temporary folder (QTemporaryDir removes them when its owner goes), the locks on open files,
// the single-instance claim. By default either signal ended the process on the spot and left the
// folders behind for ever.
//
// A signal handler may do almost nothing; it writes the signal's number into a pipe, and the
// event loop reads it and ends every running event loop (open dialogs included). Unsaved changes
// are not asked about: there is nobody to answer once the session is ending.
#include <QObject>

class QSocketNotifier;

class CTerminationSignals : public QObject {
public:
    explicit CTerminationSignals(QObject* parent = nullptr);
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    static void OnSignal(int signal);
    void Quit();

    QSocketNotifier* m_notifier = nullptr;
};
