#pragma once
// Internal to the engine: what a page snapshot holds. The page's dictionary and everything it
// reaches (content streams, resources, annotations with their appearances) are copied into a
// private scratch document, so the snapshot does not depend on the document keeping those
// objects: after the page was deleted, or the document saved (which drops unused objects) and
// taken up again, it can still be written back. References that lead out of the page (other
// pages, form fields) are kept as the object numbers they had, and the page's references to
// itself (annotations' /P) become references to whichever page receives the snapshot. Writing
// back refers to the document's own objects wherever they still hold what was copied, and copies
// only the rest, so an undone edit leaves no second copy of the page's fonts and pictures.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <unordered_map>

#include "engine/IPD_PageSnapshot.h"

class IPD_PageSnapshot {
public:
    IPD_PageSnapshot() = default;
    ~IPD_PageSnapshot();
    IPD_PageSnapshot(const IPD_PageSnapshot&) = delete;
    IPD_PageSnapshot& operator=(const IPD_PageSnapshot&) = delete;

    // Copies the page object pageNumber of doc. Throws on MuPDF errors.
    void Take(fz_context* ctx, pdf_document* doc, int pageNumber);
    // Writes the copy into the page object pageNumber of doc. Throws on MuPDF errors.
    void WriteInto(fz_context* ctx, pdf_document* doc, int pageNumber) const;

private:
    pdf_document* m_scratch = nullptr;
    int m_pageDict = 0;  // scratch object holding the page dictionary
    int m_selfPlaceholder = 0;  // stands for the page itself
    std::unordered_map<int, int> m_outside;  // scratch placeholder -> object number in the document
    std::unordered_map<int, int> m_origin;  // scratch copy -> the document object it was copied from
};
