/*
 * Reads and edits a page's /Annots array through MuPDF and pairs each annotation's object number,
 * its handle, with one wrapper object. Lookups read the array afresh, while edits change it first,
 * then call ReloadLivePages so open pages pick up the change, and only then hand out a wrapper.
 * Annotations built from XML start in the document's loose list and reach a page through
 * AddAnnots, which moves their wrappers across. MuPDF errors are caught inside each method and
 * come back as null, an error status or an empty result.
 */
#include "engine/AnnotListImpl.h"

#include <unordered_set>

#include "engine/AnnotImpl.h"
#include "engine/AnnotKinds.h"
#include "engine/AnnotXml.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageDictionary.h"
#include "engine/PageImpl.h"
#include "engine/PdfObjectCopier.h"
#include "engine/XmlElementImpl.h"

namespace orvend::engine {

AnnotListImpl::AnnotListImpl(PageImpl* page) : m_page(page)
{
}

AnnotListImpl::AnnotListImpl(DocumentImpl* document) : m_document(document)
{
}

AnnotListImpl::~AnnotListImpl() = default;

void AnnotListImpl::Release()
{
    // The document's loose list has no page, so releasing it does nothing.
    if (m_page)
        m_page->ForgetAnnotList();  // frees this list
}

DocumentImpl* AnnotListImpl::Document() const
{
    return m_page ? m_page->Document() : m_document;
}

bool AnnotListImpl::Owns(const AnnotImpl* annot) const
{
    // The handle is read from the annotation before the pointers are compared, so the argument
    // must be null or point to a live object. The pointer comparison matters because another list
    // can hold its own object for the same handle.
    auto found = annot ? m_annots.find(annot->Handle()) : m_annots.end();
    return found != m_annots.end() && found->second.get() == annot;
}

void AnnotListImpl::GiveTo(AnnotListImpl& other, AnnotImpl* annot)
{
    // An annotation this list does not own is left alone. The object itself changes lists rather
    // than being rebuilt, so pointers callers already hold stay valid.
    auto found = m_annots.find(annot->Handle());
    if (found == m_annots.end() || found->second.get() != annot)
        return;
    std::unique_ptr<AnnotImpl> moving = std::move(found->second);
    m_annots.erase(found);
    moving->MoveTo(&other);
    other.m_annots[moving->Handle()] = std::move(moving);
}

AnnotImpl* AnnotListImpl::Wrapper(int handle)
{
    // The lookup creates an empty slot for an unknown handle and then fills it. Nothing here
    // checks that the handle names an annotation, so callers do that first.
    auto& slot = m_annots[handle];
    if (!slot)
        slot = std::make_unique<AnnotImpl>(this, handle);
    return slot.get();
}

void AnnotListImpl::ForgetAll()
{
    // The wrappers stay in the map, so pointers held outside still lead to an object that can
    // answer.
    for (auto& [handle, annot] : m_annots)
        annot->Forget();
}

std::vector<int> AnnotListImpl::Handles() const
{
    std::vector<int> handles;
    fz_context* ctx = ThreadContext();
    pdf_page* page = m_page ? m_page->PdfPage() : nullptr;
    if (!ctx || !page)
        return handles;
    fz_try(ctx)
    {
        pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
            pdf_obj* entry = pdf_array_get(ctx, annots, i);
            // Only indirect annotations have a handle; a direct dictionary (rare, and not
            // allowed by ISO 32000) is drawn by the page but not listed.
            if (pdf_is_indirect(ctx, entry) && pdf_is_dict(ctx, entry))
                handles.push_back(pdf_to_num(ctx, entry));
        }
    }
    fz_catch(ctx)
    {
        // An error halfway through would leave a partial list, so the result becomes empty
        // instead.
        handles.clear();
    }
    return handles;
}

int AnnotListImpl::Count()
{
    return static_cast<int>(Handles().size());
}

IPD_Annot* AnnotListImpl::GetAnnot(int index)
{
    const std::vector<int> handles = Handles();
    if (index < 0 || index >= static_cast<int>(handles.size()))
        return nullptr;
    return Wrapper(handles[index]);
}

int AnnotListImpl::FindAnnot(int handle)
{
    const std::vector<int> handles = Handles();
    return std::find(handles.begin(), handles.end(), handle) != handles.end() ? 1 : 0;
}

IPD_Annot* AnnotListImpl::GetAnnotByHandle(int handle)
{
    return FindAnnot(handle) ? Wrapper(handle) : nullptr;
}

