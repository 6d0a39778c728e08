#pragma once
// Pages of a flat page tree loaded without walking the tree.
//
// MuPDF finds page n by reading the type of every kid of the page tree before it. Many producers
// (qpdf, and so every book concatenated with it) write the tree flat, one Pages node whose kids
// are all the pages, so each page costs a walk of all the pages before it: a quarter of the time
// of reading the text of a 10,000-page book. This remembers which kids were found to be pages and
// hands MuPDF's loader the page it asked for directly.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <vector>

namespace orvend::engine {

class FlatPageTree {
public:
    // The page at index, as pdf_load_page loads it (it throws as that does). Only the kids of the
    // top Pages node that were found to be pages are taken directly, and each load checks them
    // against the tree as it is then, so pages inserted, deleted or moved since are seen; a tree of
    // any other shape, or a page behind a Pages node, loads through MuPDF's walk.
    pdf_page* LoadPage(fz_context* ctx, pdf_document* doc, int index);

    // Whether the pages of doc read so far were all found without MuPDF's walk: its tree is flat as
    // far as read, so the pages' dictionaries need not stay parsed for finding pages.
    bool FindsPagesDirectly(const pdf_document* doc) const { return doc && doc == m_doc && m_pagesNodeAt < 0; }

    // Forgets what was learnt (the document was replaced).
    void Forget();

private:
    // The reference to the page at index in the Kids array if the kids before it are pages, else
    // null.
    pdf_obj* KnownPage(fz_context* ctx, pdf_document* doc, int index);
    void StartOver(pdf_document* doc, pdf_obj* kids, int count);
    // Keeps the known pages that are still the kids at their places.
    void KeepAgreeingPages(fz_context* ctx, pdf_obj* kids);
    static bool IsOpen(fz_context* ctx, pdf_document* doc, int index);

    pdf_document* m_doc = nullptr;
    // The Kids array last read: compared, never read through (it may have been freed since).
    const pdf_obj* m_kids = nullptr;
    std::vector<int> m_pages;  // the object numbers of the first kids, every one a page
    int m_pagesNodeAt = -1;    // the first kid found to be a Pages node, if any
    std::vector<int> m_map;    // the page map MuPDF reads while one page loads: 0 but for that page
};

}  // namespace orvend::engine
