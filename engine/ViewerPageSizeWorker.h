#pragma once
// Internal to the engine: the far page sizes of a document read on a thread of its own.
//
// Once the viewer shows its first view, the sizes of the pages not read yet are still wanted
// (the scroll range, jumps, fit zooms); reading them takes milliseconds per thousand pages, and
// the UI thread should not pay that. A MuPDF document is not safe to use from two threads, so
// the worker opens the document's file again as a document handle of its own, with the thread's
// own cloned context, over the very file the document reads (a duplicate of its descriptor, so a
// file saved over the same name meanwhile does not matter), and walks the page tree there; the UI
// thread takes what it read from time to time. Only a document whose page tree is the one in its
// file can be read so: a new or an edited document, an encrypted or repaired one, or one that let
// go of its file is read on the UI thread as before (Start answers null).
#include <mupdf/pdf.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileIdentity.h"
#include "engine/ViewerLayout.h"

namespace orvend::engine {

class ViewerPageSizeWorker {
public:
    // Starts reading the sizes of the document's count pages; null when it cannot be read so.
    // Called on the thread that uses the document.
    static std::unique_ptr<ViewerPageSizeWorker> Start(pdf_document* document, int count);
    // Stops the reading and waits for the thread.
    ~ViewerPageSizeWorker();
    ViewerPageSizeWorker(const ViewerPageSizeWorker&) = delete;
    ViewerPageSizeWorker& operator=(const ViewerPageSizeWorker&) = delete;

    // How many pages are read (pages 0 … Available() − 1).
    size_t Available() const;
    // The sizes of the pages read from page first on, in page order.
    std::vector<PageGeometry> ReadFrom(size_t first) const;
    // Whether it reads what the document shows now, for count pages: the same document, the file
    // it read when it started and still unchanged in memory. A second viewer of the document may
    // take its sizes then (DocumentImpl::ViewerFarSizes) instead of opening the file once more.
    bool Reads(pdf_document* document, int count) const;
    // The file could not be read as the document reads it (opened, its page count agreeing), or
    // its tree ended before the count; what Read gives is still right.
    bool Failed() const { return m_failed.load(); }

private:
    ViewerPageSizeWorker() = default;
    void Run(int fd, int count);

    pdf_document* m_source = nullptr;  // the document read for (identity only)
    int m_count = 0;
    FileIdentity m_file;  // the file it read when the thread started
    mutable std::mutex m_mutex;
    std::vector<PageGeometry> m_read;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

}  // namespace orvend::engine
