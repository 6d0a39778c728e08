#pragma once
// The process-wide keeper of the skin folder and of the pictures loaded from it.
// The main window sets the base folder (GetModuleDirectory() + "Skins/") while it is created;
// every window that builds a path to an icon or picture asks for it here. Picture files are
// read once per process and kept until Release().
#include <QImage>
#include <QString>
#include <future>
#include <map>
#include <memory>

class CSkinImageCache {
public:
    // The one instance, made on the first call.
    static CSkinImageCache* GetInstance();
    // Deletes the instance with every picture it holds; a second call does nothing.
    static void Release();

    // The folder that relative picture paths are joined to; empty until set.
    void SetBaseDir(const QString& folder);
    QString GetBaseDir() const;

    // The picture stored under relativePath, read from base folder + relativePath on the first
    // request. Keys are compared exactly (case-sensitive), so the same file asked for with a
    // different spelling is read again under a second key. A file that cannot be read still
    // gets an entry, holding a null image, and is never retried. The cache owns the image; the
    // pointer stays valid until Release().
    const QImage* GetBitmap(const QString& relativePath);

    // The picture at relativePath for a caller that keeps only a part of it: read (or taken over
    // from Preload) and handed out without being kept, so that the whole picture's pixels go
    // when the caller drops it. A null image when the file cannot be read.
    QImage Read(const QString& relativePath);

    // True while the cache keeps the picture of relativePath (GetBitmap has read it).
    bool Holds(const QString& relativePath) const;

    // Starts reading the picture on a thread of its own, so that a window's first paint finds it
    // read. GetBitmap of that key waits for the reading; a key already held or being read is left
    // alone. Pictures are read by the format their name's suffix gives, without Qt's image
    // plug-ins for the formats Qt reads itself (PNG).
    void Preload(const QString& relativePath);

    // base folder + relativePath, with the backslashes of the program's picture names
    // ("TitleBar\FrameBackground.png") read as folder separators.
    QString SkinFilePath(const QString& relativePath) const;

private:
    CSkinImageCache() = default;

    std::map<QString, std::unique_ptr<QImage>> m_bitmaps;
    // Pictures being read by Preload; their threads end before the cache goes.
    std::map<QString, std::future<QImage>> m_reading;
    QString m_baseDir;
};

// Shortcut for the most common use: CSkinImageCache::GetInstance()->SkinFilePath(relativePath).
QString SkinPath(const QString& relativePath);
