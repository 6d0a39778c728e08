#include "engine/DocumentSearchImpl.h"

#include <sched.h>

#include <algorithm>
#include <new>
#include <system_error>

#include "engine/CountingAllocator.h"
#include "engine/DefaultLayerConfig.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/FileWindowStream.h"
#include "engine/ImageDecodePolicy.h"
#include "engine/PageTreeCount.h"
#include "engine/ParsedObjectCache.h"
#include "engine/TextLayout.h"
#include "engine/TextSearch.h"
#include "engine/UnicodeText.h"
#include "engine/UnsavedChanges.h"

namespace orvend::engine {
namespace {

// Characters of context a hit carries, as the result lists show them.
constexpr int kContextChars = 30;

// The last character of a hit's context: about kContextChars from its start, never before the
// hit's own end, and never inside a word: a word the count cuts is completed (by at most as many
// characters again), so the lists show whole words.
int ContextEnd(const TextLayout& layout, int first, int matchLast)
{
    const int size = static_cast<int>(layout.chars.size());
    int last = std::min(std::max(first + kContextChars - 1, matchLast), size - 1);
    const auto inWord = [&layout](int i) {
        const TextChar& c = layout.chars[static_cast<size_t>(i)];
        return !c.lineEnd && ClassifyForWords(c.code) == WordClass::Letter;
    };
    for (int extra = 0; extra < kContextChars && last + 1 < size && inWord(last) && inWord(last + 1); ++extra)
        ++last;
    return last;
}

// The document as it stands, written into memory: what the file holds plus the changes made
// since. Written as a save keeps it (same encryption), without a new file identity.
fz_buffer* CopyOfDocument(fz_context* ctx, pdf_document* doc)
{
    fz_buffer* bytes = nullptr;
    fz_output* out = nullptr;
    fz_var(bytes);
    fz_var(out);
    fz_try(ctx)
    {
        bytes = fz_new_buffer(ctx, doc->file_size > 0 ? static_cast<size_t>(doc->file_size) + 4096 : 65536);
        out = fz_new_output_with_buffer(ctx, bytes);
        pdf_write_options options = pdf_default_write_options;
        options.dont_regenerate_id = 1;
        pdf_write_document(ctx, doc, out, &options);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
    {
        fz_drop_output(ctx, out);
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, bytes);
        return nullptr;
    }
    return bytes;
}

// The processors this process may run on (its affinity, which taskset and cpusets narrow; the
// machine's count when it cannot be read).
int ProcessorsToRunOn()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

int DocumentSearchImpl::ReadersFor(int processors)
{
    // Each reader opens the document and loads the fonts of its pages again, in a context of its
    // own: on one processor a second reader only adds that work. From two on, two at least: the
    // search runs while the user waits for it, and a second reader pays even on two processors.
    if (processors <= 1)
        return 1;
    return std::clamp(processors - 1, 2, kMaxReaders);
}

bool DocumentSearchImpl::SourceOf(DocumentImpl* document, Source* out)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = document ? document->PdfDocument() : nullptr;
    if (!ctx || !doc)
        return false;
    out->password = document->OpenedWith();
    const bool changed = HasUnsavedChanges(ctx, doc);
    // The file itself when it is what the document shows; else a copy of the document, so the
    // search finds what the user sees (pages inserted or deleted, text edited).
    if (!changed && !document->Path().empty() && !document->FileInMemory()) {
        out->path = document->Path();
        return true;
    }
    out->copy = CopyOfDocument(ctx, doc);
    return out->copy != nullptr;
}

DocumentSearchImpl::DocumentSearchImpl(Source source, std::string pattern, int flags, IPD_SearchSink* sink)
    : m_source(std::move(source)),
      m_patternText(std::move(pattern)),
      m_pattern(DecodeUtf8(m_patternText.c_str())),
      m_flags(flags),
      m_sink(sink)
{
    m_thread = std::thread([this] { Run(); });
}

DocumentSearchImpl::~DocumentSearchImpl()
{
    Cancel();
    Wait();
    fz_drop_buffer(ThreadContext(), m_source.copy);
}

void DocumentSearchImpl::Cancel()
{
    m_cancel = true;
    if (m_onCancel)
        m_onCancel();
}

void DocumentSearchImpl::Release()
{
    delete this;
}

void DocumentSearchImpl::Wait()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

pdf_document* DocumentSearchImpl::OpenCopy(fz_context* ctx) const
{
    pdf_document* doc = nullptr;
    fz_stream* stream = nullptr;
    fz_buffer* bytes = nullptr;
    fz_var(doc);
    fz_var(stream);
    fz_var(bytes);
    fz_try(ctx)
    {
        // The copy's bytes are shared by the readers, each through a buffer of its own context.
        if (m_source.copy) {
            unsigned char* data = nullptr;
            const size_t size = fz_buffer_storage(ctx, m_source.copy, &data);
            bytes = fz_new_buffer_from_shared_data(ctx, data, size);
            stream = fz_open_buffer(ctx, bytes);
        } else {
            stream = OpenFileWindowStream(ctx, m_source.path.c_str());
        }
        doc = pdf_open_document_with_stream(ctx, stream);
        if (doc->crypt && !pdf_authenticate_password(ctx, doc, m_source.password.c_str()))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the password no longer opens the file");
        UseDefaultLayerConfig(ctx, doc);
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stream);
        fz_drop_buffer(ctx, bytes);
    }
    fz_catch(ctx)
    {
        pdf_drop_document(ctx, doc);
        return nullptr;
    }
    return doc;
}

