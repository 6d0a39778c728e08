#pragma once
// Internal to the engine: the threads that draw page pieces for the viewer. The UI thread hands
// over jobs (a recorded page content, its matrix, the piece); each worker draws with its own
// MuPDF context and never touches the document. Finished pieces wait until the UI thread takes
// them. A new set of jobs replaces the ones not started yet, so the workers follow the view.
//
// The viewers of one document (the page view and its thumbnail strip) share one set (DocumentImpl::
// ViewerWorkers): each hands its jobs through a lane of its own, with its own finished pieces and
// notice, and the waiting jobs of a lower-ranked lane are taken first, so the page view's pieces
// wait at most for the thumbnails being drawn, not for those queued. Lane 0 (rank 0) is open from
// the start.
#include <mupdf/fitz.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/ViewerTile.h"

namespace orvend::engine {

class WorkGroup;

struct TileJob {
    TileKey key;
    uint64_t generation = 0;
    fz_display_list* list = nullptr;  // a reference of its own, dropped when the job is done
    fz_display_list* annots = nullptr;  // the page's annotations, drawn over it (the same)
    uint64_t annotRevision = 0;
    fz_matrix pageToPixels = fz_identity;  // MuPDF page space to the page's pixel grid
    int left = 0, top = 0, width = 0, height = 0;  // the piece within the page's pixel grid
    int lane = 0;  // the lane it was handed through (set by Submit)
};

class ViewerRenderWorkers {
public:
    // How long after the set's last piece its idle workers end: a view that is read, not moved,
    // holds one thread, not the set (each keeps a MuPDF context, a stack and an allocator arena,
    // and the arenas' free memory is given back only once one worker is left). The next jobs
    // start the set again. Paging keeps the set busy (a key every few hundred milliseconds); once
    // the view stands still its read-ahead is handed over within about 500 ms (the host's
    // deferred-render timer), and the page after it is then drawn already, so the next key does
    // not wait for the threads to start.
    static constexpr int kIdleEndMs = 600;

    // Starts threadCount threads (the first starts the others). All but one end idleEndMs after
    // the set's last piece, however often Submit hands over nothing new, and are started again by
    // the next jobs.
    explicit ViewerRenderWorkers(int threadCount, int idleEndMs = kIdleEndMs);
    // The viewer's number of workers: one core is left to the UI thread, at most four.
    static int DefaultThreadCount();
    // Stops the pieces being drawn (through their cookies); jobs not started are dropped. Waits a
    // short while for the threads, then lets go of those still inside one MuPDF call that cannot
    // be stopped (decoding one image): they end by themselves and free what they hold.
    ~ViewerRenderWorkers();
    ViewerRenderWorkers(const ViewerRenderWorkers&) = delete;
    ViewerRenderWorkers& operator=(const ViewerRenderWorkers&) = delete;

    // A lane of its own for another viewer; its jobs are drawn after those of every lane of a
    // lower rank. Closed with CloseLane.
    int OpenLane(int rank);
    // Drops the lane's jobs not started and its pieces not taken, and stops those being drawn
    // (through their cookies) without waiting for them; the other lanes go on.
    void CloseLane(int lane);
    // How many lanes are open.
    int Lanes() const;

    // The calls below are a lane's: a lane that is not open has nothing (and takes no job).
    // Replaces the lane's jobs not started yet with these, in the order given (first drawn first).
    // A job for a piece being drawn already or waiting to be taken is dropped.
    void Submit(std::vector<TileJob> jobs, int lane = 0);
    // Whether the piece is waiting or being drawn (of the generation).
    bool IsPending(const TileKey& key, uint64_t generation, int lane = 0) const;
    // The pieces finished since the last call.
    std::vector<std::shared_ptr<Tile>> TakeFinished(int lane = 0);
    // Jobs waiting or running.
    int Outstanding(int lane = 0) const;
    // Pieces finished and not taken yet.
    int FinishedWaiting(int lane = 0) const;
    // Threads running (waiting for jobs or drawing), not counting those let go by the destructor.
    int Threads() const;
    // Waits at most that long until no job of the lane waits or runs; whether none does.
    bool WaitUntilIdle(uint32_t milliseconds, int lane = 0);
    // Called on the worker's thread, with the lock held, each time a piece of the lane is finished;
    // replaced or cleared (empty) under the lock, and cleared before the destructor lets threads go.
    void SetOnFinished(std::function<void()> onFinished, int lane = 0);
    // While held, no job is taken (jobs wait, and count as outstanding); for tests that need a
    // piece still pending whatever the machine's speed.
    void SetHeld(bool held);
    // For tests: the work of each piece being drawn joins this group as its drawing starts and
    // leaves it as the drawing ends (EndedByAbort counts those the destructor stopped).
    std::shared_ptr<WorkGroup> Drawing() const { return m_shared->drawing; }

