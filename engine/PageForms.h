#pragma once
// Internal to the engine: pages of open documents copied into another PDF document as Form
// XObjects that draw them as they print. A form holds the page's own content stream, its bytes
// as they are, and its resources copied object for object: fonts, images and shadings reach the
// copy exactly as the document has them, so every reader draws them as it draws the document.
// The annotations that print are flattened into the form through their appearance streams.
//
// Objects shared between pages (fonts above all) are copied once per target document, and a page
// placed again (copies, n-up runs, poster tiles) reuses its form. Pages are placed on one thread.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <map>
#include <memory>
#include <tuple>

namespace orvend::engine {

class PdfObjectCopier;

class PageForms {
public:
    explicit PageForms(pdf_document* target);
    ~PageForms();
    PageForms(const PageForms&) = delete;
    PageForms& operator=(const PageForms&) = delete;

    // The form of the page with what (PD_PrintWhat) of it prints, made on first use; its BBox is
    // the page's visible box (media box within the crop box) in the page's own space. Borrowed:
    // valid while this object lives. Throws (MuPDF) when the page cannot be copied.
    pdf_obj* FormOf(fz_context* ctx, pdf_page* page, int what);

    // Drops what holds the source documents; call with a context before the destructor.
    void Drop(fz_context* ctx);

private:
    struct Source;

    Source& SourceOf(fz_context* ctx, pdf_document* document);
    pdf_obj* ContentForm(fz_context* ctx, Source& source, pdf_page* page, fz_rect box);
    void AddAnnotations(fz_context* ctx, Source& source, pdf_page* page, int what, pdf_obj* xobjects,
                        fz_buffer* content);
    void TakeOptionalContent(fz_context* ctx, Source& source);

    pdf_document* m_target;
    std::map<pdf_document*, std::unique_ptr<Source>> m_sources;
    // (source document, page object number, what prints) -> the form in the target.
    std::map<std::tuple<pdf_document*, int, int>, pdf_obj*> m_forms;
};

}  // namespace orvend::engine
