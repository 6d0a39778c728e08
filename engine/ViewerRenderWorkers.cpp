#include "engine/ViewerRenderWorkers.h"

#include <chrono>

#include <algorithm>

#include "engine/BoundedWork.h"
#include "engine/EngineContext.h"

namespace orvend::engine {

ViewerRenderWorkers::ViewerRenderWorkers(int threadCount) : m_drawing(std::make_shared<WorkGroup>())
{
    for (int i = 0; i < std::max(1, threadCount); ++i)
        m_threads.emplace_back([this] { Run(); });
}

int ViewerRenderWorkers::DefaultThreadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores) - 1, 1, 4);
}

ViewerRenderWorkers::~ViewerRenderWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (TileJob& job : m_queue)
            DropJob(job);
        m_queue.clear();
    }
    m_wake.notify_all();
    // Closing the view never waits for a runaway page.
    m_drawing->AbortAll();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ViewerRenderWorkers::DropJob(TileJob& job)
{
    if (job.list)
        fz_drop_display_list(ThreadContext(), job.list);
    if (job.annots)
        fz_drop_display_list(ThreadContext(), job.annots);
    job.list = job.annots = nullptr;
}

void ViewerRenderWorkers::Submit(std::vector<TileJob> jobs)
{
    std::deque<TileJob> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
        for (TileJob& job : jobs) {
            const bool busy = m_running.count({job.key, job.generation}) != 0 ||
                std::any_of(m_finished.begin(), m_finished.end(), [&](const auto& tile) {
                                  return tile->key == job.key && tile->generation == job.generation;
                              });
            if (busy)
                DropJob(job);
            else
                m_queue.push_back(job);
        }
    }
    for (TileJob& job : dropped)
        DropJob(job);
    m_wake.notify_all();
}

bool ViewerRenderWorkers::IsPending(const TileKey& key, uint64_t generation) const
{
    std::lock_guard lock(m_mutex);
    if (m_running.count({key, generation}))
        return true;
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [&](const TileJob& job) { return job.key == key && job.generation == generation; });
}

std::vector<std::shared_ptr<Tile>> ViewerRenderWorkers::TakeFinished()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<Tile>> finished;
    finished.swap(m_finished);
    return finished;
}

int ViewerRenderWorkers::Outstanding() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size() + m_running.size());
}

void ViewerRenderWorkers::Run()
{
    for (;;) {
        TileJob job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            job = m_queue.front();
            m_queue.pop_front();
            m_running.insert({job.key, job.generation});
        }
        std::shared_ptr<Tile> tile;
        {
            BoundedWork work(WorkKind::Page, {m_drawing});
            // Stopped between taking the job and registering it: the destructor's abort missed it.
            if (!IsStopping())
                tile = Draw(job, work.Cookie());
            if (tile)
                tile->overBound = work.OverBound();
        }
        DropJob(job);
        std::lock_guard lock(m_mutex);
        m_running.erase({job.key, job.generation});
        if (tile)
            m_finished.push_back(std::move(tile));
        if (m_queue.empty() && m_running.empty())
            m_idle.notify_all();
    }
}

bool ViewerRenderWorkers::WaitUntilIdle(uint32_t milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return m_queue.empty() && m_running.empty(); });
}

bool ViewerRenderWorkers::IsStopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

std::shared_ptr<Tile> ViewerRenderWorkers::Draw(const TileJob& job, fz_cookie* cookie)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !job.list || job.width <= 0 || job.height <= 0)
        return nullptr;
    auto tile = std::make_shared<Tile>();
    tile->key = job.key;
    tile->generation = job.generation;
    tile->annotRevision = job.annotRevision;
    tile->left = job.left;
    tile->top = job.top;
    tile->width = job.width;
    tile->height = job.height;
    tile->pixels.reset(new (std::nothrow) uint8_t[tile->Bytes()]);
    if (!tile->pixels)
        return nullptr;
    const fz_irect area = {job.left, job.top, job.left + job.width, job.top + job.height};
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx)
    {
        // Drawn straight into the piece's memory: B, G, R, A, as the engine's bitmaps.
        pixmap = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), area, nullptr, 1, tile->pixels.get());
        fz_clear_pixmap_with_value(ctx, pixmap, 255);  // the paper: opaque white
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_display_list(ctx, job.list, device, job.pageToPixels, fz_rect_from_irect(area), cookie);
        if (job.annots)
            fz_run_display_list(ctx, job.annots, device, job.pageToPixels, fz_rect_from_irect(area), cookie);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
    }
    // A damaged page keeps what was drawn before the failure: there is nothing better to show.
    fz_catch(ctx)
    {
    }
    return tile;
}

}  // namespace orvend::engine
