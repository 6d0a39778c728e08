#pragma once
// Internal to the engine: the viewer's page recording on a thread of its own.
//
// Recording a page (its content and annotations into display lists) takes as long as the page
// asks: up to the page time bound for a pathological one, and the UI thread must not wait for
// that. A MuPDF document is not safe to use from two threads, so, as ViewerPageSizeWorker does,
// the thread opens the document's file again as a document handle of its own, with its own cloned
// context, over the very file the document reads (a duplicate of its descriptor), and records the
// pages there. What it records is what the document shows only while the document's pages are
// the ones in its file: a new, edited, encrypted or repaired document is not recorded so (Start
// answers null), and the viewer stops asking once the document changes in memory or reads
// another file (StillShows); the UI thread records from then on. The display lists outlive the
// handle: MuPDF detaches what they hold (Type 3 glyphs) from a document when it goes.
//
// The handle is let go after kIdleCloseMs with no page to record, and the memory it held given back
// to the system: its cross-reference table, the page tree's nodes it walked to find the pages (in a
// flat tree, the dictionaries of every page before the last one asked), and the fonts no recorded
// page holds. The next page asked opens the file again on this thread (a few milliseconds for a
// book of thousands of pages), while the view shows the pages drawn ahead.
//
// The viewers of one document (the page view and its thumbnail strip) share one recorder
// (DocumentImpl::ViewerRecorder), so the file is parsed once more, not once per viewer: each asks
// through a lane of its own, lanes of a lower rank are served first, and a page asked by several
// lanes is recorded once and handed to each (the display lists are shared, their references counted).
#include <mupdf/pdf.h>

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

#include "engine/FileIdentity.h"
#include "engine/PageRecording.h"
#include "engine/ParsedObjectCache.h"

namespace orvend::engine {

class DocumentImpl;
class WorkGroup;

class ViewerPageRecorder {
public:
    struct Recorded {
        int page = -1;
        PageRecording recording;  // its lists are the taker's to drop
    };

    // A pause in the asking longer than a reader's Page Down rhythm; short enough that the memory
    // goes back within a couple of seconds of the last key.
    static constexpr uint32_t kIdleCloseMs = 700;

    // Starts the thread for the document when its pages can be recorded so; null otherwise.
    // Called on the thread that uses the document. idleCloseMs: see kIdleCloseMs.
    static std::unique_ptr<ViewerPageRecorder> Start(DocumentImpl* document, uint32_t idleCloseMs = kIdleCloseMs);
    // Stops the page being recorded (through its cookie), waits for the thread and drops what
    // was not taken: never waits for a runaway page to end.
    ~ViewerPageRecorder();
    ViewerPageRecorder(const ViewerPageRecorder&) = delete;
    ViewerPageRecorder& operator=(const ViewerPageRecorder&) = delete;

    // Whether the document still shows what this thread reads: the same document, reading the
    // same file, nothing changed in memory, and the file read as the document reads it.
    bool StillShows(DocumentImpl* document) const;

    // A lane for one viewer; pages asked through lanes of a lower rank are recorded first.
    int OpenLane(int rank);
    // Drops what the lane waits for and what was recorded for it and not taken; a page being
    // recorded for it alone is stopped.
    void CloseLane(int lane);

    // The calls below are a lane's; a lane not open gets nothing.
    // Replaces the lane's pages waiting to be recorded with these, first first. A page being
    // recorded or recorded for the lane and not taken yet is not recorded again.
    void Ask(const std::vector<int>& pages, int lane);
    // Waits at most that long until a page recorded for the lane is there to take; whether one is.
    bool WaitForRecorded(uint32_t milliseconds, int lane);
    // The pages recorded for the lane since the last call.
    std::vector<Recorded> TakeRecorded(int lane);
    // How many recorded pages wait to be taken by the lane.
    size_t RecordedWaiting(int lane) const;
    // Called on the recording thread, with the lock held, each time a page is recorded for the
    // lane; replaced or cleared (empty) under the lock, and cleared first by the destructor.
    void SetOnRecorded(std::function<void()> onRecorded, int lane);

    // How many objects the thread's handle held parsed when it last handed pages over (set before
    // the lanes hear of them).
    size_t ObjectsHeld() const { return m_objectsHeld; }
    // Whether the thread holds its document handle open now, and how many times it opened one.
    bool HoldsHandle() const { return m_holdsHandle; }
    int HandlesOpened() const { return m_handlesOpened; }

private:
    struct Lane {
        int rank = 0;
        std::deque<int> queue;
        std::vector<Recorded> recorded;
        std::function<void()> onRecorded;
    };

    enum class Next { Page, Idle, Stop };

    ViewerPageRecorder() = default;
    void Run(int fd, int count);
    // Opens the document over a duplicate of fd, as the one shown (the same page count, no
    // password); null when it is not.
    pdf_document* OpenHandle(fz_context* ctx, int fd, int count);
    // The next page to record; Idle after m_idleClose without one while the handle is open.
    Next NextPage(int* page, bool handleOpen);
    // Hands the page recorded to every lane it was recorded for (the first gets the recording,
    // the others references of their own); with the lock held.
    void Deliver(fz_context* ctx, int page, PageRecording recording);
    bool QueuedOrRecorded(int lane, int page) const;
    PageRecording RecordOne(pdf_document* doc, int page);

    pdf_document* m_source = nullptr;  // the document recorded for (identity only)
    FileIdentity m_file;  // the file it read when the thread started
    std::shared_ptr<WorkGroup> m_documentWork;  // the document's page work (AbortPageWork)
    std::shared_ptr<WorkGroup> m_recording;  // the page being recorded, for the destructor to stop

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<int, Lane> m_lanes;
    int m_nextLane = 0;
    int m_running = -1;
    std::set<int> m_runningFor;  // the lanes the page being recorded is for
    bool m_stopping = false;
    bool m_finished = false;  // the thread has ended its work
    std::atomic<bool> m_failed{false};
    std::atomic<size_t> m_objectsHeld{0};
    std::atomic<bool> m_holdsHandle{false};
    std::atomic<int> m_handlesOpened{0};
    std::chrono::milliseconds m_idleClose{kIdleCloseMs};
    ParsedObjectCache::Pace m_parsedPace;  // the recording thread's own
    std::thread m_thread;
};

}  // namespace orvend::engine
