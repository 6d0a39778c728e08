#include "engine/DetachedDrawing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "engine/BandedPathDrawing.h"
#include "engine/BoundedWork.h"
#include "engine/EngineContext.h"

namespace orvend::engine {
namespace {

std::atomic<int> g_letGo{0};

// What the drawing thread owns; the caller holds it too while it waits.
struct DrawingJob {
    fz_display_list* list = nullptr;  // a reference of the job's own
    std::unique_ptr<uint8_t[]> pixels;
    fz_irect area{};
    std::vector<std::shared_ptr<WorkGroup>> groups;
    std::shared_ptr<WorkGroup> own = std::make_shared<WorkGroup>();
    std::atomic<bool> stop{false};  // set before `own` is aborted: a work not registered yet sees it

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool letGo = false;
    DetachedOutcome outcome = DetachedOutcome::Failed;
};

size_t Bytes(const fz_irect& area)
{
    return static_cast<size_t>(area.x1 - area.x0) * (area.y1 - area.y0) * 4;
}

// Draws the job's list into its pixels; false when MuPDF failed. Drops the job's list.
bool DrawList(fz_context* ctx, DrawingJob& job, fz_cookie* cookie)
{
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    bool drawn = true;
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx)
    {
        pixmap = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), job.area, nullptr, 1, job.pixels.get());
        device = NewBoundedDrawDevice(ctx, pixmap);
        fz_run_display_list(ctx, job.list, device, fz_identity, fz_rect_from_irect(job.area), cookie);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_display_list(ctx, job.list);
        job.list = nullptr;
    }
    fz_catch(ctx)
    {
        drawn = false;
    }
    return drawn;
}

DetachedOutcome Draw(DrawingJob& job)
{
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return DetachedOutcome::Failed;
    std::vector<std::shared_ptr<WorkGroup>> groups = job.groups;
    groups.push_back(job.own);
    BoundedWork work(WorkKind::Page, groups);
    if (job.stop)
        work.Abort();
    const bool drawn = DrawList(ctx, job, work.Cookie());
    if (work.OverBound())
        return DetachedOutcome::OverBound;
    if (work.Aborted())
        return DetachedOutcome::Stopped;
    return drawn ? DetachedOutcome::Drawn : DetachedOutcome::Failed;
}

void RunJob(const std::shared_ptr<DrawingJob>& job)
{
    const DetachedOutcome outcome = Draw(*job);
    std::lock_guard lock(job->mutex);
    job->outcome = outcome;
    job->done = true;
    if (job->letGo)
        CountDrawingThreadLetGo(-1);
    job->ended.notify_all();
}

}  // namespace

int DrawingThreadsLetGo()
{
    return g_letGo.load();
}

void CountDrawingThreadLetGo(int change)
{
    g_letGo += change;
}

DetachedOutcome DrawListDetached(fz_display_list* list, uint8_t* pixels, fz_irect area, fz_cookie* callerCookie,
                                 const std::vector<std::shared_ptr<WorkGroup>>& groups)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !list || !pixels || fz_is_empty_irect(area))
        return DetachedOutcome::Failed;
    auto job = std::make_shared<DrawingJob>();
    job->pixels.reset(new (std::nothrow) uint8_t[Bytes(area)]);
    if (!job->pixels)
        return DetachedOutcome::Failed;
    std::memcpy(job->pixels.get(), pixels, Bytes(area));
    job->list = fz_keep_display_list(ctx, list);
    job->area = area;
    job->groups = groups;
    try {
        std::thread([job] { RunJob(job); }).detach();
    } catch (const std::system_error&) {
        fz_drop_display_list(ctx, job->list);
        return DetachedOutcome::Failed;
    }
    std::unique_lock lock(job->mutex);
    // The caller's cookie is set from other threads (the watchdog, an abort): looked at often.
    while (!job->ended.wait_for(lock, std::chrono::milliseconds(5), [&] { return job->done; })) {
        if (callerCookie && callerCookie->abort) {
            job->stop = true;
            job->own->AbortAll();
            if (!job->ended.wait_for(lock, std::chrono::milliseconds(kLetGoMs), [&] { return job->done; })) {
                job->letGo = true;
                CountDrawingThreadLetGo(1);
                return DetachedOutcome::LetGo;
            }
            break;
        }
    }
    std::memcpy(pixels, job->pixels.get(), Bytes(area));
    return job->outcome;
}

}  // namespace orvend::engine
