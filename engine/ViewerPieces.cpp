#include "engine/ViewerPieces.h"

#include <algorithm>
#include <cstdlib>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_ViewerHost.h"
#include "engine/ImageDecodePolicy.h"
#include "engine/ViewerRenderWorkers.h"

namespace orvend::engine {

ViewerPieces::ViewerPieces(const ViewerPlacement& place, ViewerRecording& recording, const ViewerAnnotChanges& annots,
                           std::vector<uint32_t>& versions)
    : m_place(place), m_recording(recording), m_annots(annots), m_versions(versions)
{
}

ViewerPieces::~ViewerPieces()
{
    StopDrawing();
}

void ViewerPieces::NewGeneration()
{
    ++m_generation;
    m_tiles.Clear();
    m_drawnSizes.clear();
}

// Rendered pieces kept: those of the view and of the read-ahead around it, at the pages' sizes as
// laid out. A limit in screens of whole pieces kept several pages paged past at fit page (a page
// smaller than the window holds far fewer bytes than the window's share of pieces), and a
// thumbnail strip's share kept a hundred thumbnails scrolled past; what is dropped is what lies
// behind the reader, least recently used first.
size_t ViewerPieces::PieceLimit() const
{
    const DocArea around = m_place.ReadAheadArea();
    size_t bytes = 0;
    for (int page : m_place.layout.PagesIn(around.left, around.top, around.right, around.bottom)) {
        int pageLeft = 0, pageTop = 0;
        for (const TileKey& key : m_place.TilesOf(page, m_versions[page], around, &pageLeft, &pageTop))
            bytes += PieceBytes(key);
    }
    return bytes;
}

size_t ViewerPieces::PieceBytes(const TileKey& key)
{
    const int64_t width = std::min<int64_t>(Tile::kSize, key.pageWidth - int64_t(key.column) * Tile::kSize);
    const int64_t height = std::min<int64_t>(Tile::kSize, key.pageHeight - int64_t(key.row) * Tile::kSize);
    return Tile::BytesOf(width, height);
}

void ViewerPieces::Trim()
{
    m_tiles.Trim([this](const TileKey& key) { return m_place.InReadAhead(key); });
}

void ViewerPieces::FixLimit(size_t bytes)
{
    m_tiles.SetLimit(bytes);
    m_limitFixed = true;
}

void ViewerPieces::FollowView()
{
    if (!m_limitFixed)
        m_tiles.SetLimit(PieceLimit());
}

void ViewerPieces::DropOldSizes()
{
    // Pieces drawn for page sizes the new window no longer shows (a fit zoom follows the window)
    // would only wait to be dropped as least recently used.
    const int count = m_place.layout.PageCount();
    m_tiles.DropWhere([&](const TileKey& key) {
        if (key.page >= count)
            return true;
        const DocRect rect = m_place.layout.PageRect(key.page);
        return key.pageWidth != rect.right - rect.left || key.pageHeight != rect.bottom - rect.top;
    });
    FollowView();
    Trim();
}

bool ViewerPieces::TakeFinished()
{
    if (!m_workers)
        return false;
    bool any = false;
    for (auto& tile : m_workers->TakeFinished(m_lane)) {
        if (m_tileObserver)
            m_tileObserver(tile->key);
        if (tile->generation != m_generation || tile->key.version != m_versions[tile->key.page])
            continue;  // made for content that has changed since
        if (IsStale(tile->key, tile->annotRevision))
            continue;  // made before a change of annotations it shows
        if (tile->overBound)
            m_overBoundPages.insert(tile->key.page);
        NoteDrawnSize(tile->key);
        // A piece drawn ahead changes nothing on show: the view is not composed again for it.
        any = any || tile->overBound || m_place.ShowsInView(tile->key);
        m_tiles.Insert(std::move(tile));
    }
    return any;
}

bool ViewerPieces::IsStale(const TileKey& key, uint64_t annotRevision) const
{
    if (key.page < 0 || key.page >= static_cast<int>(m_place.Pages().size()))
        return false;
    return m_annots.IsStale(key, annotRevision, m_place.Pages()[static_cast<size_t>(key.page)]);
}

bool ViewerPieces::HasCurrentTile(const TileKey& key) const
{
    const Tile* tile = m_tiles.Peek(key);
    return tile && !IsStale(key, tile->annotRevision);
}

bool ViewerPieces::AddJobsForPage(int page, const DocArea& area, std::vector<TileJob>& jobs, uint32_t start)
{
    int pageLeft = 0, pageTop = 0;
    std::vector<TileKey> keys = m_place.TilesOf(page, m_versions[page], area, &pageLeft, &pageTop);
    // A page in view and in the read-ahead comes twice: its pieces in view are handed out once.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const TileKey& key) { return HasCurrentTile(key) || IsHandedOut(jobs, key); }),
               keys.end());
    if (keys.empty())
        return false;
    // Recording content is the UI thread's only heavy work: once the step's budget is spent,
    // pages not recorded yet wait for the next step.
    const bool spent = m_host->GetTickCount() - start >= kStepBudgetMs;
    if (!m_recording.Has(page) && spent && !jobs.empty())
        return true;
    if (m_recording.DropIfChanged(page))
        ++m_versions[page];  // pieces of the old content must not be shown again
    const PageContent* content = m_recording.ContentFor(page);
    if (!content)
        return false;  // the page cannot be read: it stays white
    if (DecodesALargeImageFirst(*content, keys.front())) {
        if (std::any_of(jobs.begin(), jobs.end(), [&](const TileJob& job) { return job.key.page == page; }))
            return false;  // its first piece is handed out already
        keys.resize(1);
    }
    fz_context* ctx = ThreadContext();
    for (TileKey key : keys) {
        key.version = m_versions[page];
        TileJob job;
        job.key = key;
        job.generation = m_generation;
        job.left = key.column * Tile::kSize;
        job.top = key.row * Tile::kSize;
        job.width = std::min(Tile::kSize, key.pageWidth - job.left);
        job.height = std::min(Tile::kSize, key.pageHeight - job.top);
        job.pageToPixels = fz_concat(content->toUnit, fz_scale(float(key.pageWidth), float(key.pageHeight)));
        job.list = fz_keep_display_list(ctx, content->list);
        job.annots = content->annots ? fz_keep_display_list(ctx, content->annots) : nullptr;
        job.annotRevision = content->annotRevision;
        jobs.push_back(job);
    }
    return false;
}

