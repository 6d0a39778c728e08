#include "engine/ViewerPageRecorder.h"

#include <fcntl.h>
#include <mupdf/pdf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "engine/AllocatorTuning.h"
#include "engine/BoundedWork.h"
#include "engine/DefaultLayerConfig.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/FileIdentity.h"
#include "engine/FileWindowStream.h"
#include "engine/PageTreeCount.h"
#include "engine/ParsedObjectCache.h"
#include "engine/UnsavedChanges.h"

namespace orvend::engine {
namespace {

// The document's pages are the ones in its file: no password, no repair, nothing changed in
// memory.
bool ShowsItsFile(fz_context* ctx, pdf_document* doc)
{
    if (!ctx || !doc || doc->crypt || doc->repair_attempted)
        return false;
    return !HasUnsavedChanges(ctx, doc);
}

}  // namespace

std::unique_ptr<ViewerPageRecorder> ViewerPageRecorder::Start(DocumentImpl* document, uint32_t idleCloseMs)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = document ? document->PdfDocument() : nullptr;
    if (!ShowsItsFile(ctx, doc))
        return nullptr;
    int count = 0;
    fz_var(count);
    fz_try(ctx)
    {
        count = pdf_count_pages(ctx, doc);
    }
    fz_catch(ctx)
    {
        count = 0;
    }
    const int fd = count > 0 ? DuplicateFileWindowDescriptor(doc->file) : -1;
    FileIdentity file;
    if (!FileIdentity::Of(fd, &file)) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ViewerPageRecorder> recorder(new ViewerPageRecorder());
    recorder->m_source = doc;
    recorder->m_file = file;
    recorder->m_documentWork = document->PageWork();
    recorder->m_recording = std::make_shared<WorkGroup>();
    recorder->m_idleClose = std::chrono::milliseconds(idleCloseMs);
    try {
        recorder->m_thread = std::thread([r = recorder.get(), fd, count] { r->Run(fd, count); });
    } catch (const std::system_error&) {
        ::close(fd);
        return nullptr;
    }
    return recorder;
}

ViewerPageRecorder::~ViewerPageRecorder()
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    for (auto& [id, lane] : m_lanes) {
        lane.onRecorded = nullptr;
        lane.queue.clear();
    }
    m_wake.notify_all();
    // The abort is repeated until the thread ends: a recording that registers its work just after
    // one abort is caught by the next, so closing never waits for a runaway page.
    while (!m_finished) {
        lock.unlock();
        m_recording->AbortAll();
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_finished; });
    }
    lock.unlock();
    m_thread.join();
    for (auto& [id, lane] : m_lanes)
        for (Recorded& recorded : lane.recorded)
            DropRecording(ThreadContext(), recorded.recording);
}

int ViewerPageRecorder::OpenLane(int rank)
{
    std::lock_guard lock(m_mutex);
    const int id = m_nextLane++;
    m_lanes[id].rank = rank;
    return id;
}

void ViewerPageRecorder::CloseLane(int laneId)
{
    std::vector<Recorded> dropped;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_lanes.find(laneId);
        if (found == m_lanes.end())
            return;
        dropped.swap(found->second.recorded);
        m_lanes.erase(found);
        // The page being recorded for no one else is stopped (the recording thread drops it).
        // Under the lock, the thread cannot have gone on to a page another lane waits for.
        if (m_runningFor.erase(laneId) && m_runningFor.empty())
            m_recording->AbortAll();
    }
    for (Recorded& recorded : dropped)
        DropRecording(ThreadContext(), recorded.recording);
}

bool ViewerPageRecorder::StillShows(DocumentImpl* document) const
{
    if (m_failed || !document || document->PdfDocument() != m_source || !ShowsItsFile(ThreadContext(), m_source))
        return false;
    // The same file as when the thread opened it: a save writes a new file (or appends to this
    // one) and the document reads that from then on.
    const int fd = DuplicateFileWindowDescriptor(m_source->file);
    return m_file.SameAs(fd);
}

bool ViewerPageRecorder::QueuedOrRecorded(int laneId, int page) const
{
    const auto found = m_lanes.find(laneId);
    if (found == m_lanes.end())
        return true;
    const Lane& lane = found->second;
    return std::find(lane.queue.begin(), lane.queue.end(), page) != lane.queue.end() ||
        std::any_of(lane.recorded.begin(), lane.recorded.end(),
                    [page](const Recorded& recorded) { return recorded.page == page; });
}

void ViewerPageRecorder::Ask(const std::vector<int>& pages, int laneId)
{
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_lanes.find(laneId);
        if (found == m_lanes.end())
            return;
        found->second.queue.clear();
        for (int page : pages) {
            // A page being recorded for another lane is handed to this one too when done.
            if (page == m_running)
                m_runningFor.insert(laneId);
            else if (!QueuedOrRecorded(laneId, page))
                found->second.queue.push_back(page);
        }
    }
    m_wake.notify_all();
}

bool ViewerPageRecorder::WaitForRecorded(uint32_t milliseconds, int laneId)
{
    std::unique_lock lock(m_mutex);
    const auto waiting = [this, laneId] {
        const auto found = m_lanes.find(laneId);
        return found != m_lanes.end() && !found->second.recorded.empty();
    };
    return m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return waiting() || m_finished; }) &&
        waiting();
}

size_t ViewerPageRecorder::RecordedWaiting(int laneId) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_lanes.find(laneId);
    return found == m_lanes.end() ? 0 : found->second.recorded.size();
}

