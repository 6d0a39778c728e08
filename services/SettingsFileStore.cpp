#include "services/SettingsFileStore.h"

#include "services/FileLock.h"
#include "services/SettingsIniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QString kNoticeSection = QStringLiteral("CmnSettings\\Store");
const QString kBackupValue = QStringLiteral("UnreadableFileBackup");

std::atomic<quint64> g_parseCount{0};

// What identifies one version of the file: writers replace it by renaming, which gives a new
// inode; an edit in place changes its size or times.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp Of(const struct stat& info)
    {
        return FileStamp{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
            modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
            changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp StampOfPath(const QByteArray& name)
{
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 ? FileStamp::Of(info) : FileStamp{};
}

struct Loaded {
    CSettingsFileStore::Contents contents;
    bool unreadable = false;
};

// Reads and parses the file, stamping exactly the version that was read.
Loaded LoadFile(const QByteArray& name, FileStamp& stamp)
{
    stamp = FileStamp{};
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer before its type
    // could be checked, and the program would never start.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        if (!missing)
            stamp = StampOfPath(name);  // there, but not for us to read
        return {std::make_shared<const CSettingsIniFile>(), !missing};
    }
    struct stat info {};
    QByteArray bytes;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size <= CSettingsFileStore::kMaxFileBytes;
    if (ok) {
        stamp = FileStamp::Of(info);
        char buffer[65536];
        for (;;) {
            // A file that grew past the bound while read counts as too large too.
            if (bytes.size() > CSettingsFileStore::kMaxFileBytes) {
                ok = false;
                break;
            }
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            bytes.append(buffer, got);
        }
    } else {
        stamp = StampOfPath(name);
    }
    ::close(fd);
    if (!ok)
        return {std::make_shared<const CSettingsIniFile>(), true};
    ++g_parseCount;
    auto parsed = std::make_shared<const CSettingsIniFile>(CSettingsIniFile::Parse(bytes));
    if (parsed->IsUnreadable())
        return {std::make_shared<const CSettingsIniFile>(), true};
    return {std::move(parsed), false};
}

// One settings file of the process: its parsed contents and the locks of its writers.
class FileState {
public:
    explicit FileState(const QString& path) : m_path(path), m_name(QFile::encodeName(path)) {}

    Loaded Current()
    {
        const FileStamp now = StampOfPath(m_name);
        std::lock_guard<std::mutex> guard(m_cacheMutex);
        if (!m_cached.contents || !(now == m_stamp)) {
            m_cached = LoadFile(m_name, m_stamp);
            m_asideTried = false;
        }
        return m_cached;
    }

    // The current contents for a reader. An unreadable file is kept aside at once, so that the
    // backup and its notice exist whoever reads first; a version that could not be moved is not
    // tried again at every read.
    CSettingsFileStore::Contents Read()
    {
        Loaded loaded = Current();
        if (loaded.unreadable && !m_asideTried.exchange(true)) {
            Modify([](CSettingsIniFile&) { return false; });
            loaded = Current();
        }
        return loaded.contents;
    }

    bool Modify(const std::function<bool(CSettingsIniFile&)>& change)
    {
        std::lock_guard<std::mutex> writers(m_writeMutex);
        if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
            return Fail(QStringLiteral("cannot make its folder"));
        CFileLock lock(m_path + QStringLiteral(".lock"));
        if (!lock.Lock(CSettingsFileStore::kLockWaitMs)) {
            if (!lock.Unusable())
                return Fail(QStringLiteral("another process holds the settings lock"));
            // Without the lock file only other processes could interleave: better than losing the write.
            qWarning("Settings lock %s unusable (%s); writing without it", qUtf8Printable(lock.Path()),
                     qUtf8Printable(lock.ErrorString()));
        }
        const Loaded current = Current();
        CSettingsIniFile next = *current.contents;
        bool changed = change(next);
        QString backup;
        if (current.unreadable) {
            backup = KeepAside();
            if (backup.isEmpty())
                return false;
            next.SetString(kNoticeSection, kBackupValue, backup);
            changed = true;
        }
        if (!changed)
            return true;
        if (Write(std::move(next)))
            return true;
        // The fresh file that should carry the notice was not written: this process tells it.
        if (!backup.isEmpty())
            SetPendingBackup(backup);
        return false;
    }

    void SetPendingBackup(const QString& backup)
    {
        std::lock_guard<std::mutex> guard(m_cacheMutex);
        m_pendingBackup = backup;
    }
    QString TakePendingBackup()
    {
        std::lock_guard<std::mutex> guard(m_cacheMutex);
        return std::exchange(m_pendingBackup, QString());
    }

private:
    bool Fail(const QString& reason) const
    {
        qWarning("Settings not saved to %s: %s", qUtf8Printable(m_path), qUtf8Printable(reason));
        return false;
    }

    // Renames the unreadable file to a backup beside it; the backup's path, or "" on failure.
    QString KeepAside() const
    {
        const QString stem = m_path + QStringLiteral(".unreadable-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString backup = stem;
        for (int n = 2; QFileInfo::exists(backup) || QFileInfo(backup).isSymLink(); ++n)
            backup = stem + u'-' + QString::number(n);
        if (::rename(m_name.constData(), QFile::encodeName(backup).constData()) != 0) {
            Fail(QStringLiteral("the unreadable file cannot be kept aside: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return QString();
        }
        qWarning("Settings file %s could not be read; kept as %s", qUtf8Printable(m_path), qUtf8Printable(backup));
        return backup;
    }

    bool Write(CSettingsIniFile&& next)
    {
        QSaveFile out(m_path);
        const QByteArray bytes = next.Serialise();
        if (!out.open(QIODevice::WriteOnly))
            return Fail(out.errorString());
        // The settings may hold keys the user was issued (when no keyring takes them): only the
        // user may read the file, an older one included.
        if (::fchmod(out.handle(), S_IRUSR | S_IWUSR) != 0)
            return Fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (out.write(bytes) != bytes.size() || !out.commit())
            return Fail(out.errorString());
        // The file just written is the one in memory: no need to parse it again.
        std::lock_guard<std::mutex> guard(m_cacheMutex);
        m_stamp = StampOfPath(m_name);
        m_cached = Loaded{std::make_shared<const CSettingsIniFile>(std::move(next)), false};
        return true;
    }

    const QString m_path;
    const QByteArray m_name;
    std::mutex m_writeMutex;  // taken before the lock file and before m_cacheMutex
    std::mutex m_cacheMutex;
    FileStamp m_stamp;
    Loaded m_cached;
    std::atomic<bool> m_asideTried{false};
    QString m_pendingBackup;
};

FileState& StateFor(const QString& path)
{
    // One state per file for the life of the process (tests point the store at many folders).
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<FileState>> states;
    std::lock_guard<std::mutex> guard(mutex);
    std::shared_ptr<FileState>& state = states[path];
    if (!state)
        state = std::make_shared<FileState>(path);
    return *state;
}

}  // namespace

CSettingsFileStore::Contents CSettingsFileStore::Read(const QString& path)
{
    return StateFor(path).Read();
}

bool CSettingsFileStore::Modify(const QString& path, const std::function<bool(CSettingsIniFile&)>& change)
{
    return StateFor(path).Modify(change);
}

QString CSettingsFileStore::TakeUnreadableFileBackup(const QString& path)
{
    FileState& state = StateFor(path);
    const Contents contents = state.Read();
    if (const QString pending = state.TakePendingBackup(); !pending.isEmpty())
        return pending;
    if (!contents->Find(kNoticeSection, kBackupValue))
        return QString();
    QString backup;
    state.Modify([&](CSettingsIniFile& file) {
        if (const SettingsValue* value = file.Find(kNoticeSection, kBackupValue))
            backup = value->text;
        return file.RemoveTree(kNoticeSection);
    });
    return backup;
}

quint64 CSettingsFileStore::ParseCount()
{
    return g_parseCount.load();
}
