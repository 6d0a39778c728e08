#pragma once
// Internal to the engine: the MuPDF-backed IPD_AnnotList of one page. It reads the page's
// /Annots array on every call (so it always agrees with the file) and hands out one annotation
// object per handle, kept until the list is freed. A document also keeps one list without page:
// the annotations made from XML that are on no page yet.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/IPD_AnnotList.h"

namespace orvend::engine {

class AnnotImpl;
class DocumentImpl;
class PageImpl;

class AnnotListImpl final : public IPD_AnnotList {
public:
    // The list of a page.
    explicit AnnotListImpl(PageImpl* page);
    // The list of the document's annotations that are on no page.
    explicit AnnotListImpl(DocumentImpl* document);
    ~AnnotListImpl() override;
    AnnotListImpl(const AnnotListImpl&) = delete;
    AnnotListImpl& operator=(const AnnotListImpl&) = delete;

    // The page, or null for the document's list of annotations on no page.
    PageImpl* Page() const { return m_page; }
    // The document the annotations belong to (null once it is closed).
    DocumentImpl* Document() const;
    // The annotation object of a handle (made on first use).
    AnnotImpl* Wrapper(int handle);
    // Whether the annotation object is one of this list's.
    bool Owns(const AnnotImpl* annot) const;
    // Hands an annotation object over to another list (which then answers it for its handle).
    void GiveTo(AnnotListImpl& other, AnnotImpl* annot);
    // The document let go of its objects: every annotation object answers as removed from now on.
    void ForgetAll();

    void Release() override;
    int Count() override;
    IPD_Annot* GetAnnot(int index) override;
    int FindAnnot(int handle) override;
    IPD_Annot* GetAnnotByHandle(int handle) override;
    IPD_Annot* CreateAnnot(int kind) override;
    int AddAnnot(IPD_Annot* annot) override;
    int AddAnnots(IPD_Annot* const* annots, int count, int* results) override;
    int RemoveAnnot(IPD_Annot* annot) override;
    int DetachAnnot(int handle) override;
    IPD_Annot* InsertAnnotHandle(int index, int handle) override;

private:
    std::vector<int> Handles() const;
    int TakeOut(int handle);
    // Puts the annotation's object at the end of the page's /Annots; false when it is none.
    static bool PushAnnot(fz_context* ctx, pdf_page* page, AnnotImpl* impl);

    PageImpl* m_page = nullptr;
    DocumentImpl* m_document = nullptr;  // for the list without page
    std::map<int, std::unique_ptr<AnnotImpl>> m_annots;
};

}  // namespace orvend::engine
