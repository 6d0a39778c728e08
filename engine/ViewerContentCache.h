#pragma once
// Internal to the engine: the recorded content (MuPDF display lists) of the pages the viewer
// draws, made on the UI thread from the document the program uses, or taken over from
// ViewerPageRecorder, which records from a handle of its own on its own thread; the render
// workers draw it without the document. Holds at most Limit() pages, least recently used out;
// the viewer sets the limit from the pages around its view and drops those farther. A page's
// annotations are recorded apart from its content, so that a change of annotations records them
// again without touching the content.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "engine/PageRecording.h"

class IPD_Page;

namespace orvend::engine {

class PageImpl;

struct PageContent {
    fz_display_list* list = nullptr;  // kept reference
    // MuPDF's page space to the page as shown (view rotation applied) on a 1 × 1 square; scale
    // by the page rectangle's size for pixels.
    fz_matrix toUnit = fz_identity;
    int rotation = 0;  // the view rotation toUnit was made for
    const IPD_Page* page = nullptr;  // the host's page object it was recorded from (identity)
    const fz_display_list* parsed = nullptr;  // the page's own parsed content it shares, or null
    int64_t largestImage = 0;  // pixels of the largest image the content draws
    uint64_t version = 0;  // the page's content version it was recorded from
    fz_display_list* annots = nullptr;  // kept reference; null when there is nothing to draw
    uint64_t annotRevision = 0;  // the revision of annotation changes the annotations were recorded at
};

class ViewerContentCache {
public:
    // The limit until SetLimit; the smallest one SetLimit takes.
    static constexpr size_t kLimit = 32;
    static constexpr size_t kMinLimit = 4;

    ViewerContentCache() = default;
    ~ViewerContentCache();
    ViewerContentCache(const ViewerContentCache&) = delete;
    ViewerContentCache& operator=(const ViewerContentCache&) = delete;

    // The content of the page index, recorded from page when missing or made for another view
    // rotation. Shares the page's parsed content when it has some. Null when page is null or
    // cannot be read.
    const PageContent* Get(int pageIndex, IPD_Page* page, int viewRotation, uint64_t annotRevision);
    // The content kept for the page index when it is current for page and made for the view
    // rotation; null otherwise (nothing is recorded).
    const PageContent* Kept(int pageIndex, IPD_Page* page, int viewRotation);
    // Takes over a recording of the page index made elsewhere (ViewerPageRecorder) as the content
    // of page, replacing what was kept. Null when the recording holds nothing to draw; one over its
    // bound is remembered as Get remembers its own.
    const PageContent* Adopt(int pageIndex, IPD_Page* page, int viewRotation, uint64_t annotRevision,
                             PageRecording recording);
    // Recording page again would run into its bound again (see IsOverBound).
    bool IsOverBoundFor(int pageIndex, const IPD_Page* page) const;
    // The page's annotations are to be recorded again (at the revision) when its content is
    // kept: that happens when Kept next hands the content out, so that a burst of changes (the
    // undo of a paste of thousands) records them once rather than once per change.
    void RefreshAnnotations(int pageIndex, IPD_Page* page, uint64_t annotRevision);
    bool Has(int pageIndex) const { return m_entries.count(pageIndex) != 0; }
    // False when the page object is another one than the content was recorded from, or its
    // parsed content was replaced since (an edit).
    bool IsCurrent(int pageIndex, IPD_Page* page) const;
    // The page's recording went over its bound; Get answers null for it, without recording it
    // again, until Clear or another page object for the index.
    bool IsOverBound(int pageIndex) const { return m_overBound.count(pageIndex) != 0; }
    // The page's annotations went over their bound: the page shows without them.
    bool AnnotationsOverBound(int pageIndex) const { return m_annotsOverBound.count(pageIndex) != 0; }
    void Drop(int pageIndex);
    // Drops the content of every page for which far answers true.
    void DropWhere(const std::function<bool(int pageIndex)>& far);
    void Clear();
    size_t Count() const { return m_entries.size(); }
    // Keeps at most pages entries (at least kMinLimit), dropping the least recently used now.
    void SetLimit(size_t pages);
    size_t Limit() const { return m_limit; }

private:
    struct Entry {
        PageContent content;
        uint64_t lastUse = 0;
        bool annotsPending = false;  // RefreshAnnotations asked; recorded by the next Kept
        uint64_t pendingRevision = 0;
    };
    void RecordAnnotations(int pageIndex, Entry& entry);
    // Where the page goes: its matrix to the unit square for the view rotation.
    static bool Place(PageImpl* page, int viewRotation, PageContent* out);
    static void Release(PageContent& content);
    void DropOldest();

    std::unordered_map<int, Entry> m_entries;
    std::unordered_map<int, const IPD_Page*> m_overBound;
    std::unordered_set<int> m_annotsOverBound;
    uint64_t m_uses = 0;
    size_t m_limit = kLimit;
};

}  // namespace orvend::engine
