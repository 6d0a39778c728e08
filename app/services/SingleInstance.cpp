#include "app/services/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <unistd.h>

namespace {
// Frame: the UTF-8 text's length as a 32-bit big-endian number, then the text; the answer is
// one byte once the running copy has taken it.
constexpr int kLengthBytes = 4;
constexpr quint32 kMaxTextBytes = 1024 * 1024;  // far above any command line
constexpr char kTaken = 1;
constexpr int kReceiveTimeoutMs = 5000;
const char* kBufferProperty = "orvendHandOverBuffer";

QString AbsoluteUnlessSwitch(const QString& argument)
{
    if (argument.isEmpty() || argument.startsWith(u'-'))
        return argument;
    return QFileInfo(argument).absoluteFilePath();
}
}  // namespace

CSingleInstance::CSingleInstance(const QString& serverName, QObject* parent) : QObject(parent), m_serverName(serverName)
{
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::DefaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("orvendpdf-instance"));
    return QStringLiteral("orvendpdf-instance-%1").arg(getuid());
}

QString CSingleInstance::BuildHandOverText(const QStringList& arguments)
{
    QString text;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        text += (i == 0 ? arguments[i] : AbsoluteUnlessSwitch(arguments[i])) + u'|';
    return text;
}

QStringList CSingleInstance::ParseHandOverPaths(const QString& text)
{
    QStringList paths;
    const QStringList elements = text.split(u'|');
    for (qsizetype i = 1; i < elements.size(); ++i) {
        if (!elements[i].isEmpty() && !elements[i].startsWith(u'-'))
            paths << elements[i];
    }
    return paths;
}

bool CSingleInstance::TryHandOver(const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    m_anotherInstance = true;
    const QByteArray text = BuildHandOverText(arguments).toUtf8();
    QByteArray frame(kLengthBytes, '\0');
    qToBigEndian(static_cast<quint32>(text.size()), frame.data());
    frame += text;
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.read(1) == QByteArray(1, kTaken);
}

bool CSingleInstance::IsSomeoneListening() const
{
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    const bool answered = probe.waitForConnected(500);
    probe.abort();
    return answered;
}

bool CSingleInstance::Listen()
{
    if (IsListening())
        return true;
    // Ask first: with access options Qt moves its socket into place over any file of that name,
    // which would cut off a copy that is still running.
    if (IsSomeoneListening())
        return false;
    // Nobody answers, so a file of that name was left by a copy that crashed.
    QLocalServer::removeServer(m_serverName);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return true;
}

bool CSingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A peer that never finishes its message does not hold a socket for ever.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] { socket->abort(); });
        OnReadyRead(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    if (buffer.size() >= kLengthBytes) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        if (length > kMaxTextBytes) {
            socket->abort();
            return;
        }
        if (static_cast<quint32>(buffer.size() - kLengthBytes) >= length) {
            const QString text = QString::fromUtf8(buffer.mid(kLengthBytes, length));
            socket->setProperty(kBufferProperty, QByteArray());
            Q_EMIT CommandLineReceived(text);
            socket->write(QByteArray(1, kTaken));
            socket->flush();
            socket->disconnectFromServer();
            return;
        }
    }
    socket->setProperty(kBufferProperty, buffer);
}
