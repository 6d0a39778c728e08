#include "uikit/PdfIconStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'P', 'I', 'C', '0', '1'};
// Entries are for interface pictures; anything claiming more is not one of ours.
constexpr int kMaxSide = 4096;
constexpr int kMaxPages = 64;

// What a file's content is known by without reading it; empty when it cannot be read.
QString FileIdentity(const char* path)
{
    struct stat info {};
    if (::stat(path, &info) != 0)
        return QString();
    return QStringLiteral("%1 %2 %3 %4.%5 %6.%7")
        .arg(info.st_dev)
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec)
        .arg(info.st_ctim.tv_sec)
        .arg(info.st_ctim.tv_nsec);
}

// A rebuilt program may render differently: its own file is part of every key.
const QString& ProgramIdentity()
{
    static const QString identity = FileIdentity("/proc/self/exe");
    return identity;
}

// Everything an entry depends on, written into the entry too: a name that collides can never
// hand out another picture.
QByteArray EntryKey(const QString& path, int firstPage, int count, int width, int height)
{
    const QString source = FileIdentity(path.toUtf8().constData());
    if (source.isEmpty() || ProgramIdentity().isEmpty())
        return QByteArray();
    return QStringLiteral("%1\n%2 %3 %4 %5\n%6\n%7")
        .arg(path)
        .arg(firstPage)
        .arg(count)
        .arg(width)
        .arg(height)
        .arg(source, ProgramIdentity())
        .toUtf8();
}

QString EntryPath(const QByteArray& key)
{
    return CPdfIconStore::Folder() + u'/' +
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) + QStringLiteral(".pic");
}

bool ReadInt(QFile& file, qint32& value)
{
    return file.read(reinterpret_cast<char*>(&value), sizeof value) == sizeof value;
}

bool WriteInt(QFile& file, qint32 value)
{
    return file.write(reinterpret_cast<const char*>(&value), sizeof value) == sizeof value;
}

// One page as stored: its size, then its rows.
std::optional<QImage> ReadPage(QFile& file, int width, int height)
{
    qint32 w = 0, h = 0;
    if (!ReadInt(file, w) || !ReadInt(file, h) || w != width || h != height)
        return std::nullopt;
    QImage page(w, h, QImage::Format_ARGB32_Premultiplied);
    if (page.isNull())
        return std::nullopt;
    for (int y = 0; y < h; ++y)
        if (file.read(reinterpret_cast<char*>(page.scanLine(y)), qint64(w) * 4) != qint64(w) * 4)
            return std::nullopt;
    return page;
}

bool WritePage(QFile& file, const QImage& picture)
{
    const QImage page = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!WriteInt(file, page.width()) || !WriteInt(file, page.height()))
        return false;
    for (int y = 0; y < page.height(); ++y)
        if (file.write(reinterpret_cast<const char*>(page.constScanLine(y)), qint64(page.width()) * 4) !=
            qint64(page.width()) * 4)
            return false;
    return true;
}

}  // namespace

QString CPdfIconStore::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pictures");
}

std::optional<QList<QImage>> CPdfIconStore::Find(const QString& path, int firstPage, int count, int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || count < 1 || count > kMaxPages)
        return std::nullopt;
    const QByteArray key = EntryKey(path, firstPage, count, width, height);
    if (key.isEmpty())
        return std::nullopt;
    QFile file(EntryPath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    char magic[sizeof kMagic];
    qint32 keySize = 0, pageCount = 0;
    if (file.read(magic, sizeof magic) != qint64(sizeof magic) || memcmp(magic, kMagic, sizeof magic) != 0 ||
        !ReadInt(file, keySize) || keySize != key.size() || file.read(keySize) != key || !ReadInt(file, pageCount) ||
        pageCount < 0 || pageCount > count)
        return std::nullopt;
    QList<QImage> pages;
    for (int i = 0; i < pageCount; ++i) {
        std::optional<QImage> page = ReadPage(file, width, height);
        if (!page)
            return std::nullopt;
        pages.append(std::move(*page));
    }
    // Anything after the last page means the entry is not what this code writes.
    if (!file.atEnd())
        return std::nullopt;
    return pages;
}

void CPdfIconStore::Keep(const QString& path, int firstPage, int count, int width, int height,
                         const QList<QImage>& pages)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || count < 1 || count > kMaxPages ||
        pages.size() > count)
        return;
    // A page that failed to render is tried again at the next start, not remembered as failed.
    if (std::any_of(pages.begin(), pages.end(),
                    [&](const QImage& page) { return page.size() != QSize(width, height); }))
        return;
    const QByteArray key = EntryKey(path, firstPage, count, width, height);
    if (key.isEmpty() || !QDir().mkpath(Folder()))
        return;
    const QString target = EntryPath(key);
    // Several threads may keep pictures at once: each writes a temporary file of its own.
    static std::atomic<unsigned> serial{0};
    const QString temporary = target + QStringLiteral(".%1.%2.tmp").arg(::getpid()).arg(serial++);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    bool written = file.write(kMagic, sizeof kMagic) == qint64(sizeof kMagic) && WriteInt(file, qint32(key.size())) &&
        file.write(key) == key.size() && WriteInt(file, qint32(pages.size()));
    for (const QImage& page : pages)
        written = written && WritePage(file, page);
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (!written || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        QFile::remove(temporary);
}
