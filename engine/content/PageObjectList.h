#pragma once
// Internal to the engine: the objects of one page (the model behind IPD_Page's object methods).
//
// The list is read from the page's content on first use and written back into it after every
// change (a new content stream; resources added to the page's own resource dictionary). It
// notices when the content was replaced by someone else (a page snapshot put back, the document
// taken up again from its saved file) and reads it again; objects that are still the same
// drawing keep their place, pointer and id, the others leave the page (their pointers stay
// valid until the page is released).
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <tuple>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/content/ContentState.h"
#include "engine/content/PageObjectImpl.h"

namespace orvend::engine {
class PageImpl;
}

namespace orvend::engine::content {

class PageObjectList {
public:
    explicit PageObjectList(PageImpl* page);
    ~PageObjectList();
    PageObjectList(const PageObjectList&) = delete;
    PageObjectList& operator=(const PageObjectList&) = delete;

    // Reads the content when it was not read yet or changed underneath; false when the page is
    // gone. Every other call does this first.
    bool Ensure();
    int Status();  // PD_ContentStatus

    int Count();
    PageObjectImpl* At(int index);
    int IndexOf(const IPD_PageObject* object);
    // The objects on the page in painting order.
    const std::vector<PageObjectImpl*>& Objects();

    int Insert(int index, IPD_PageObject* object);
    int Remove(IPD_PageObject* object);
    int MoveTo(IPD_PageObject* object, int index);
    PageObjectImpl* AddImage(const char* path, const fz_rect& rect, float opacity);
    PageObjectImpl* ReplaceImage(IPD_PageObject* object, const char* path);
    PageObjectImpl* FindAt(const PointF& point);
    int NewId();
    // True when an object on the page other than except has the id.
    bool IdTaken(int id, const PageObjectImpl* except);

    // The page box that stands in for unbounded objects.
    fz_rect PageBox();

    // Writes the objects into the page's content (deferred while a batch is open). False when
    // the page cannot take it; the content is then unchanged.
    bool Commit();
    // Several changes written once (the paragraph commit): Commit calls between Begin and End
    // only mark the page; End writes. Batches nest.
    void BeginBatch();
    bool EndBatch();
    // Ends a batch without writing what it changed (the caller puts the list back).
    void AbandonBatch();

    // The painting order, and putting one taken earlier back without writing anything (the
    // paragraph commit undoes its batch this way when the page cannot take it): the objects in
    // order are on the page, every other object of the list is not.
    std::vector<PageObjectImpl*> Order() const { return m_list; }
    void RestoreOrder(const std::vector<PageObjectImpl*>& order);

    // Writes the objects back even when nothing changed (the round trip of orvend-bench and the
    // tests). False when the page cannot be written.
    bool Rewrite();

    // The document was closed: drop every resource reference (objects stay valid but empty).
    void Orphan();

private:
    using Fingerprint = std::vector<std::tuple<int, int, const void*, int64_t>>;
    Fingerprint ContentFingerprint(fz_context* ctx, pdf_obj* pageObj) const;
    void Read(bool keepMatching);
    bool Write();
    bool Editable();
    void Adopt(PageObjectImpl* object);

    PageImpl* m_page;
    pdf_document* m_doc = nullptr;  // kept: the document the list was read from
    bool m_read = false;
    int m_status = 0;
    int m_errors = 0;
    Fingerprint m_fingerprint;
    std::vector<std::unique_ptr<PageObjectImpl>> m_owned;  // on the page and removed
    std::vector<PageObjectImpl*> m_list;  // on the page, painting order
    int m_nextId = 1;
    int m_batch = 0;
    bool m_batchDirty = false;
    int m_ownStream = 0;  // object number of the content stream this list made (0 none)
    pdf_document* m_ownStreamDoc = nullptr;  // not kept: only compared
};

}  // namespace orvend::engine::content