bool ViewerPieces::IsHandedOut(const std::vector<TileJob>& jobs, const TileKey& key)
{
    return std::any_of(jobs.begin(), jobs.end(), [&](const TileJob& job) {
        return job.key.page == key.page && job.key.row == key.row && job.key.column == key.column;
    });
}

// A page showing a large image is drawn one piece first when no piece of it was drawn at this
// size yet: that piece decodes the image whole into MuPDF's store (ImageDecodePolicy), where the
// other pieces find it. Handed out together, every worker would decode the same image at once.
bool ViewerPieces::DecodesALargeImageFirst(const PageContent& content, const TileKey& key) const
{
    constexpr int64_t kLargeImagePixels = int64_t(1) << 20;
    if (content.largestImage < kLargeImagePixels)
        return false;
    // MuPDF's subsampling for the page's size, at the most: the image drawn over the whole page.
    const int64_t pagePixels = std::max<int64_t>(1, int64_t(key.pageWidth) * key.pageHeight);
    int factor = 0;
    while (factor < 6 && (content.largestImage >> (2 * (factor + 1))) >= pagePixels)
        ++factor;
    if ((content.largestImage >> (2 * factor)) * 4 > static_cast<int64_t>(kWholeImageBytes))
        return false;  // decoded by the piece: nothing to share
    const auto drawn = m_drawnSizes.find(key.page);
    return drawn == m_drawnSizes.end() || drawn->second != std::make_pair(key.pageWidth, key.pageHeight);
}

void ViewerPieces::NoteDrawnSize(const TileKey& key)
{
    // Pages seen lately are enough: a page forgotten is at worst drawn one piece first again.
    constexpr size_t kPagesNoted = 1024;
    if (m_drawnSizes.size() >= kPagesNoted && !m_drawnSizes.count(key.page))
        m_drawnSizes.clear();
    m_drawnSizes[key.page] = {key.pageWidth, key.pageHeight};
}

bool ViewerPieces::Schedule(bool prefetch, uint32_t start)
{
    StartWorkers();
    const DocArea view = m_place.ViewArea();
    // Pages nearest the middle of the window first.
    std::vector<int> order = m_place.visible;
    const int64_t middle = (view.top + view.bottom) / 2;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const DocRect ra = m_place.layout.PageRect(a), rb = m_place.layout.PageRect(b);
        return std::llabs((ra.top + ra.bottom) / 2 - middle) < std::llabs((rb.top + rb.bottom) / 2 - middle);
    });
    const DocArea around = m_place.ReadAheadArea();
    FollowView();
    std::vector<TileJob> jobs;
    bool deferred = false;
    for (int page : order)
        deferred = AddJobsForPage(page, view, jobs, start) || deferred;
    if (prefetch) {
        // One window height the way the reader goes: the rest of the pages in view, then those there.
        for (int page : order)
            deferred = AddJobsForPage(page, around, jobs, start) || deferred;
        for (int page : m_place.layout.PagesIn(around.left, around.top, around.right, around.bottom)) {
            if (!std::binary_search(m_place.visible.begin(), m_place.visible.end(), page))
                deferred = AddJobsForPage(page, around, jobs, start) || deferred;
        }
    }
    m_workers->Submit(std::move(jobs), m_lane);
    return deferred;
}

void ViewerPieces::StartWorkers()
{
    if (m_workers)
        return;
    // The page view of a document opened at launch finds its threads started.
    DocumentImpl* document = DocumentImpl::From(m_host->GetDocument());
    m_workers = document ? document->ViewerWorkers() : nullptr;
    if (!m_workers)
        m_workers = std::make_shared<ViewerRenderWorkers>(ViewerRenderWorkers::DefaultThreadCount());
    m_lane = m_workers->OpenLane(m_place.LaneRank());
    if (m_drawingHeld)
        m_workers->SetHeld(true);  // the set is shared: only a hold is passed on
    WakeHostOnFinished();
}

void ViewerPieces::WakeHostOnFinished()
{
    if (!m_workers)
        return;
    IPD_ViewerHost* host = m_host;
    m_workers->SetOnFinished(host ? std::function<void()>([host] { host->OnPiecesReady(); }) : std::function<void()>(),
                             m_lane);
}

void ViewerPieces::StopDrawing()
{
    if (m_workers)
        m_workers->CloseLane(m_lane);
    m_workers.reset();
}

int ViewerPieces::Outstanding() const
{
    return m_workers ? m_workers->Outstanding(m_lane) : 0;
}

int ViewerPieces::FinishedWaiting() const
{
    return m_workers ? m_workers->FinishedWaiting(m_lane) : 0;
}

void ViewerPieces::WaitUntilIdle(uint32_t milliseconds)
{
    if (m_workers)
        m_workers->WaitUntilIdle(milliseconds, m_lane);
}

void ViewerPieces::HoldDrawing(bool held)
{
    m_drawingHeld = held;
    if (m_workers)
        m_workers->SetHeld(held);
}

}  // namespace orvend::engine
