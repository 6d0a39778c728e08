#include "services/SingleInstance.h"

#include "services/FileLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The socket address of a path; false when the path is too long for one.
bool AddressOf(const QString& path, sockaddr_un* address, socklen_t* length)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) >= sizeof(address->sun_path))
        return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(bytes.size()) + 1);
    return true;
}

// A connection to the socket at path (non-blocking), or -1 when nobody listens there (or its
// queue is full: the caller tries again).
int ConnectTo(const QString& path)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!AddressOf(path, &address, &length))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits until fd is ready for events or the time is up; false when it is up (or poll failed).
bool WaitFor(int fd, short events, int milliseconds)
{
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// One later start's connection to the running copy: reads its frame, answers, and hands the
// arguments over. It ends itself (deleteLater) once done, dropped or timed out.
class CHandOverConnection : public QObject {
public:
    CHandOverConnection(int fd, std::function<void(QStringList)> received, QObject* parent)
        : QObject(parent), m_fd(fd), m_received(std::move(received)), m_notifier(fd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        // A peer that never finishes its frame does not hold a socket for ever.
        QTimer::singleShot(kReceiveTimeoutMs, this, [this] { End(); });
    }
    ~CHandOverConnection() override { Close(); }

    void OnReadable()
    {
        if (m_fd < 0)
            return;
        char chunk[4096];
        bool ended = false;  // the peer went, or the socket failed
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                m_buffer.append(chunk, static_cast<qsizetype>(n));
                if (m_buffer.size() > kLengthBytes + CSingleInstance::kMaxHandOverBytes)
                    break;  // more than any frame: refused below
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            ended = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            break;
        }
        const quint32 length = m_buffer.size() < kLengthBytes ? 0 : qFromBigEndian<quint32>(m_buffer.constData());
        const bool whole =
            m_buffer.size() >= kLengthBytes && static_cast<quint32>(m_buffer.size() - kLengthBytes) >= length;
        if (length > static_cast<quint32>(CSingleInstance::kMaxHandOverBytes) || (!whole && ended)) {
            End();
            return;
        }
        if (!whole)
            return;
        // Answer now and deliver later: nothing the receiver does can reach this socket any more.
        const char taken = kTaken;
        (void)::send(m_fd, &taken, 1, MSG_NOSIGNAL);
        const QStringList arguments = ArgumentsOfPayload(m_buffer.mid(kLengthBytes, length));
        End();
        m_received(arguments);
    }

private:
    void Close()
    {
        m_notifier.setEnabled(false);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    void End()
    {
        Close();
        deleteLater();
    }

    int m_fd;
    std::function<void(QStringList)> m_received;
    QSocketNotifier m_notifier;
    QByteArray m_buffer;
};
}  // namespace

CSingleInstance::CSingleInstance(const QString& serverName, QObject* parent) : QObject(parent), m_serverName(serverName)
{
}

CSingleInstance::~CSingleInstance()
{
    // The socket goes before the lock: a later start that takes the lock finds no listener.
    StopReceiving();
}

QString CSingleInstance::DisplayKey()
{
    // A Wayland session names its compositor's socket; X names host, display and screen
    // ("localhost:10.0" over ssh -X), the screen being one more part of the same display.
    QString key;
    if (const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY"); !wayland.isEmpty()) {
        key = QStringLiteral("wayland-") + wayland;
    } else if (const QString x = qEnvironmentVariable("DISPLAY"); !x.isEmpty()) {
        QString host = x.section(u':', 0, -2);
        if (host == QLatin1String("unix"))
            host.clear();
        const QString number = x.section(u':', -1).section(u'.', 0, 0);
        key = QStringLiteral("x11-") + (host.isEmpty() ? number : host + u'-' + number);
    }
    for (QChar& c : key) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u'-' || c == u'.' || c == u'_';
        if (!plain)
            c = u'_';
    }
    // A socket's path is short (108 bytes): a long host name is kept as its digest.
    if (key.size() > 40)
        key = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    return key;
}