    // Draws one piece on the calling thread (used by the workers; open for tests); the cookie
    // (may be null) can stop it.
    static std::shared_ptr<Tile> Draw(const TileJob& job, fz_cookie* cookie = nullptr);

    // How long the destructor waits for the threads before it lets them go (counted by
    // DrawingThreadsLetGo, engine/DetachedDrawing).
    static constexpr int kJoinWaitMs = 50;
    // How long after its first piece a set draws with one worker only.
    static constexpr int kWarmUpMs = 12;

private:
    // Everything the threads use: it lives until the last of them ends, so that a thread let go
    // by the destructor finds it whole.
    struct Lane {
        int rank = 0;
        std::deque<TileJob> queue;
        std::set<std::pair<TileKey, uint64_t>> running;
        std::vector<std::shared_ptr<Tile>> finished;
        std::function<void()> onFinished;
        std::shared_ptr<WorkGroup> drawing;  // its pieces being drawn, for CloseLane to stop
    };
    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;  // a job ended
        std::condition_variable ended;  // a thread ended
        std::map<int, Lane> lanes;
        int nextLane = 1;
        int running = 0;  // jobs being drawn, of every lane
        bool stopping = false;
        bool held = false;  // SetHeld: jobs wait in the queue
        bool warmUpStarted = false;  // the set's first piece has been taken
        std::chrono::steady_clock::time_point warmUpFrom;  // when
        int threads = 0;  // threads not ended yet (or not started yet)
        int wanted = 1;  // the set's size
        std::chrono::milliseconds idleEnd{kIdleEndMs};
        // When the set last was given, took or finished a piece: idle threads end idleEnd after it.
        std::chrono::steady_clock::time_point lastWork = std::chrono::steady_clock::now();
        bool letGo = false;  // the destructor stopped waiting for them
        std::shared_ptr<WorkGroup> drawing;  // the pieces being drawn, for the destructor to stop
    };

    enum class Wait { Job, Stop, Idle };

    static void Run(const std::shared_ptr<Shared>& shared);
    // Waits until a job may be taken (Job), the workers stop (Stop), or this thread waited idle
    // long enough to end (Idle: it no longer counts in threads).
    static Wait WaitForJob(std::unique_lock<std::mutex>& lock, Shared& shared);
    // Starts count threads, counted in shared.threads already: one from the caller, which starts
    // the others (a thread start takes the UI thread 0.3-1.7 ms while the process is busy).
    static void StartThreads(const std::shared_ptr<Shared>& shared, int count);
    // Started by the first worker: the rest of the set.
    static void StartOthers(const std::shared_ptr<Shared>& shared, int count);
    // Starts again the threads that ended idle, when jobs wait.
    void StartIdleEnded();
    // A thread's end (or a thread that could not be started).
    static void EndThread(const std::shared_ptr<Shared>& shared);
    static void DropJob(TileJob& job);
    static void DropJobs(std::deque<TileJob>& jobs);
    // The lane whose first waiting job is drawn next: the lowest rank, then the first opened.
    static Lane* NextLane(Shared& shared);
    static bool AnyWaiting(const Shared& shared);
    const Lane* Find(int lane) const;

    std::shared_ptr<Shared> m_shared;
};

}  // namespace orvend::engine
