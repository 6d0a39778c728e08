#pragma once
// Keeps the program to one running copy per user and display. The running copy holds a lock
// file (flock, dropped by the kernel when the copy ends, however it ends) and listens on a local
// socket that only its user can reach; a later start hands its command line over and ends.
//
// Claiming is atomic: whoever takes the lock is the running copy, so two starts at the same
// moment never give two copies. A later start waits as long as the running copy is alive and
// has not taken its command line (it may be busy starting up); only a copy that has ended lets
// it take over.
//
// Receiving: the running copy answers a hand-over as soon as the whole command line is in, and
// delivers it afterwards from the event loop, one at a time: a handler that shows a modal
// prompt never has the connection or a later hand-over pulled from under it. While the program
// runs long work that pumps events (a save behind its progress window), Hold() keeps hand-overs
// waiting until Release().
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

class CFileLock;
class QSocketNotifier;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    enum class EStart {
        Primary,  // this copy is the running one and receives later starts
        HandedOver,  // a running copy took the command line: this copy ends
        NotHandedOver,  // a running copy is alive but did not take it in time: this copy ends too
        Alone,  // no usable lock or socket: this copy runs without hand-overs (and claims nothing)
    };

    // How long a later start waits for a running copy that is alive but busy.
    static constexpr int kDefaultPatienceMs = 60000;
    // Longest command line handed over (the frame's text); a longer one is not sent.
    static constexpr int kMaxHandOverBytes = 1024 * 1024;

    explicit CSingleInstance(const QString& serverName = DefaultServerName(), QObject* parent = nullptr);
    ~CSingleInstance() override;

    // The user's private socket for the display this copy shows on: in XDG_RUNTIME_DIR when
    // there is one, else a name that holds the user id (in the temporary folder, with access for
    // this user only); both end in DisplayKey() when there is a display. The lock file is the
    // same path with ".lock".
    static QString DefaultServerName();
    // The display of this process's session as a file-name part: "x11-0" (DISPLAY ":0" or
    // ":0.1"), "x11-localhost-10" (ssh -X), "wayland-wayland-0"; "" without a display.
    static QString DisplayKey();

    // Claims the instance, or hands `arguments` (the whole argument vector, program path first)
    // to the running copy. Relative paths are made absolute first, since the running copy has
    // its own working folder.
    EStart Start(const QStringList& arguments, int patienceMs = kDefaultPatienceMs);

    // Hand-overs that arrive while held are answered at once and delivered after the last
    // Release(), from the event loop. Calls nest.
    void Hold();
    void Release();
    bool IsHeld() const { return m_holds > 0; }

    // The documents named by handed-over arguments: every element after the program path that
    // is neither empty nor a switch beginning with "-".
    static QStringList DocumentPaths(const QStringList& arguments);
    // Every argument after the program path made absolute unless it is empty or a switch.
    static QStringList AbsoluteArguments(const QStringList& arguments);

    // True once Start() found another copy alive (this copy then ends).
    bool AnotherInstanceFound() const { return m_anotherInstance; }
    // True while this copy is the running one and receives hand-overs.
    bool IsListening() const;

Q_SIGNALS:
    // A later start handed over its arguments (program path first, paths absolute). The
    // receiver brings its window forward and opens DocumentPaths(arguments). Never emitted
    // while another delivery is still running or while held.
    void ArgumentsReceived(const QStringList& arguments);

private:
    enum class ESend { Taken, NoServer, Dropped, TimedOut };

    QString LockPath() const;
    bool ListenClaimed();
    ESend SendOnce(const QByteArray& frame, int waitMs);
    EStart HandOverUnclaimed(const QByteArray& frame, int patienceMs);
    // The path of the socket file: the name itself, or the name in the temporary folder.
    QString SocketPath() const;
    void OnNewConnection();
    void ScheduleDelivery();
    void DeliverNext();
    void StopReceiving();

    QString m_serverName;
    std::unique_ptr<CFileLock> m_lock;
    int m_listenFd = -1;  // the listening socket while this copy receives
    QSocketNotifier* m_listenNotifier = nullptr;
    bool m_anotherInstance = false;
    int m_holds = 0;
    bool m_deliveryScheduled = false;
    std::deque<QStringList> m_queue;
};
