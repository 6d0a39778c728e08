#pragma once
// Internal to the engine: a search of every page of a document on a thread of its own, over a
// private MuPDF document opened in that thread's context.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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
    void Cancel() override { m_cancel = true; }
    void Wait() override;
    int IsRunning() override { return m_running ? 1 : 0; }

private:
    void Run();
    pdf_document* OpenCopy(fz_context* ctx) const;
    void SearchPage(fz_context* ctx, pdf_document* doc, int index);
    // Both add hits, with their contexts (and a text hit's rectangles) at the same places. False
    // when cancelled.
    bool FindInText(fz_context* ctx, pdf_document* doc, int index, std::vector<std::string>& contexts,
                    std::vector<std::vector<FloatRect>>& rects, std::vector<PD_SearchHit>& hits);
    void FindInComments(fz_context* ctx, pdf_document* doc, int index, std::vector<std::string>& contexts,
                        std::vector<PD_SearchHit>& hits);

    Source m_source;
    std::string m_patternText;  // UTF-8, for the comments
    std::vector<int> m_pattern;  // code points, for the text
    int m_flags;
    IPD_SearchSink* m_sink;
    std::atomic<bool> m_cancel{false};
    // Whether the page just searched could be loaded (the search thread's own).
    bool m_pageLoaded = true;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

}  // namespace orvend::engine
