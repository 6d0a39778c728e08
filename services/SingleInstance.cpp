#include "services/SingleInstance.h"

#include "services/FileLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <unistd.h>

namespace {
// Frame: the payload's length as a 32-bit big-endian number, then the payload: every argument
// in UTF-8 followed by a NUL byte (no argument of a command line can hold one). The answer is
// one byte once the running copy has the whole frame.
constexpr int kLengthBytes = 4;
constexpr char kTaken = 1;
// A peer that does not finish its frame in this time is dropped.
constexpr int kReceiveTimeoutMs = 5000;
// Between two tries of a later start while the running copy is not listening yet.
constexpr int kRetryPauseMs = 50;
constexpr int kConnectTimeoutMs = 1000;
const char* kBufferProperty = "orvendHandOverBuffer";

QString AbsoluteUnlessSwitch(const QString& argument)
{
    if (argument.isEmpty() || argument.startsWith(u'-'))
        return argument;
    return QFileInfo(argument).absoluteFilePath();
}

QByteArray Frame(const QStringList& arguments)
{
    QByteArray payload;
    for (const QString& argument : arguments)
        payload += argument.toUtf8() + '\0';
    QByteArray frame(kLengthBytes, '\0');
    qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
    return frame + payload;
}

QStringList ArgumentsOfPayload(const QByteArray& payload)
{
    QStringList arguments;
    qsizetype start = 0;
    while (start < payload.size()) {
        qsizetype end = payload.indexOf('\0', start);
        if (end < 0)
            end = payload.size();
        arguments << QString::fromUtf8(payload.constData() + start, end - start);
        start = end + 1;
    }
    return arguments;
}
}  // namespace

CSingleInstance::CSingleInstance(const QString& serverName, QObject* parent) : QObject(parent), m_serverName(serverName)
{
}

CSingleInstance::~CSingleInstance()
{
    // The socket goes before the lock: a later start that takes the lock finds no listener.
    StopReceiving();
}

QString CSingleInstance::DefaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("orvendpdf-instance"));
    return QStringLiteral("orvendpdf-instance-%1").arg(getuid());
}

QString CSingleInstance::LockPath() const
{
    // QLocalServer puts a name without a folder into the temporary folder; so does the lock.
    const QString socketPath =
        QDir::isAbsolutePath(m_serverName) ? m_serverName : QDir(QDir::tempPath()).filePath(m_serverName);
    return socketPath + QStringLiteral(".lock");
}

QStringList CSingleInstance::AbsoluteArguments(const QStringList& arguments)
{
    QStringList absolute;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        absolute << (i == 0 ? arguments[i] : AbsoluteUnlessSwitch(arguments[i]));
    return absolute;
}

QStringList CSingleInstance::DocumentPaths(const QStringList& arguments)
{
    QStringList paths;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].isEmpty() && !arguments[i].startsWith(u'-'))
            paths << arguments[i];
    }
    return paths;
}

CSingleInstance::EStart CSingleInstance::Start(const QStringList& arguments, int patienceMs)
{
    if (IsListening())
        return EStart::Primary;
    const QByteArray frame = Frame(AbsoluteArguments(arguments));
    if (!m_lock) {
        m_lock = std::make_unique<CFileLock>(LockPath());
        // The temporary folder is shared: a lock file another user made is not this user's copy.
        m_lock->SetRequireOwnFile(true);
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (m_lock->TryLock()) {
            m_anotherInstance = false;  // one that was waited for has ended
            if (ListenClaimed())
                return EStart::Primary;
            // Nobody could hand over to this copy: later starts run on their own rather than wait.
            m_lock->Unlock();
            return EStart::Alone;
        }
        if (m_lock->Unusable()) {
            qWarning("Single-instance lock %s unusable: %s", qUtf8Printable(m_lock->Path()),
                     qUtf8Printable(m_lock->ErrorString()));
            return HandOverUnclaimed(frame, patienceMs);
        }
        // A copy that is alive holds the lock: this one never becomes a second copy.
        m_anotherInstance = true;
        const qint64 left = patienceMs - clock.elapsed();
        if (frame.size() - kLengthBytes > kMaxHandOverBytes || left <= 0)
            return EStart::NotHandedOver;
        switch (SendOnce(frame, static_cast<int>(left))) {
        case ESend::Taken: return EStart::HandedOver;
        case ESend::TimedOut: break;
        // Not listening yet (still starting) or ending: ask again, or take over once it has ended.
        case ESend::NoServer:
        case ESend::Dropped: QThread::msleep(kRetryPauseMs); break;
        }
    }
}