void DocumentSearchImpl::Run()
{
    // The pages go to whichever reader is free, and the matches are reported in page order.
    const int readers = ReadersFor(ProcessorsToRunOn());
    std::vector<std::thread> others;
    for (int r = 1; r < readers; ++r) {
        try {
            others.emplace_back([this] { ReadPages(); });
        } catch (const std::system_error&) {
            break;  // fewer readers
        }
    }
    m_readerCount = 1 + static_cast<int>(others.size());
    ReadPages();
    for (std::thread& other : others)
        other.join();
    // The page count is known once a reader has opened its copy.
    if (m_pageCount.load() < 0)
        m_sink->OnSearchEnded(PD_SEARCH_OPEN_FAILED);
    else
        m_sink->OnSearchEnded(m_cancel ? PD_SEARCH_CANCELLED : PD_SEARCH_DONE);
    m_running = false;
}

void DocumentSearchImpl::ReadPages()
{
    // A context of this reader's own, outside the engine's family of contexts: nothing read here
    // is shared with another thread, so it takes none of the locks the family's threads take
    // turns in (two readers on cloned contexts were no faster than one).
    fz_context* ctx = fz_new_context(CountingAllocator(), nullptr, kReaderStoreBytes);
    if (!ctx)
        return;
    fz_set_warning_callback(ctx, nullptr, nullptr);
    fz_set_error_callback(ctx, nullptr, nullptr);
    UseImageDecodePolicy(ctx);
    pdf_document* doc = OpenCopy(ctx);
    if (doc) {
        // This copy reads the file afresh: its count is bounded as the shown document's was (the
        // same file gives every reader the same), and the first page the tree does not hold ends
        // the search there.
        int expected = -1;
        m_pageCount.compare_exchange_strong(expected, BoundDeclaredPageCount(ctx, doc));
        // Books concatenated by qpdf have one flat list of pages, which MuPDF walks up to each page.
        FlatPageTree tree;
        // What each page parsed goes once it is searched, as for the document's own pages: else
        // the reader's handle ends up holding every object of the book.
        ParsedObjectCache::KeepParsedSoFar(ctx, doc);
        ParsedObjectCache::Pace pace = ParsedObjectCache::KeepingFonts();
        for (int i = m_nextPage++; !m_cancel && i < m_pageCount.load(); i = m_nextPage++) {
            PageHits found;
            if (!SearchPage(ctx, doc, tree, i, &found) && !TreeHoldsPage(ctx, doc, i)) {
                const int pages = EndPagesAt(ctx, doc, i);
                if (pages > i)
                    SearchPage(ctx, doc, tree, i, &found);  // the mended tree holds it after all
                else
                    LowerPageCount(pages);
            }
            ParsedObjectCache::DropUnheld(ctx, doc, &pace);
            Finish(i, std::move(found));
        }
        const size_t held = ParsedObjectCache::Count(doc);
        for (size_t most = m_mostObjectsHeld.load(); held > most && !m_mostObjectsHeld.compare_exchange_weak(most, held);) {}
        pdf_drop_document(ctx, doc);
    }
    fz_drop_context(ctx);
}

void DocumentSearchImpl::LowerPageCount(int pages)
{
    int count = m_pageCount.load();
    while (pages < count && !m_pageCount.compare_exchange_weak(count, pages)) {}
}

bool DocumentSearchImpl::SearchPage(fz_context* ctx, pdf_document* doc, FlatPageTree& tree, int index,
                                    PageHits* found)
{
    bool loaded = true;
    if (!FindInText(ctx, doc, tree, index, found->contexts, found->rects, found->hits, &loaded))
        return true;  // cancelled
    if (loaded && (m_flags & PD_SEARCH_COMMENTS))
        FindInComments(ctx, doc, index, found->contexts, found->hits);
    return loaded;
}

