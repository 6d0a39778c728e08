#pragma once
// Internal to the engine: the MuPDF-backed IPD_PageOrganizer.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <vector>

#include "engine/IPD_PageOrganizer.h"

namespace orvend::engine {

class DocumentImpl;

class PageOrganizerImpl final : public IPD_PageOrganizer {
public:
    explicit PageOrganizerImpl(DocumentImpl* document) : m_document(document) {}

    void Release() override;
    int MovePages(int position, const int* pages, int count) override;
    int InsertPages(int position, IPD_Document* source, const int* pages, int count) override;
    int ExtractPages(const int* pages, int count, IPD_Document* target) override;
    int DeletePages(int first, int count) override;
    int ReplacePages(int position, int count, IPD_Document* source, const int* pages, int sourceCount) override;
    int SetPageRotation(int page, int rotation) override;
    int SetCropBox(int page, const FloatRect& box) override;
    int SetPageBox9(int page, const FloatRect& box) override;
    int OverlayPage(int page, IPD_Document* source, int sourcePage) override;

private:
    int SetBox(int page, pdf_obj* key, const FloatRect& box);
    int CopyPagesInto(pdf_document* source, const int* pages, int count, pdf_document* target, int position);
    pdf_document* Doc() const;

    DocumentImpl* m_document;
};

}  // namespace orvend::engine
