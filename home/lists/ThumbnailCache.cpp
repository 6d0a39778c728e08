/*
 * Renders first pages in a small thread pool and keeps the pictures in a bounded table. Find
 * answers from m_pictures or notes the key in m_pending and starts a worker, whose image comes
 * back to Store as a queued call. Store moves the key from one table to the other, drops the
 * oldest pictures and emits Ready; the signal carries only the path, so a listener calls Find
 * again for the picture. Nothing arrives unless the event loop of the cache's thread runs.
 */
#include "home/lists/ThumbnailCache.h"

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

// Pictures kept at most: a few screens of cards, a few megabytes.
constexpr int kMaxPictures = 400;

// Time and size are part of the key, so a changed file simply misses. The picture of its former
// state stays in the table until the bound pushes it out.
QString KeyOf(const QString& path, int width, int height)
{
    const QFileInfo info(path);
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(path)
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size())
        .arg(width)
        .arg(height);
}

}  // namespace

CThumbnailCache::CThumbnailCache(QObject* parent) : QObject(parent)
{
    // Two at a time: the UI keeps its share of the machine while a long list is rendered.
    m_pool.setMaxThreadCount(2);
}

CThumbnailCache::~CThumbnailCache()
{
    // Work not yet started is dropped; running work must be waited for, since it uses this object
    // to hand over its result.
    m_pool.clear();
    m_pool.waitForDone();
}

QImage CThumbnailCache::Render(const QString& path, int width, int height)
{
    if (width < 1 || height < 1)
        return QImage();
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(path.toUtf8().constData(), 0) != PD_LOAD_OK)
        return QImage();
    EngineRef<IPD_Page> page(document->GetPage(0));
    if (!page || page->Parse() != PD_OK)
        return QImage();
    float pageWidth = page->GetWidth(), pageHeight = page->GetHeight();
    // A quarter turn swaps the sides: a 595 × 842 page rotated by 90 is fitted as 842 × 595.
    if (page->GetRotation() % 180 != 0)
        std::swap(pageWidth, pageHeight);
    // Written as a negation so that a size that is not a number is refused as well as zero and
    // negative ones.
    if (!(pageWidth > 0) || !(pageHeight > 0))
        return QImage();
    // The smaller ratio keeps the whole page inside the box: 600 × 800 in 200 × 200 gives
    // min(0.33, 0.25) = 0.25, so 150 × 200. The lower bound of 1 below keeps a very narrow page
    // from rounding to nothing.
    const double scale = std::min(width / pageWidth, height / pageHeight);
    const int w = std::max(1, static_cast<int>(std::lround(pageWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(pageHeight * scale)));
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    if (!matrix || page->GetDisplayMatrix(matrix.get(), 0, 0, w, h, 0) != PD_OK)
        return QImage();
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, w, h));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!bitmap || !context)
        return QImage();
    bitmap->Clear(0xFFFFFF);
    const PD_RenderOptions options{PD_COLOR_NORMAL, 0};
    if (context->AppendPage(page.get(), matrix.get()) != PD_OK || context->Render(bitmap.get(), &options) != PD_OK)
        return QImage();
    const QImage view(bitmap->GetBuffer(), w, h, bitmap->GetStride(), QImage::Format_ARGB32_Premultiplied);
    // The view only borrows the buffer of bitmap; copy() gives the caller pixels of its own.
    return view.copy();
}

QImage CThumbnailCache::Find(const QString& path, int width, int height, bool* pending)
{
    const QString key = KeyOf(path, width, height);
    if (pending)
        *pending = false;
    const auto found = m_pictures.constFind(key);
    // A stored null image is a hit too, so a file without a picture is not rendered again until it
    // changes.
    if (found != m_pictures.constEnd())
        return *found;
    if (pending)
        *pending = true;
    // The same key is already being worked on: the caller is told to wait, but no second render is
    // queued.
    if (m_pending.contains(key))
        return QImage();
    m_pending.insert(key);
    m_pool.start([this, key, path, width, height] {
        const QImage picture = Render(path, width, height);
        // The cache outlives its workers (its destructor waits for them); the result is handed
        // to the UI thread, which alone touches the cache's tables.
        QMetaObject::invokeMethod(this, [this, key, path, picture] { Store(key, path, picture); }, Qt::QueuedConnection);
    });
    return QImage();
}

void CThumbnailCache::Store(const QString& key, const QString& path, const QImage& picture)
{
    m_pending.remove(key);
    m_pictures.insert(key, picture);
    m_order.append(key);
    // The order is that of arrival, not of use: the 401st picture pushes out the first one stored.
    // Find queues only keys that are neither stored nor pending, so a key stands in m_order at
    // most once.
    while (m_order.size() > kMaxPictures)
        m_pictures.remove(m_order.takeFirst());
    Q_EMIT Ready(path);
}

void CThumbnailCache::WaitForIdle()
{
    // This waits for the renders alone; their queued Store calls still need the event loop before
    // Find sees the pictures.
    m_pool.waitForDone();
}
