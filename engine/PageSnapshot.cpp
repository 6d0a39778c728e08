#include "engine/PageSnapshot.h"

#include <vector>

#include "engine/CopiedObjectMatcher.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/EngineTypes.h"
#include "engine/PageDictionary.h"
#include "engine/PdfObjectCopier.h"

using orvend::engine::CopiedObjectMatcher;
using orvend::engine::DocumentImpl;
using orvend::engine::PdfObjectCopier;
using orvend::engine::ThreadContext;

namespace {

// True when pageNumber is an object of doc that stands in its page tree.
bool IsPageInTree(fz_context* ctx, pdf_document* doc, int pageNumber)
{
    if (pageNumber <= 0 || pageNumber >= pdf_xref_len(ctx, doc))
        return false;
    pdf_obj* ref = pdf_new_indirect(ctx, doc, pageNumber, 0);
    int index = -1;
    fz_try(ctx)
    {
        index = pdf_lookup_page_number(ctx, doc, ref);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        index = -1;
    }
    return index >= 0;
}

int NewNullObject(fz_context* ctx, pdf_document* doc)
{
    const int number = pdf_create_object(ctx, doc);
    pdf_update_object(ctx, doc, number, PDF_NULL);
    return number;
}

}  // namespace

IPD_PageSnapshot::~IPD_PageSnapshot()
{
    if (fz_context* ctx = ThreadContext())
        pdf_drop_document(ctx, m_scratch);
}

void IPD_PageSnapshot::Take(fz_context* ctx, pdf_document* doc, int pageNumber)
{
    m_scratch = pdf_create_document(ctx);
    m_selfPlaceholder = NewNullObject(ctx, m_scratch);
    pdf_obj* self = pdf_new_indirect(ctx, m_scratch, m_selfPlaceholder, 0);
    pdf_obj* page = nullptr;
    pdf_obj* dict = nullptr;
    fz_var(page);
    fz_var(dict);
    fz_try(ctx)
    {
        std::unordered_map<int, int> placeholderOf;  // document number -> placeholder
        PdfObjectCopier copier(ctx, doc, m_scratch, [&](int number) {
            auto known = placeholderOf.find(number);
            if (known == placeholderOf.end()) {
                known = placeholderOf.emplace(number, NewNullObject(ctx, m_scratch)).first;
                m_outside[known->second] = number;
            }
            return pdf_new_indirect(ctx, m_scratch, known->second, 0);
        });
        copier.MapObject(pageNumber, self);
        page = pdf_new_indirect(ctx, doc, pageNumber, 0);
        dict = orvend::engine::CopyPageDictionary(ctx, page, copier);
        for (const auto& [number, copy] : copier.CopiedObjects())
            m_origin[copy] = number;
        m_pageDict = pdf_create_object(ctx, m_scratch);
        pdf_update_object(ctx, m_scratch, m_pageDict, dict);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, dict);
        pdf_drop_obj(ctx, page);
        pdf_drop_obj(ctx, self);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

void IPD_PageSnapshot::WriteInto(fz_context* ctx, pdf_document* doc, int pageNumber) const
{
    std::vector<pdf_obj*> held;
    pdf_obj* dict = nullptr;
    fz_var(dict);
    fz_try(ctx)
    {
        PdfObjectCopier copier(ctx, m_scratch, doc, nullptr);
        held.push_back(pdf_new_indirect(ctx, doc, pageNumber, 0));
        copier.MapObject(m_selfPlaceholder, held.back());
        const int documentSize = pdf_xref_len(ctx, doc);
        for (const auto& [placeholder, number] : m_outside) {
            // An object that no longer exists (dropped by a save) reads as null, as a dangling
            // reference would.
            held.push_back(number < documentSize ? pdf_new_indirect(ctx, doc, number, 0) : PDF_NULL);
            copier.MapObject(placeholder, held.back());
        }
        // Objects the document still holds as they were copied are referred to, not copied again.
        std::unordered_map<int, int> fixed = m_outside;
        fixed[m_selfPlaceholder] = pageNumber;
        CopiedObjectMatcher matcher(ctx, m_scratch, doc, m_origin, fixed);
        for (const auto& [copy, number] : m_origin) {
            if (matcher.Matches(copy)) {
                held.push_back(pdf_new_indirect(ctx, doc, number, 0));
                copier.MapObject(copy, held.back());
            }
        }
        pdf_obj* page = held.front();
        held.push_back(pdf_load_object(ctx, m_scratch, m_pageDict));
        dict = copier.Copy(held.back());
        orvend::engine::WritePageDictionary(ctx, page, dict);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, dict);
        for (pdf_obj* obj : held)
            pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

IPD_PageSnapshot* PDSDK_ClonePageHandler(IPD_Document* document, int pageHandle)
{
    fz_context* ctx = ThreadContext();
    DocumentImpl* impl = DocumentImpl::From(document);
    pdf_document* doc = impl ? impl->PdfDocument() : nullptr;
    if (!ctx || !doc || !IsPageInTree(ctx, doc, pageHandle))
        return nullptr;
    auto* snapshot = new IPD_PageSnapshot;
    fz_try(ctx)
    {
        snapshot->Take(ctx, doc, pageHandle);
    }
    fz_catch(ctx)
    {
        delete snapshot;
        snapshot = nullptr;
    }
    return snapshot;
}

int PDSDK_CopyPageHandler(IPD_Document* document, int pageHandle, const IPD_PageSnapshot* snapshot)
{
    fz_context* ctx = ThreadContext();
    DocumentImpl* impl = DocumentImpl::From(document);
    pdf_document* doc = impl ? impl->PdfDocument() : nullptr;
    if (!ctx || !doc || !snapshot || !IsPageInTree(ctx, doc, pageHandle))
        return PD_ERROR;
    int status = PD_OK;
    fz_try(ctx)
    {
        snapshot->WriteInto(ctx, doc, pageHandle);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    orvend::engine::ReloadLivePages(impl, pageHandle);
    return status;
}

void PDSDK_DestroyPageHandlerClone(IPD_PageSnapshot* snapshot)
{
    delete snapshot;
}