std::vector<ViewerPageRecorder::Recorded> ViewerPageRecorder::TakeRecorded(int laneId)
{
    std::lock_guard lock(m_mutex);
    std::vector<Recorded> recorded;
    const auto found = m_lanes.find(laneId);
    if (found != m_lanes.end())
        recorded.swap(found->second.recorded);
    return recorded;
}

ViewerPageRecorder::Next ViewerPageRecorder::NextPage(int* page, bool handleOpen)
{
    std::unique_lock lock(m_mutex);
    m_running = -1;
    m_runningFor.clear();
    const auto next = [this] {
        Lane* next = nullptr;
        for (auto& [id, lane] : m_lanes)
            if (!lane.queue.empty() && (!next || lane.rank < next->rank))
                next = &lane;
        return next;
    };
    const auto due = [&] { return m_stopping || next(); };
    if (!handleOpen)
        m_wake.wait(lock, due);
    else if (!m_wake.wait_for(lock, m_idleClose, due))
        return Next::Idle;
    if (m_stopping)
        return Next::Stop;
    *page = next()->queue.front();
    // Recorded once for every lane waiting for it.
    for (auto& [id, lane] : m_lanes) {
        const auto at = std::find(lane.queue.begin(), lane.queue.end(), *page);
        if (at != lane.queue.end()) {
            lane.queue.erase(at);
            m_runningFor.insert(id);
        }
    }
    m_running = *page;
    return Next::Page;
}

void ViewerPageRecorder::Deliver(fz_context* ctx, int page, PageRecording recording)
{
    bool first = true;
    for (int laneId : m_runningFor) {
        const auto found = m_lanes.find(laneId);
        if (found == m_lanes.end())
            continue;
        PageRecording share = recording;
        if (!std::exchange(first, false)) {
            share.list = recording.list ? fz_keep_display_list(ctx, recording.list) : nullptr;
            share.annots = recording.annots ? fz_keep_display_list(ctx, recording.annots) : nullptr;
        }
        found->second.recorded.push_back(Recorded{page, share});
        if (found->second.onRecorded)
            found->second.onRecorded();
    }
    if (first)
        DropRecording(ctx, recording);  // every lane it was for has closed
}

pdf_document* ViewerPageRecorder::OpenHandle(fz_context* ctx, int fd, int count)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    pdf_document* doc = nullptr;
    fz_stream* file = nullptr;
    fz_var(doc);
    fz_var(file);
    fz_try(ctx)
    {
        file = OpenFileWindowStream(ctx, own);
        doc = pdf_open_document_with_stream(ctx, file);
        // Not the document shown after all (a file appended to since, for one). Its count
        // is bounded as the shown document's was at opening.
        if (pdf_needs_password(ctx, doc) || BoundDeclaredPageCount(ctx, doc) != count)
            fz_throw(ctx, FZ_ERROR_GENERIC, "not the document shown");
        UseDefaultLayerConfig(ctx, doc);
        ParsedObjectCache::KeepParsedSoFar(ctx, doc);
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, file);
    }
    fz_catch(ctx)
    {
        pdf_drop_document(ctx, doc);
        return nullptr;
    }
    m_parsedPace = {};
    m_holdsHandle = true;
    ++m_handlesOpened;
    return doc;
}

void ViewerPageRecorder::Run(int fd, int count)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = ctx ? OpenHandle(ctx, fd, count) : nullptr;
    m_failed = doc == nullptr;
    int page = -1;
    for (Next next = Next::Page; doc && (next = NextPage(&page, doc != nullptr)) != Next::Stop;) {
        if (next == Next::Idle) {
            pdf_drop_document(ctx, doc);
            doc = nullptr;
            m_objectsHeld = 0;
            m_holdsHandle = false;
            ReturnFreeMemory();
            // Waits for the next page with the handle closed, and opens it again for that page.
            if (NextPage(&page, false) == Next::Stop)
                break;
            doc = OpenHandle(ctx, fd, count);
            if (!doc) {
                m_failed = true;  // the viewers record on their own thread from now on
                break;
            }
        }
        PageRecording recording = RecordOne(doc, page);
        // The page is recorded and dropped: what was parsed for it goes (but for the page tree's
        // nodes; at the sweeps' pace), so that the handle does not hold the resources of every
        // page ever recorded.
        ParsedObjectCache::DropUnheld(ctx, doc, &m_parsedPace);
        m_objectsHeld = ParsedObjectCache::Count(doc);
        std::lock_guard lock(m_mutex);
        if (recording.aborted || m_stopping)
            DropRecording(ctx, recording);  // asked again if still wanted
        else
            Deliver(ctx, page, recording);
        m_wake.notify_all();
    }
    if (doc)
        pdf_drop_document(ctx, doc);
    m_holdsHandle = false;
    ::close(fd);
    std::lock_guard lock(m_mutex);
    m_running = -1;
    m_finished = true;
    m_wake.notify_all();
}

PageRecording ViewerPageRecorder::RecordOne(pdf_document* doc, int pageIndex)
{
    fz_context* ctx = ThreadContext();
    fz_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, &doc->super, pageIndex);
    }
    fz_catch(ctx)
    {
        return PageRecording{};  // a page that cannot be read shows white, as on the UI thread
    }
    PageRecording recording = RecordPage(ctx, page, nullptr, {m_recording, m_documentWork});
    fz_drop_page(ctx, page);
    return recording;
}

void ViewerPageRecorder::SetOnRecorded(std::function<void()> onRecorded, int laneId)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_lanes.find(laneId);
    if (found != m_lanes.end())
        found->second.onRecorded = std::move(onRecorded);
}

}  // namespace orvend::engine