IPD_Annot* AnnotListImpl::CreateAnnot(int kind)
{
    fz_context* ctx = ThreadContext();
    pdf_page* page = m_page ? m_page->PdfPage() : nullptr;
    // A negative type means MuPDF cannot create this kind, and the call then fails before the page
    // is touched.
    const int type = MuPdfTypeOfCreatableKind(kind);
    if (!ctx || !page || type < 0)
        return nullptr;
    int handle = 0;
    bool reload = false;
    pdf_annot* annot = nullptr;
    fz_var(annot);
    fz_var(reload);
    fz_try(ctx)
    {
        annot = pdf_create_annot(ctx, page, static_cast<enum pdf_annot_type>(type));
        pdf_obj* obj = pdf_annot_obj(ctx, annot);
        handle = pdf_to_num(ctx, obj);
        // A link shows no border until one is asked for (a missing /BS means a black border 1
        // point wide to readers that draw links).
        if (type == PDF_ANNOT_LINK)
            pdf_dict_put_int(ctx, pdf_dict_put_dict(ctx, obj, PDF_NAME(BS), 1), PDF_NAME(W), 0);
        // MuPDF gives a new note a popup of its own; the program makes and links its popups
        // itself, so a new annotation starts without one.
        if (pdf_obj* popup = pdf_dict_get(ctx, obj, PDF_NAME(Popup))) {
            // The popup is referenced twice, from the page's array and from the note's own entry,
            // and both must go. The flag is set last, so the reload below runs only after both
            // removals.
            pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
            const int at = pdf_array_find(ctx, annots, popup);
            if (at >= 0)
                pdf_array_delete(ctx, annots, at);
            pdf_dict_del(ctx, obj, PDF_NAME(Popup));
            reload = true;
        }
    }
    fz_always(ctx)
    {
        // This drops only the local reference; the page keeps its own.
        pdf_drop_annot(ctx, annot);
    }
    fz_catch(ctx)
    {
        handle = 0;
    }
    if (reload)
        ReloadLivePages(m_page->Document(), m_page->GetHandle(), true);
    if (handle <= 0)
        return nullptr;
    return Wrapper(handle);
}

int AnnotListImpl::AddAnnot(IPD_Annot* annot)
{
    // A batch of one, with the status taken from the single result slot.
    int result = PD_ERROR;
    AddAnnots(&annot, 1, &result);
    return result;
}

