#pragma once
// Internal to the engine: the MuPDF-backed IPD_Page and access to its MuPDF objects.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <memory>

#include "engine/IPD_Page.h"

namespace orvend::engine {
namespace content {
class PageObjectList;
}

class AnnotListImpl;
class DocumentImpl;
class PageImpl;
class PageTextReading;

// A weak handle on a page for those that may outlive it (an analyser editing the page's text):
// page turns null when the page is released.
struct PageLink {
    PageImpl* page = nullptr;
};

class PageImpl final : public IPD_Page {
public:
    // Takes over the reference to page.
    PageImpl(DocumentImpl* document, pdf_page* page);
    ~PageImpl() override;
    PageImpl(const PageImpl&) = delete;
    PageImpl& operator=(const PageImpl&) = delete;

    // The implementation behind an interface pointer of this engine (null stays null).
    static PageImpl* From(IPD_Page* page);

    // Borrowed MuPDF objects: valid while this page lives (a reload of the document replaces
    // them, so fetch them again for each use rather than keeping them).
    pdf_page* PdfPage() const { return m_page; }
    fz_page* FzPage() const { return m_page ? &m_page->super : nullptr; }
    DocumentImpl* Document() const { return m_document; }

    // The page content (annotations not included) as a display list once Parse has run, else
    // null. Borrowed, like the page. A list dropped by a change of the content is recorded again
    // here, when it is next wanted.
    fz_display_list* ContentList() const;

    // The same transform as GetDisplayMatrix, as a MuPDF matrix.
    fz_matrix DisplayMatrix(int left, int top, int width, int height, int rotation) const;

    // Called by the document when it took up a new file: this page now shows the page of the
    // same object (or, failing that, the same index) in it; page may be null when it is gone.
    // keepContent: only the annotations changed, so the parsed content stays (and with it every
    // rendering made from it).
    void Rebind(pdf_page* page, bool keepContent = false);
    // Called by the document when it is closed with its pages still alive.
    void Orphan();

    void Release() override;
    int GetHandle() override;
    float GetWidth() override;
    float GetHeight() override;
    int GetRotation() override;
    FloatRect GetPageBox() override;
    FloatRect GetCropBox() override;
    float GetUserUnit() override;
    int GetDisplayMatrix(IPD_Matrix* out, int left, int top, int width, int height, int rotation) override;
    int Parse() override;
    int IsParsed() override;
    int UpdateContent() override;
    IPD_TextPage* GetTextPage() override;
    IPD_AnnotList* GetAnnotList() override;
    // Called by the annotation list's Release.
    void ForgetAnnotList();

    // The page's objects (engine/content), made on first use.
    content::PageObjectList& Objects();
    // Called after the page's content stream was rewritten: the parsed content is made again
    // (when there was some) and the content version moves on, so viewers draw it again.
    void ContentChanged();
    uint64_t ContentVersion() const { return m_contentVersion; }
    // A reading of the page's text an analyser made, offered to the next analyser of the page:
    // taken once, and only while the analyser that read it still holds it and the content is
    // as it was read (Replace all reads a page once for its hits and for the paragraphs).
    void OfferReading(const std::shared_ptr<PageTextReading>& reading);
    std::shared_ptr<PageTextReading> TakeOfferedReading();
    // The handle that tells whether this page still lives.
    const std::shared_ptr<PageLink>& Link() const { return m_link; }

    int CountObjects() override;
    IPD_PageObject* GetObject(int index) override;
    int IndexOfObject(IPD_PageObject* object) override;
    int InsertObject(int index, IPD_PageObject* object) override;
    int RemoveObject(IPD_PageObject* object) override;
    int MoveObjectTo(IPD_PageObject* object, int index) override;
    int MoveObjectToBack(IPD_PageObject* object) override;
    int MoveObjectToFront(IPD_PageObject* object) override;
    IPD_PageObject* AddImageObject(const char* path, float left, float bottom, float width, float height,
                                   float opacity) override;
    IPD_PageObject* ReplaceImage(IPD_PageObject* object, const char* path) override;
    IPD_PageObject* FindObjectAt(const PointF& point) override;
    int NewObjectId() override;
    int GetObjectsStatus() override;

private:
    fz_rect VisibleBox() const;
    int Rotation() const;
    void DropContent();

    DocumentImpl* m_document;
    pdf_page* m_page;
    fz_display_list* m_content = nullptr;
    // The page was parsed and its content changed since: parsed again when next asked for, so
    // that several changes in a row (the paragraphs of one page) record the page once.
    bool m_contentStale = false;
    std::unique_ptr<AnnotListImpl> m_annotList;
    std::unique_ptr<content::PageObjectList> m_objects;
    uint64_t m_contentVersion = 0;
    std::weak_ptr<PageTextReading> m_offered;
    uint64_t m_offeredVersion = 0;
    std::shared_ptr<PageLink> m_link;
};

}  // namespace orvend::engine
