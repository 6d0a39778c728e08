#include "engine/ViewerPageRecorder.h"

#include <mupdf/pdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "engine/DefaultLayerConfig.h"
#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/FileWindowStream.h"
#include "engine/PageTreeCount.h"

namespace orvend::engine {
namespace {

// The document's pages are the ones in its file: no password, no repair, nothing changed in
// memory.
bool ShowsItsFile(fz_context* ctx, pdf_document* doc)
{
    if (!ctx || !doc || doc->crypt || doc->repair_attempted)
        return false;
    int changed = 1;
    fz_var(changed);
    fz_try(ctx)
    {
        changed = pdf_has_unsaved_changes(ctx, doc);
    }
    fz_catch(ctx)
    {
        changed = 1;
    }
    return changed == 0;
}

}  // namespace

std::unique_ptr<ViewerPageRecorder> ViewerPageRecorder::Start(DocumentImpl* document)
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
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ViewerPageRecorder> recorder(new ViewerPageRecorder());
    recorder->m_source = doc;
    recorder->m_fileDevice = info.st_dev;
    recorder->m_fileInode = info.st_ino;
    recorder->m_fileSize = info.st_size;
    recorder->m_documentWork = document->PageWork();
    recorder->m_recording = std::make_shared<WorkGroup>();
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
    m_onRecorded = nullptr;
    m_queue.clear();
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
    for (Recorded& recorded : m_recorded)
        DropRecording(ThreadContext(), recorded.recording);
}

bool ViewerPageRecorder::StillShows(DocumentImpl* document) const
{
    if (m_failed || !document || document->PdfDocument() != m_source || !ShowsItsFile(ThreadContext(), m_source))
        return false;
    // The same file as when the thread opened it: a save writes a new file (or appends to this
    // one) and the document reads that from then on.
    const int fd = DuplicateFileWindowDescriptor(m_source->file);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool same = ::fstat(fd, &info) == 0 && info.st_dev == m_fileDevice && info.st_ino == m_fileInode &&
        info.st_size == m_fileSize;
    ::close(fd);
    return same;
}

bool ViewerPageRecorder::Ask(const std::vector<int>& pages)
{
    bool firstIsNew = false;
    {
        std::lock_guard lock(m_mutex);
        const auto busy = [this](const std::deque<int>& queue, int page) {
            return page == m_running || std::find(queue.begin(), queue.end(), page) != queue.end() ||
                std::any_of(m_recorded.begin(), m_recorded.end(),
                            [page](const Recorded& recorded) { return recorded.page == page; });
        };
        firstIsNew = !pages.empty() && !busy(m_queue, pages.front());
        m_queue.clear();
        for (int page : pages) {
            if (!busy(m_queue, page))
                m_queue.push_back(page);
        }
    }
    m_wake.notify_all();
    return firstIsNew;
}

bool ViewerPageRecorder::WaitForRecorded(uint32_t milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return !m_recorded.empty() || m_finished; }) &&
        !m_recorded.empty();
}

size_t ViewerPageRecorder::RecordedWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_recorded.size();
}

std::vector<ViewerPageRecorder::Recorded> ViewerPageRecorder::TakeRecorded()
{
    std::lock_guard lock(m_mutex);
    std::vector<Recorded> recorded;
    recorded.swap(m_recorded);
    return recorded;
}

bool ViewerPageRecorder::NextPage(int* page)
{
    std::unique_lock lock(m_mutex);
    m_running = -1;
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    if (m_stopping)
        return false;
    *page = m_queue.front();
    m_queue.pop_front();
    m_running = *page;
    return true;
}

void ViewerPageRecorder::Run(int fd, int count)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = nullptr;
    fz_stream* file = nullptr;
    fz_var(doc);
    fz_var(file);
    if (!ctx) {
        ::close(fd);
        m_failed = true;
    } else {
        fz_try(ctx)
        {
            file = OpenFileWindowStream(ctx, fd);
            doc = pdf_open_document_with_stream(ctx, file);
            // Not the document shown after all (a file appended to since, for one). Its count
            // is bounded as the shown document's was at opening.
            if (pdf_needs_password(ctx, doc) || BoundDeclaredPageCount(ctx, doc) != count)
                fz_throw(ctx, FZ_ERROR_GENERIC, "not the document shown");
            UseDefaultLayerConfig(ctx, doc);
        }
        fz_always(ctx)
        {
            fz_drop_stream(ctx, file);
        }
        fz_catch(ctx)
        {
            pdf_drop_document(ctx, doc);
            doc = nullptr;
            m_failed = true;
        }
    }
    int page = -1;
    while (doc && NextPage(&page)) {
        PageRecording recording = RecordOne(doc, page);
        std::lock_guard lock(m_mutex);
        if (recording.aborted || m_stopping)
            DropRecording(ctx, recording);  // asked again if still wanted
        else {
            m_recorded.push_back(Recorded{page, recording});
            if (m_onRecorded)
                m_onRecorded();
        }
        m_wake.notify_all();
    }
    if (doc)
        pdf_drop_document(ctx, doc);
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

void ViewerPageRecorder::SetOnRecorded(std::function<void()> onRecorded)
{
    std::lock_guard lock(m_mutex);
    m_onRecorded = std::move(onRecorded);
}

}  // namespace orvend::engine
