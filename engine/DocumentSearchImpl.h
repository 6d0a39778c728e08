#pragma once
// Internal to the engine: a search of every page of a document on threads of its own (1 to 3
// readers, each over a private MuPDF document opened in a context of its own), reported in page
// order.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/FlatPageTree.h"
#include "engine/IPD_DocumentSearch.h"

namespace orvend::engine {

class DocumentImpl;

class DocumentSearchImpl final : public IPD_DocumentSearch {
public:
    // What the search thread opens: the file at path, or the bytes of a copy (kept reference),
    // with the password that opened the document.
    struct Source {
        std::string path;
        fz_buffer* copy = nullptr;
        std::string password;
    };

    // The source of document as it stands, made on the calling thread (the document's); false
    // when nothing is open or the copy cannot be made.
    static bool SourceOf(DocumentImpl* document, Source* out);

    DocumentSearchImpl(Source source, std::string pattern, int flags, IPD_SearchSink* sink);
    ~DocumentSearchImpl();
    DocumentSearchImpl(const DocumentSearchImpl&) = delete;
    DocumentSearchImpl& operator=(const DocumentSearchImpl&) = delete;

    void Release() override;
    void Cancel() override;
    void Wait() override;
    int IsRunning() override { return m_running ? 1 : 0; }

    // For tests: called on the thread that asks the search to stop (Cancel, Release), once the
    // search will see it; set before the search is released.
    void SetCancelObserver(std::function<void()> observer) { m_onCancel = std::move(observer); }
    // For tests: how many threads read the pages (0 until the search has started them).
    int ReaderCount() const { return m_readerCount.load(); }
    // For tests: the most objects a reader's document held parsed when the reader was done.
    size_t MostObjectsHeld() const { return m_mostObjectsHeld.load(); }

    // How many threads read the pages at most: each reads its own copy of the document in a
    // MuPDF context of its own.
    static constexpr int kMaxReaders = 3;
    // How many read the pages when the process may run on that many processors.
    static int ReadersFor(int processors);
    // What a reader's context keeps of what it read (fonts, objects) at most.
    static constexpr size_t kReaderStoreBytes = 32 << 20;

private:
    // The matches of one page, kept until the pages before it are reported.
    struct PageHits {
        std::vector<std::string> contexts;
        std::vector<std::vector<FloatRect>> rects;
        std::vector<PD_SearchHit> hits;
    };

    void Run();
    // One reader: takes the next page not taken yet until none is left (or the search stops).
    void ReadPages();
    // A page the tree does not hold ends the document there.
    void LowerPageCount(int pages);
    pdf_document* OpenCopy(fz_context* ctx) const;
    // The page's matches; false when the page could not be loaded. `tree` finds the reader's pages.
    bool SearchPage(fz_context* ctx, pdf_document* doc, FlatPageTree& tree, int index, PageHits* found);
    // Hands the page's matches in, and reports every page that is now next in order.
    void Finish(int index, PageHits found);
    // Both add hits, with their contexts (and a text hit's rectangles) at the same places. False
    // when cancelled.
    bool FindInText(fz_context* ctx, pdf_document* doc, FlatPageTree& tree, int index, std::vector<std::string>& contexts,
                    std::vector<std::vector<FloatRect>>& rects, std::vector<PD_SearchHit>& hits, bool* loaded);
    void FindInComments(fz_context* ctx, pdf_document* doc, int index, std::vector<std::string>& contexts,
                        std::vector<PD_SearchHit>& hits);

    Source m_source;
    std::string m_patternText;  // UTF-8, for the comments
    std::vector<int> m_pattern;  // code points, for the text
    int m_flags;
    IPD_SearchSink* m_sink;
    std::atomic<bool> m_cancel{false};
    std::function<void()> m_onCancel;  // SetCancelObserver
    std::atomic<int> m_nextPage{0};  // the next page a reader takes
    std::atomic<int> m_pageCount{-1};  // known once the first reader has opened its copy
    // Pages searched and not reported yet, and the next page to report (under m_reportLock, which
    // also keeps the reports one at a time and in page order).
    std::mutex m_reportLock;
    std::map<int, PageHits> m_finished;
    int m_nextReport = 0;
    std::atomic<bool> m_running{true};
    std::atomic<int> m_readerCount{0};
    std::atomic<size_t> m_mostObjectsHeld{0};
    std::thread m_thread;
};

}  // namespace orvend::engine
