#pragma once
// Internal to the engine: the MuPDF-backed IPD_AnnotList of one page. It reads the page's
// /Annots array on every call (so it always agrees with the file) and hands out one annotation
// object per handle, kept until the list is freed.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/IPD_AnnotList.h"

namespace orvend::engine {

class AnnotImpl;
class PageImpl;

class AnnotListImpl final : public IPD_AnnotList {
public:
    explicit AnnotListImpl(PageImpl* page);
    ~AnnotListImpl() override;
    AnnotListImpl(const AnnotListImpl&) = delete;
    AnnotListImpl& operator=(const AnnotListImpl&) = delete;

    PageImpl* Page() const { return m_page; }
    // The annotation object of a handle (made on first use).
    AnnotImpl* Wrapper(int handle);

    void Release() override;
    int Count() override;
    IPD_Annot* GetAnnot(int index) override;
    int FindAnnot(int handle) override;
    IPD_Annot* GetAnnotByHandle(int handle) override;
    IPD_Annot* CreateAnnot(int kind) override;
    int RemoveAnnot(IPD_Annot* annot) override;
    int DetachAnnot(int handle) override;
    IPD_Annot* InsertAnnotHandle(int index, int handle) override;

private:
    std::vector<int> Handles() const;
    int TakeOut(int handle);

    PageImpl* m_page;
    std::map<int, std::unique_ptr<AnnotImpl>> m_annots;
};

}  // namespace orvend::engine