QString CSingleInstance::DefaultServerName()
{
    // One running copy per user and display: a copy of another session of the same user (a second
    // X session, ssh -X) shows its windows elsewhere and takes no files of this one.
    const QString display = DisplayKey();
    const QString suffix = display.isEmpty() ? QString() : u'-' + display;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("orvendpdf-instance") + suffix);
    return QStringLiteral("orvendpdf-instance-%1").arg(getuid()) + suffix;
}

QString CSingleInstance::SocketPath() const
{
    // A name without a folder is in the temporary folder (where earlier versions, on Qt's local
    // sockets, put it too).
    return QDir::isAbsolutePath(m_serverName) ? m_serverName : QDir(QDir::tempPath()).filePath(m_serverName);
}

QString CSingleInstance::LockPath() const
{
    return SocketPath() + QStringLiteral(".lock");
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
    const int fd = ConnectTo(SocketPath());
    if (fd < 0)
        return ESend::NoServer;
    const auto left = [&] { return static_cast<int>(std::min<qint64>(waitMs - clock.elapsed(), 200)); };
    ESend result = ESend::TimedOut;
    qsizetype sent = 0;
    // A busy running copy reads and answers once its event loop turns again: wait on this
    // connection (sending again would hand the command line over twice).
    while (sent < frame.size() && left() > 0) {
        if (!WaitFor(fd, POLLOUT, left()))
            continue;
        const ssize_t n = ::send(fd, frame.constData() + sent, static_cast<size_t>(frame.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            result = ESend::Dropped;
            break;
        }
    }
    while (sent == frame.size() && result == ESend::TimedOut && left() > 0) {
        if (!WaitFor(fd, POLLIN, left()))
            continue;
        char answer = 0;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        if (n == 1)
            result = answer == kTaken ? ESend::Taken : ESend::Dropped;
        else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            result = ESend::Dropped;
    }
    ::close(fd);
    return result;
}

CSingleInstance::EStart CSingleInstance::HandOverUnclaimed(const QByteArray& frame, int patienceMs)
{
    // Without a lock only the socket can tell whether a copy runs.
    if (frame.size() - kLengthBytes <= kMaxHandOverBytes &&
        SendOnce(frame, std::min(patienceMs, 3000)) == ESend::Taken) {
        m_anotherInstance = true;
        return EStart::HandedOver;
    }
    if (const int probe = ConnectTo(SocketPath()); probe >= 0) {
        ::close(probe);
        m_anotherInstance = true;
        return EStart::NotHandedOver;
    }
    return ListenClaimed() ? EStart::Primary : EStart::Alone;
}

bool CSingleInstance::ListenClaimed()
{
    // This copy holds the lock (or none can be had and nobody answers): a socket file of that
    // name was left by a copy that crashed.
    const QString path = SocketPath();
    const QByteArray file = QFile::encodeName(path);
    ::unlink(file.constData());
    sockaddr_un address;
    socklen_t length = 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const char* failure = nullptr;
    if (!AddressOf(path, &address, &length))
        failure = "the path is too long for a socket";
    else if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        failure = std::strerror(errno);
    // For this user only, before anyone can connect.
    else if (::chmod(file.constData(), S_IRWXU) != 0 || ::listen(fd, SOMAXCONN) != 0)
        failure = std::strerror(errno);
    if (failure) {
        qWarning("Single instance cannot listen on %s: %s", qUtf8Printable(m_serverName), failure);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &CSingleInstance::OnNewConnection);
    // Once the event loop ends nothing would open a handed-over file: later starts wait for the
    // lock instead and then run themselves.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CSingleInstance::StopReceiving);
    return true;
}

bool CSingleInstance::IsListening() const
{
    return m_listenFd >= 0;
}

void CSingleInstance::StopReceiving()
{
    if (m_listenFd < 0)
        return;
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    ::unlink(QFile::encodeName(SocketPath()).constData());
}

void CSingleInstance::OnNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;  // none waiting (or a peer that went meanwhile)
        }
        auto* connection = new CHandOverConnection(
            fd,
            [this](QStringList arguments) {
                m_queue.push_back(std::move(arguments));
                ScheduleDelivery();
            },
            this);
        connection->OnReadable();
    }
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
