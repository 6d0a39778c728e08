#include "uikit/SkinImageCache.h"

#include <QFileInfo>
#include <QImageReader>

namespace {
// Owned here rather than as a function-local static so that Release() can end it early (the
// main window does so when it is destroyed) and a later GetInstance() starts afresh.
CSkinImageCache* g_instance = nullptr;

// A skin picture is read by the format its name gives. Qt's reader left to guess loads every
// image plug-in installed (nine libraries and theirs, some 3 ms of a start-up's processor) on
// the first picture of a process, although a PNG needs none of them.
QImage ReadPicture(const QString& path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
}  // namespace

CSkinImageCache* CSkinImageCache::GetInstance()
{
    if (!g_instance)
        g_instance = new CSkinImageCache();
    return g_instance;
}

void CSkinImageCache::Release()
{
    delete g_instance;
    g_instance = nullptr;
}

void CSkinImageCache::SetBaseDir(const QString& folder)
{
    m_baseDir = folder;
}

QString CSkinImageCache::GetBaseDir() const
{
    return m_baseDir;
}

const QImage* CSkinImageCache::GetBitmap(const QString& relativePath)
{
    auto found = m_bitmaps.find(relativePath);
    if (found != m_bitmaps.end())
        return found->second.get();
    // A failed read is stored too (as a null image), so a missing file costs one attempt only.
    auto image = std::make_unique<QImage>(Read(relativePath));
    const QImage* stored = image.get();
    m_bitmaps.emplace(relativePath, std::move(image));
    return stored;
}

QImage CSkinImageCache::Read(const QString& relativePath)
{
    auto reading = m_reading.find(relativePath);
    if (reading == m_reading.end())
        return ReadPicture(SkinFilePath(relativePath));
    QImage image = reading->second.get();
    m_reading.erase(reading);
    return image;
}

bool CSkinImageCache::Holds(const QString& relativePath) const
{
    return m_bitmaps.count(relativePath) != 0;
}

void CSkinImageCache::Preload(const QString& relativePath)
{
    if (m_bitmaps.count(relativePath) || m_reading.count(relativePath))
        return;
    m_reading.emplace(relativePath,
                      std::async(std::launch::async, [path = SkinFilePath(relativePath)] { return ReadPicture(path); }));
}

QString CSkinImageCache::SkinFilePath(const QString& relativePath) const
{
    QString relative = relativePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return m_baseDir + relative;
}

QString SkinPath(const QString& relativePath)
{
    return CSkinImageCache::GetInstance()->SkinFilePath(relativePath);
}