void DocumentSearchImpl::Finish(int index, PageHits found)
{
    std::lock_guard lock(m_reportLock);
    m_finished.emplace(index, std::move(found));
    for (auto next = m_finished.begin(); next != m_finished.end() && next->first == m_nextReport;
         next = m_finished.erase(next), ++m_nextReport) {
        PageHits& page = next->second;
        if (page.hits.empty() || m_cancel || next->first >= m_pageCount.load())
            continue;
        // The strings and rectangles have all been made: the pointers into them stay put now.
        size_t text = 0;
        for (size_t k = 0; k < page.hits.size(); ++k) {
            page.hits[k].context = page.contexts[k].c_str();
            if (page.hits[k].annotHandle == 0) {
                page.hits[k].rects = page.rects[text].data();
                page.hits[k].rectCount = static_cast<int>(page.rects[text].size());
                ++text;
            }
        }
        m_sink->OnPageMatches(next->first, page.hits.data(), static_cast<int>(page.hits.size()));
    }
}

bool DocumentSearchImpl::FindInText(fz_context* ctx, pdf_document* doc, FlatPageTree& tree, int index,
                                    std::vector<std::string>& contexts, std::vector<std::vector<FloatRect>>& rects,
                                    std::vector<PD_SearchHit>& hits, bool* loaded)
{
    fz_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
    {
        page = &tree.LoadPage(ctx, doc, index)->super;
    }
    fz_catch(ctx)
    {
        *loaded = false;
        return true;  // an unreadable page holds no match
    }
    // The same extraction and matcher as a text page's, so the hits are the ones a text page of
    // the caller's document finds.
    std::shared_ptr<const TextLayout> layout = ExtractTextLayout(ctx, page, nullptr);
    fz_drop_page(ctx, page);
    if (!layout)
        return true;
    const std::vector<TextMatch> matches =
        FindMatches(*layout, m_pattern, (m_flags & PD_FIND_MATCH_CASE) != 0, (m_flags & PD_FIND_WHOLE_WORDS) != 0);
    for (const TextMatch& match : matches) {
        if (m_cancel)
            return false;
        contexts.push_back(layout->Text(match.first, ContextEnd(*layout, match.first, match.last)));
        rects.push_back(layout->LineRects(match.first, match.last));
        PD_SearchHit hit;
        hit.charIndex = match.first;
        hits.push_back(hit);
    }
    return true;
}

void DocumentSearchImpl::FindInComments(fz_context* ctx, pdf_document* doc, int index,
                                        std::vector<std::string>& contexts, std::vector<PD_SearchHit>& hits)
{
    // The page's annotations as handles and contents (the vector lives outside fz_try).
    std::vector<std::pair<int, std::string>> comments;
    fz_try(ctx)
    {
        pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, index), PDF_NAME(Annots));
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
            pdf_obj* annot = pdf_array_get(ctx, annots, i);
            pdf_obj* subtype = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
            if (!pdf_is_indirect(ctx, annot) || pdf_name_eq(ctx, subtype, PDF_NAME(Popup)) ||
                pdf_name_eq(ctx, subtype, PDF_NAME(Link)))
                continue;
            const char* contents = pdf_dict_get_text_string(ctx, annot, PDF_NAME(Contents));
            const int handle = pdf_to_num(ctx, annot);
            comments.emplace_back(handle, contents);
        }
    }
    fz_catch(ctx)
    {
        // The annotations read before the damage are searched.
    }
    for (const auto& [handle, contents] : comments) {
        if (m_cancel || contents.find(m_patternText) == std::string::npos)
            continue;
        contexts.push_back(contents);
        PD_SearchHit hit;
        hit.charIndex = -1;
        hit.annotHandle = handle;
        hits.push_back(hit);
    }
}

}  // namespace orvend::engine

IPD_DocumentSearch* PDSDK_StartDocumentSearch(IPD_Document* document, const char* pattern, int flags,
                                              IPD_SearchSink* sink)
{
    using orvend::engine::DocumentSearchImpl;
    DocumentSearchImpl::Source source;
    if (!sink || !pattern || !*pattern ||
        !DocumentSearchImpl::SourceOf(orvend::engine::DocumentImpl::From(document), &source))
        return nullptr;
    fz_buffer* copy = source.copy;
    IPD_DocumentSearch* search = new (std::nothrow) DocumentSearchImpl(std::move(source), pattern, flags, sink);
    if (!search)
        fz_drop_buffer(orvend::engine::ThreadContext(), copy);
    return search;
}