CSingleInstance::ESend CSingleInstance::SendOnce(const QByteArray& frame, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(std::min(waitMs, kConnectTimeoutMs)))
        return ESend::NoServer;
    socket.write(frame);
    // A busy running copy answers once its event loop turns again: wait on this connection
    // (sending again would hand the command line over twice).
    while (socket.bytesToWrite() > 0 || socket.bytesAvailable() < 1) {
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0)
            return ESend::TimedOut;
        const int slice = static_cast<int>(std::min<qint64>(left, 200));
        const bool progressed =
            socket.bytesToWrite() > 0 ? socket.waitForBytesWritten(slice) : socket.waitForReadyRead(slice);
        if (!progressed && socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() < 1)
            return ESend::Dropped;
    }
    return socket.read(1) == QByteArray(1, kTaken) ? ESend::Taken : ESend::Dropped;
}

CSingleInstance::EStart CSingleInstance::HandOverUnclaimed(const QByteArray& frame, int patienceMs)
{
    // Without a lock only the socket can tell whether a copy runs.
    if (frame.size() - kLengthBytes <= kMaxHandOverBytes &&
        SendOnce(frame, std::min(patienceMs, 3000)) == ESend::Taken) {
        m_anotherInstance = true;
        return EStart::HandedOver;
    }
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500)) {
        m_anotherInstance = true;
        return EStart::NotHandedOver;
    }
    return ListenClaimed() ? EStart::Primary : EStart::Alone;
}

bool CSingleInstance::ListenClaimed()
{
    // This copy holds the lock (or none can be had and nobody answers): a socket file of that
    // name was left by a copy that crashed.
    QLocalServer::removeServer(m_serverName);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        qWarning("Single instance cannot listen on %s: %s", qUtf8Printable(m_serverName),
                 qUtf8Printable(server->errorString()));
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    // Once the event loop ends nothing would open a handed-over file: later starts wait for the
    // lock instead and then run themselves.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CSingleInstance::StopReceiving);
    return true;
}

bool CSingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

void CSingleInstance::StopReceiving()
{
    if (m_server)
        m_server->close();
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { OnReadyRead(socket); });
        // A peer that never finishes its frame does not hold a socket for ever.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] { socket->abort(); });
        OnReadyRead(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket)
{
    const QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    if (buffer.size() < kLengthBytes) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > static_cast<quint32>(kMaxHandOverBytes)) {
        socket->abort();
        return;
    }
    if (static_cast<quint32>(buffer.size() - kLengthBytes) < length) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    // Answer now and deliver later: nothing the receiver does can reach this socket any more.
    disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
    socket->setProperty(kBufferProperty, QVariant());
    socket->write(QByteArray(1, kTaken));
    socket->flush();
    socket->disconnectFromServer();
    m_queue.push_back(ArgumentsOfPayload(buffer.mid(kLengthBytes, length)));
    ScheduleDelivery();
}

void CSingleInstance::Hold()
{
    ++m_holds;
}

void CSingleInstance::Release()
{
    if (m_holds == 0)
        return;
    --m_holds;
    ScheduleDelivery();
}

void CSingleInstance::ScheduleDelivery()
{
    if (m_holds > 0 || m_deliveryScheduled || m_queue.empty())
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(this, &CSingleInstance::DeliverNext, Qt::QueuedConnection);
}

void CSingleInstance::DeliverNext()
{
    m_deliveryScheduled = false;
    if (m_holds > 0 || m_queue.empty())
        return;
    const QStringList arguments = m_queue.front();
    m_queue.pop_front();
    // A delivery holds the rest: a prompt it opens runs an event loop, and the next hand-over
    // must not start inside it.
    QPointer<CSingleInstance> alive(this);
    ++m_holds;
    Q_EMIT ArgumentsReceived(arguments);
    if (!alive)
        return;
    --m_holds;
    ScheduleDelivery();
}
