#pragma once
// Keeps the program to one running copy per user. The running copy listens on a local socket
// that only its user can reach; a second start hands its command line over and ends.
//
// The text handed over is every argument, the program path first, each followed by "|". Paths
// are made absolute by the sender, since the running copy has its own working folder.
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit CSingleInstance(const QString& serverName = DefaultServerName(), QObject* parent = nullptr);
    ~CSingleInstance() override;

    // The user's private socket: in XDG_RUNTIME_DIR when there is one, else a name that holds
    // the user id (in the temporary folder, with access for this user only).
    static QString DefaultServerName();

    // The text a second start sends: each argument followed by "|", relative paths made absolute.
    static QString BuildHandOverText(const QStringList& arguments);
    // The documents named by a handed-over text: every element after the program path that is
    // neither empty nor a switch beginning with "-".
    static QStringList ParseHandOverPaths(const QString& text);

    // Sends the arguments to a running copy. True when one took them (this copy must then end);
    // false when none answers and this copy goes on as the running one.
    bool TryHandOver(const QStringList& arguments, int timeoutMs = 3000);
    // True when TryHandOver reached a running copy.
    bool AnotherInstanceFound() const { return m_anotherInstance; }

    // Starts listening for later starts; removes a socket left behind by a copy that crashed.
    // False when another copy is listening already or the socket cannot be made.
    bool Listen();
    bool IsListening() const;

Q_SIGNALS:
    // A later start handed over its command line (the "|"-joined text). The receiver brings its
    // window forward and opens ParseHandOverPaths(text).
    void CommandLineReceived(const QString& text);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    bool IsSomeoneListening() const;

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    bool m_anotherInstance = false;
};
