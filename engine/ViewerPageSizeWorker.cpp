#include "engine/ViewerPageSizeWorker.h"

#include <mupdf/pdf.h>
#include <unistd.h>

#include <system_error>

#include "engine/EngineContext.h"
#include "engine/FileIdentity.h"
#include "engine/FileWindowStream.h"
#include "engine/PageTreeCount.h"
#include "engine/UnsavedChanges.h"
#include "engine/ViewerPageSizes.h"

namespace orvend::engine {
namespace {

// Pages read between two hand-overs to the UI thread.
constexpr int kPagesPerStep = 64;
// Pages read between two clearings of the handle's object cache (a look through every entry of
// the cross-reference table, so not after every batch).
constexpr size_t kPagesBetweenClearings = 1024;

// The file the document reads, as a descriptor of its own, when its page tree is the one in that
// file: no password, no repair, nothing changed in memory; -1 otherwise.
int FileOfUnchangedDocument(pdf_document* doc)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !doc || doc->crypt || doc->repair_attempted)
        return -1;
    return HasUnsavedChanges(ctx, doc) ? -1 : DuplicateFileWindowDescriptor(doc->file);
}

}  // namespace

std::unique_ptr<ViewerPageSizeWorker> ViewerPageSizeWorker::Start(pdf_document* document, int count)
{
    if (count <= 0)
        return nullptr;
    const int fd = FileOfUnchangedDocument(document);
    FileIdentity file;
    if (!FileIdentity::Of(fd, &file)) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ViewerPageSizeWorker> worker(new ViewerPageSizeWorker());
    worker->m_source = document;
    worker->m_count = count;
    worker->m_file = file;
    try {
        worker->m_thread = std::thread([w = worker.get(), fd, count] { w->Run(fd, count); });
    } catch (const std::system_error&) {
        ::close(fd);
        return nullptr;
    }
    return worker;
}

ViewerPageSizeWorker::~ViewerPageSizeWorker()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool ViewerPageSizeWorker::Reads(pdf_document* document, int count) const
{
    if (m_failed || !document || document != m_source || count != m_count)
        return false;
    // A save writes a new file (or appends to this one) and the document reads that from then on.
    const int fd = FileOfUnchangedDocument(document);
    return m_file.SameAs(fd);
}

size_t ViewerPageSizeWorker::Available() const
{
    std::lock_guard lock(m_mutex);
    return m_read.size();
}

std::vector<PageGeometry> ViewerPageSizeWorker::ReadFrom(size_t first) const
{
    std::lock_guard lock(m_mutex);
    if (first >= m_read.size())
        return {};
    return std::vector<PageGeometry>(m_read.begin() + first, m_read.end());
}

void ViewerPageSizeWorker::Run(int fd, int count)
{
    fz_context* ctx = ThreadContext();
    if (!ctx) {
        ::close(fd);
        m_failed = true;
        return;
    }
    pdf_document* doc = nullptr;
    fz_stream* file = nullptr;
    fz_var(doc);
    fz_var(file);
    fz_try(ctx)
    {
        file = OpenFileWindowStream(ctx, fd);
        doc = pdf_open_document_with_stream(ctx, file);
        // Not the document shown after all (a file appended to since, for one). Its count is
        // bounded as the shown document's was at opening.
        if (pdf_needs_password(ctx, doc) || BoundDeclaredPageCount(ctx, doc) != count)
            fz_throw(ctx, FZ_ERROR_GENERIC, "not the document shown");
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, file);
    }
    fz_catch(ctx)
    {
        pdf_drop_document(ctx, doc);
        m_failed = true;
        return;
    }
    {
        // The same reading as on the UI thread, over this thread's own handle.
        ViewerPageSizes sizes;
        sizes.Start(doc, count);
        size_t cleared = 0;
        while (!m_stop && !sizes.Complete()) {
            const size_t before = sizes.Known();
            sizes.ReadThrough(sizes.Known() + kPagesPerStep - 1);
            {
                std::lock_guard lock(m_mutex);
                m_read.insert(m_read.end(), sizes.Sizes().begin() + before, sizes.Sizes().begin() + sizes.Known());
            }
            // Every page dictionary read stays in the handle's object cache until the handle
            // goes: tens of megabytes for a book of 20,000 pages, and freed too late for the
            // heap to give them back. The walk keeps its own references to the nodes it is in,
            // so only what nobody holds is dropped, and read again if it is asked for again.
            if (sizes.Known() - cleared >= kPagesBetweenClearings) {
                pdf_clear_xref(ctx, doc);
                cleared = sizes.Known();
            }
        }
        // The tree holds fewer pages than the count: the shown document must learn where it
        // ends by itself, so the UI thread reads on from here.
        if (sizes.EndedEarly())
            m_failed = true;
    }
    pdf_drop_document(ctx, doc);
}

}  // namespace orvend::engine