bool AnnotListImpl::PushAnnot(fz_context* ctx, pdf_page* page, AnnotImpl* impl)
{
    bool added = false;
    pdf_obj* ref = nullptr;
    fz_var(added);
    fz_var(ref);
    fz_try(ctx)
    {
        ref = pdf_new_indirect(ctx, page->doc, impl->Handle(), 0);
        // An indirect reference can point to a missing or unrelated object, so only a dictionary
        // with a /Subtype is accepted.
        if (pdf_is_dict(ctx, ref) && pdf_dict_get(ctx, ref, PDF_NAME(Subtype))) {
            pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
            if (!pdf_is_array(ctx, annots))
                annots = pdf_dict_put_array(ctx, page->obj, PDF_NAME(Annots), 1);
            pdf_array_push(ctx, annots, ref);
            // Writing through the reference changes the annotation object itself, so its /P names
            // the page it now belongs to.
            pdf_dict_put(ctx, ref, PDF_NAME(P), page->obj);
            added = true;
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        added = false;
    }
    return added;
}

// Returns how many annotations were added, with one status per input in results when that is
// given. Only wrappers in this document's loose list are accepted. For the inputs a, a, null, with
// a loose, the statuses are PD_OK, PD_ERROR, PD_ERROR and the return value is 1.
int AnnotListImpl::AddAnnots(IPD_Annot* const* annots, int count, int* results)
{
    fz_context* ctx = ThreadContext();
    pdf_page* page = m_page ? m_page->PdfPage() : nullptr;
    DocumentImpl* document = Document();
    AnnotListImpl* loose = document ? document->LooseAnnots() : nullptr;
    if (!annots || count <= 0)
        return 0;
    std::vector<AnnotImpl*> added;
    std::unordered_set<AnnotImpl*> seen;
    for (int i = 0; i < count; ++i) {
        auto* impl = static_cast<AnnotImpl*>(annots[i]);
        // The order of these tests matters: null is ruled out before Owns reads the handle, and
        // PushAnnot comes last so that a repeated pointer is not pushed twice.
        const bool ok = impl && ctx && page && loose && loose->Owns(impl) && seen.insert(impl).second &&
            PushAnnot(ctx, page, impl);
        if (ok)
            added.push_back(impl);
        if (results)
            results[i] = ok ? PD_OK : PD_ERROR;
    }
    if (added.empty())
        return 0;
    // One reload for the whole batch: every reload reads the page's annotations anew, so one per
    // annotation made a paste of thousands quadratic.
    ReloadLivePages(m_page->Document(), m_page->GetHandle(), true);
    // Ownership moves only for annotations that were pushed; a refused one stays in the loose list
    // and can be tried again. The move comes before the appearances are made, so each wrapper
    // already belongs to this page's list by then.
    for (AnnotImpl* impl : added)
        loose->GiveTo(*this, impl);
    // A copy travels without appearance: it gets one made for it, written into the document.
    AnnotImpl::UpdateAppearances(added);
    return static_cast<int>(added.size());
}

// Shared by RemoveAnnot and DetachAnnot. The wrapper stays in the map, so InsertAnnotHandle later
// returns the same object for the same handle.
int AnnotListImpl::TakeOut(int handle)
{
    fz_context* ctx = ThreadContext();
    pdf_page* page = m_page ? m_page->PdfPage() : nullptr;
    if (!ctx || !page || handle <= 0)
        return PD_ERROR;
    int status = PD_ERROR;
    fz_try(ctx)
    {
        pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
        for (int i = pdf_array_len(ctx, annots) - 1; i >= 0; --i) {
            pdf_obj* entry = pdf_array_get(ctx, annots, i);
            if (pdf_is_indirect(ctx, entry) && pdf_to_num(ctx, entry) == handle) {
                // The object itself stays in the document (until a save drops it as unused),
                // so the handle can be put back.
                pdf_array_delete(ctx, annots, i);
                status = PD_OK;
                break;
            }
        }
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    if (status == PD_OK)
        ReloadLivePages(m_page->Document(), m_page->GetHandle(), true);
    return status;
}

int AnnotListImpl::RemoveAnnot(IPD_Annot* annot)
{
    return annot ? TakeOut(annot->GetHandle()) : PD_ERROR;
}

int AnnotListImpl::DetachAnnot(int handle)
{
    return TakeOut(handle);
}

IPD_Annot* AnnotListImpl::InsertAnnotHandle(int index, int handle)
{
    fz_context* ctx = ThreadContext();
    pdf_page* page = m_page ? m_page->PdfPage() : nullptr;
    // A handle already on the page is refused, so this call cannot list an annotation twice.
    if (!ctx || !page || handle <= 0 || FindAnnot(handle))
        return nullptr;
    bool inserted = false;
    pdf_obj* ref = nullptr;
    fz_var(ref);
    fz_try(ctx)
    {
        pdf_document* doc = page->doc;
        // Object numbers at or past the end of the cross-reference table name nothing in this
        // document.
        if (handle < pdf_xref_len(ctx, doc)) {
            ref = pdf_new_indirect(ctx, doc, handle, 0);
            // The caller may pass any number, so the object must look like an annotation and must
            // not be a node of the page tree.
            if (pdf_is_dict(ctx, ref) && pdf_dict_get(ctx, ref, PDF_NAME(Subtype)) && !IsPageTreeNode(ctx, ref)) {
                pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
                if (!pdf_is_array(ctx, annots))
                    annots = pdf_dict_put_array(ctx, page->obj, PDF_NAME(Annots), 1);
                // With three entries in the array, index -1 becomes 0 and index 99 becomes 3,
                // which appends.
                const int at = std::clamp(index, 0, pdf_array_len(ctx, annots));
                pdf_array_insert(ctx, annots, ref, at);
                pdf_dict_put(ctx, ref, PDF_NAME(P), page->obj);
                inserted = true;
            }
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        inserted = false;
    }
    if (!inserted)
        return nullptr;
    ReloadLivePages(m_page->Document(), m_page->GetHandle(), true);
    return Wrapper(handle);
}

}  // namespace orvend::engine

// Adds the annotation to the document without placing it on a page. Its wrapper goes into the
// loose list, which is where AddAnnots looks for it. The result is null when the element is
// refused or memory runs out.
IPD_Annot* PDSDK_NewAnnotFromXML(IPD_XmlElement* element, IPD_Document* document)
{
    using namespace orvend::engine;
    DocumentImpl* impl = DocumentImpl::From(document);
    fz_context* ctx = ThreadContext();
    pdf_document* doc = impl ? impl->PdfDocument() : nullptr;
    if (!element || !ctx || !doc)
        return nullptr;
    try {
        pdf_obj* ref = ImportAnnotXml(ctx, doc, *static_cast<XmlElementImpl*>(element));
        if (!ref)
            return nullptr;
        const int handle = pdf_to_num(ctx, ref);
        // The document holds the new object itself, so once its number is known the reference can
        // go.
        pdf_drop_obj(ctx, ref);
        return impl->LooseAnnots()->Wrapper(handle);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
