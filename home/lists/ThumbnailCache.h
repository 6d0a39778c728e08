#pragma once
// First-page pictures of the files the start-page lists show as cards. Rendering a PDF takes from
// milliseconds to seconds, so it never runs on the UI thread: Find answers from the cache at once
// and, on a miss, queues the file for a worker; Ready is emitted on the UI thread when a picture
// (or the finding that there is none) arrives. Pictures are kept per file, size and modification
// time, so a list that fills again shows them at once and a changed file is rendered anew.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

class CThumbnailCache : public QObject {
    Q_OBJECT
public:
    explicit CThumbnailCache(QObject* parent = nullptr);
    ~CThumbnailCache() override;

    // The picture when it is ready; *pending tells whether a worker is still at it. A file that has
    // no picture (missing, damaged, protected by a password) answers a null image, not pending.
    QImage Find(const QString& path, int width, int height, bool* pending);
    // Waits for the queued work (tests and benchmarks).
    void WaitForIdle();

    // The first page fitted into width × height on white, or a null image (plain function, any thread).
    static QImage Render(const QString& path, int width, int height);

Q_SIGNALS:
    void Ready(const QString& path);

private:
    void Store(const QString& key, const QString& path, const QImage& picture);

    QThreadPool m_pool;
    QHash<QString, QImage> m_pictures;
    QSet<QString> m_pending;
    QList<QString> m_order;  // keys oldest first, for the bound
};
