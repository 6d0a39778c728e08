#include "engine/content/PageObjectList.h"

#include <algorithm>

#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/content/ContentParser.h"
#include "engine/content/ContentWriter.h"
#include "engine/content/ImageFiles.h"
#include "engine/content/MuCall.h"
#include "engine/content/ObjectGeometry.h"
#include "engine/content/ResourceNamer.h"

namespace orvend::engine::content {
namespace {

constexpr fz_rect kLetter = {0, 0, 612, 792};

pdf_page* PdfPageOf(PageImpl* page)
{
    return page ? page->PdfPage() : nullptr;
}

// An ExtGState that sets the constant opacity of fill and stroke.
pdf_obj* NewOpacityState(fz_context* ctx, pdf_document* doc, float opacity)
{
    pdf_obj* dict = pdf_new_dict(ctx, doc, 3);
    pdf_obj* ref = nullptr;
    fz_try(ctx)
    {
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(ExtGState));
        pdf_dict_put_real(ctx, dict, PDF_NAME(ca), opacity);
        pdf_dict_put_real(ctx, dict, PDF_NAME(CA), opacity);
        ref = pdf_add_object(ctx, doc, dict);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return ref;
}

// Whether the object lies in optional content that the document's default view hides.
bool InHiddenLayer(fz_context* ctx, pdf_document* doc, const ObjectData& object)
{
    for (const auto& mark : *object.marks) {
        if (mark->tag != "OC")
            continue;
        pdf_obj* properties = mark->properties.ref ? mark->properties.ref.Obj() : mark->inlineProperties.Obj();
        int hidden = 0;
        fz_var(hidden);
        fz_try(ctx)
        {
            hidden = pdf_is_ocg_hidden(ctx, doc, nullptr, "View", properties);
        }
        fz_catch(ctx)
        {
            hidden = 0;
        }
        if (hidden)
            return true;
    }
    return false;
}

}  // namespace

PageObjectList::PageObjectList(PageImpl* page) : m_page(page)
{
}

PageObjectList::~PageObjectList()
{
    m_list.clear();
    m_owned.clear();
    if (m_doc)
        if (fz_context* ctx = ThreadContext())
            fz_drop_document(ctx, &m_doc->super);
}

PageObjectList::Fingerprint PageObjectList::ContentFingerprint(fz_context* ctx, pdf_obj* pageObj) const
{
    Fingerprint print;
    fz_try(ctx)
    {
        pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
        pdf_obj* resolved = pdf_resolve_indirect(ctx, contents);
        const bool array = pdf_is_array(ctx, resolved);
        const int count = array ? pdf_array_len(ctx, resolved) : 1;
        pdf_document* doc = pdf_get_bound_document(ctx, pageObj);
        for (int i = 0; i < count; ++i) {
            pdf_obj* ref = array ? pdf_array_get(ctx, resolved, i) : contents;
            if (!pdf_is_indirect(ctx, ref)) {
                print.emplace_back(-1, 0, static_cast<const void*>(ref), 0);
                continue;
            }
            const int num = pdf_to_num(ctx, ref);
            const void* buffer = nullptr;
            int64_t offset = 0;
            if (doc && num > 0 && num < pdf_xref_len(ctx, doc)) {
                pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
                buffer = entry->stm_buf;
                offset = entry->stm_ofs;
            }
            print.emplace_back(num, pdf_to_gen(ctx, ref), buffer, offset);
        }
    }
    fz_catch(ctx)
    {
        print.clear();
    }
    return print;
}

bool PageObjectList::Ensure()
{
    fz_context* ctx = ThreadContext();
    pdf_page* page = PdfPageOf(m_page);
    if (!ctx || !page) {
        m_status = PD_CONTENT_UNAVAILABLE;
        return false;
    }
    if (!m_read) {
        Read(false);
        return true;
    }
    if (page->doc != m_doc) {
        // The document was taken up again (after a save): the content is what was written.
        Read(true);
        return true;
    }
    if (ContentFingerprint(ctx, page->obj) != m_fingerprint)
        Read(true);
    return true;
}

void PageObjectList::Read(bool keepMatching)
{
    fz_context* ctx = ThreadContext();
    pdf_page* page = PdfPageOf(m_page);
    DocumentImpl* document = m_page->Document();
    BoundedWork work(WorkKind::Page, {document ? document->PageWork() : nullptr});
    ParseResult parsed = ParsePageContent(ctx, page->doc, page->obj, work.Cookie());
    const bool cut = work.OverBound() || work.Aborted();
    if (page->doc != m_doc) {
        if (m_doc)
            fz_drop_document(ctx, &m_doc->super);
        m_doc = reinterpret_cast<pdf_document*>(fz_keep_document(ctx, &page->doc->super));
    }
    m_read = true;
    m_errors = parsed.errors;
    if (cut)
        m_status = PD_CONTENT_OVER_BOUND;
    else if (parsed.tooLarge)
        m_status = PD_CONTENT_TOO_LARGE;
    else
        m_status = parsed.complete ? PD_CONTENT_EDITABLE : PD_CONTENT_DAMAGED;
    m_fingerprint = ContentFingerprint(ctx, page->obj);

    // Objects that are still the same drawing at the same place keep their identity.
    bool same = keepMatching && parsed.objects.size() == m_list.size();
    for (size_t i = 0; same && i < m_list.size(); ++i)
        same = SameDrawing(m_list[i]->Data(), parsed.objects[i]);
    if (same) {
        for (size_t i = 0; i < m_list.size(); ++i)
            m_list[i]->SetData(std::move(parsed.objects[i]));
        return;
    }
    for (PageObjectImpl* object : m_list)
        object->SetOwner(this, false);
    m_list.clear();
    m_owned.reserve(m_owned.size() + parsed.objects.size());
    m_list.reserve(parsed.objects.size());
    for (ObjectData& data : parsed.objects) {
        auto object = std::make_unique<PageObjectImpl>(std::move(data));
        object->SetOwner(this, true);
        m_list.push_back(object.get());
        m_owned.push_back(std::move(object));
    }
}

int PageObjectList::Status()
{
    if (!Ensure())
        return PD_CONTENT_UNAVAILABLE;
    return m_status;
}

bool PageObjectList::Editable()
{
    return Ensure() && m_status == PD_CONTENT_EDITABLE;
}

int PageObjectList::Count()
{
    Ensure();
    return static_cast<int>(m_list.size());
}

PageObjectImpl* PageObjectList::At(int index)
{
    Ensure();
    if (index < 0 || index >= static_cast<int>(m_list.size()))
        return nullptr;
    return m_list[static_cast<size_t>(index)];
}

int PageObjectList::IndexOf(const IPD_PageObject* object)
{
    Ensure();
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i] == object)
            return static_cast<int>(i);
    return -1;
}

const std::vector<PageObjectImpl*>& PageObjectList::Objects()
{
    Ensure();
    return m_list;
}

fz_rect PageObjectList::PageBox()
{
    fz_context* ctx = ThreadContext();
    pdf_page* page = PdfPageOf(m_page);
    if (!ctx || !page)
        return kLetter;
    fz_rect box = kLetter;
    fz_try(ctx)
    {
        pdf_obj* media = pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(MediaBox));
        if (pdf_is_array(ctx, media)) {
            const fz_rect read = pdf_to_rect(ctx, media);
            if (!fz_is_empty_rect(read))
                box = read;
        }
    }
    fz_catch(ctx)
    {
        box = kLetter;
    }
    return box;
}

bool PageObjectList::IdTaken(int id, const PageObjectImpl* except)
{
    for (const PageObjectImpl* object : m_list)
        if (object != except && object->Id() == id)
            return true;
    return false;
}

int PageObjectList::NewId()
{
    Ensure();
    for (const auto& object : m_owned)
        m_nextId = std::max(m_nextId, object->Id() + 1);
    return m_nextId++;
}

void PageObjectList::Adopt(PageObjectImpl* object)
{
    if (object->Id() != 0 && IdTaken(object->Id(), object))
        object->ForceId(0);  // ids stay unique on the page
}

int PageObjectList::Insert(int index, IPD_PageObject* object)
{
    if (!object || !Editable())
        return PD_ERROR;
    PageObjectImpl* impl = PageObjectImpl::From(object);
    const bool wasFree = impl->List() == nullptr;
    if (!wasFree && (impl->List() != this || impl->OnPage()))
        return PD_ERROR;
    const auto at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(m_list.size())));
    const int oldId = impl->Id();
    try {
        m_owned.reserve(m_owned.size() + 1);
        m_list.reserve(m_list.size() + 1);
    } catch (...) {
        return PD_ERROR;
    }
    if (wasFree)
        m_owned.emplace_back(impl);
    m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(at), impl);
    impl->SetOwner(this, true);
    Adopt(impl);
    if (Commit())
        return PD_OK;
    // The page did not take it: everything as before, a free object stays the caller's.
    m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(at));
    impl->ForceId(oldId);
    if (wasFree) {
        for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
            if (it->get() == impl) {
                it->release();
                m_owned.erase(it);
                break;
            }
        }
        impl->SetOwner(nullptr, false);
    } else {
        impl->SetOwner(this, false);
    }
    return PD_ERROR;
}

int PageObjectList::Remove(IPD_PageObject* object)
{
    const int index = IndexOf(object);
    if (index < 0 || !Editable())
        return PD_ERROR;
    PageObjectImpl* impl = m_list[static_cast<size_t>(index)];
    m_list.erase(m_list.begin() + index);
    impl->SetOwner(this, false);
    if (Commit())
        return PD_OK;
    m_list.insert(m_list.begin() + index, impl);
    impl->SetOwner(this, true);
    return PD_ERROR;
}

int PageObjectList::MoveTo(IPD_PageObject* object, int index)
{
    const int from = IndexOf(object);
    if (from < 0 || !Editable())
        return PD_ERROR;
    const int to = std::clamp(index, 0, static_cast<int>(m_list.size()) - 1);
    if (to == from)
        return PD_OK;
    const std::vector<PageObjectImpl*> before = m_list;
    PageObjectImpl* impl = m_list[static_cast<size_t>(from)];
    m_list.erase(m_list.begin() + from);
    m_list.insert(m_list.begin() + to, impl);
    if (Commit())
        return PD_OK;
    m_list = before;
    return PD_ERROR;
}

PageObjectImpl* PageObjectList::AddImage(const char* path, const fz_rect& rect, float opacity)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !path || !Editable() || fz_is_empty_rect(rect))
        return nullptr;
    fz_image* image = LoadImageFile(ctx, path);
    if (!image)
        return nullptr;
    pdf_obj* imageRef = nullptr;
    pdf_obj* stateRef = nullptr;
    const float alpha = std::clamp(opacity / 255.0f, 0.0f, 1.0f);
    fz_var(imageRef);
    fz_var(stateRef);
    fz_try(ctx)
    {
        imageRef = pdf_add_image(ctx, m_doc, image);
        if (alpha < 1.0f)
            stateRef = NewOpacityState(ctx, m_doc, alpha);
    }
    fz_always(ctx)
    {
        fz_drop_image(ctx, image);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, imageRef);
        return nullptr;
    }
    ObjectData data;
    data.kind = ObjectKind::Image;
    data.ctm = {rect.x1 - rect.x0, 0, 0, rect.y1 - rect.y0, rect.x0, rect.y0};
    data.clips = NoClips();
    data.marks = NoMarks();
    data.params = DefaultParams();
    data.resource = NamedRes{"Im1", PdfRef(m_doc, imageRef)};
    if (stateRef) {
        auto params = std::make_shared<GraphicsParams>();
        params->gs.push_back(ExtGState{NamedRes{"GS1", PdfRef(m_doc, stateRef)}, fz_identity, false});
        data.params = std::move(params);
    }
    pdf_drop_obj(ctx, imageRef);
    pdf_drop_obj(ctx, stateRef);
    auto* object = new PageObjectImpl(std::move(data));
    if (Insert(static_cast<int>(m_list.size()), object) != PD_OK) {
        delete object;
        return nullptr;
    }
    return object;
}

PageObjectImpl* PageObjectList::ReplaceImage(IPD_PageObject* object, const char* path)
{
    fz_context* ctx = ThreadContext();
    const int index = IndexOf(object);
    if (!ctx || index < 0 || !path || !Editable())
        return nullptr;
    PageObjectImpl* old = m_list[static_cast<size_t>(index)];
    if (old->Data().kind != ObjectKind::Image)
        return nullptr;
    fz_image* image = LoadImageFile(ctx, path);
    if (!image)
        return nullptr;
    pdf_obj* imageRef = nullptr;
    fz_var(imageRef);
    fz_try(ctx)
    {
        imageRef = pdf_add_image(ctx, m_doc, image);
    }
    fz_always(ctx)
    {
        fz_drop_image(ctx, image);
    }
    fz_catch(ctx)
    {
        return nullptr;
    }
    // The new picture takes the old one's place: its placement, clipping, state and id.
    ObjectData data = old->Data();
    data.inlineImage = ImageRef();
    data.resource = NamedRes{old->Data().resource.name, PdfRef(m_doc, imageRef)};
    pdf_drop_obj(ctx, imageRef);
    auto owned = std::make_unique<PageObjectImpl>(std::move(data), old->Id());
    PageObjectImpl* fresh = owned.get();
    m_owned.push_back(std::move(owned));
    fresh->SetOwner(this, true);
    m_list[static_cast<size_t>(index)] = fresh;
    old->SetOwner(this, false);
    if (Commit())
        return fresh;
    m_list[static_cast<size_t>(index)] = old;
    old->SetOwner(this, true);
    m_owned.pop_back();
    return nullptr;
}

PageObjectImpl* PageObjectList::FindAt(const PointF& point)
{
    Ensure();
    const fz_rect pageBox = PageBox();
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it) {
        const ObjectKind kind = (*it)->Data().kind;
        if (kind != ObjectKind::Image && kind != ObjectKind::Path)
            continue;
        const fz_rect box = ObjectBounds((*it)->Data(), pageBox);
        if (fz_is_empty_rect(box) || point.x < box.x0 || point.x > box.x1 || point.y < box.y0 || point.y > box.y1)
            continue;
        if (!InHiddenLayer(ThreadContext(), m_doc, (*it)->Data()))
            return *it;
    }
    return nullptr;
}

bool PageObjectList::Commit()
{
    if (m_batch > 0) {
        m_batchDirty = true;
        return true;
    }
    return Write();
}

void PageObjectList::BeginBatch()
{
    ++m_batch;
}

bool PageObjectList::EndBatch()
{
    if (m_batch == 0)
        return false;
    if (--m_batch > 0 || !m_batchDirty)
        return true;
    m_batchDirty = false;
    return Write();
}

void PageObjectList::RestoreOrder(const std::vector<PageObjectImpl*>& order)
{
    for (const auto& object : m_owned)
        object->SetOwner(this, false);
    m_list = order;
    for (PageObjectImpl* object : m_list)
        object->SetOwner(this, true);
}

void PageObjectList::AbandonBatch()
{
    if (m_batch > 0 && --m_batch == 0)
        m_batchDirty = false;
}

bool PageObjectList::Rewrite()
{
    return Editable() && Write();
}

bool PageObjectList::Write()
{
    fz_context* ctx = ThreadContext();
    pdf_page* page = PdfPageOf(m_page);
    if (!ctx || !page || page->doc != m_doc)
        return false;
    pdf_document* doc = page->doc;
    pdf_obj* pageObj = page->obj;
    try {
        std::string stream;
        {
            ResourceNamer names(ctx, doc, pageObj);
            ContentWriter writer(ctx, doc, names);
            for (PageObjectImpl* object : m_list)
                writer.Write(object->DataForWriting());
            stream = writer.Finish();
        }
        pdf_obj* current = nullptr;
        MuCall(ctx, [&] { current = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents)); });
        const bool ours = m_ownStream > 0 && m_ownStreamDoc == doc && pdf_is_indirect(ctx, current) &&
            pdf_to_num(ctx, current) == m_ownStream;
        int written = m_ownStream;
        MuCall(ctx, [&] {
            fz_buffer* buffer = fz_new_buffer_from_copied_data(
                ctx, reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
            fz_try(ctx)
            {
                if (ours) {
                    pdf_update_stream(ctx, doc, current, buffer, 0);
                } else {
                    pdf_obj* ref = pdf_add_stream(ctx, doc, buffer, nullptr, 0);
                    written = pdf_to_num(ctx, ref);
                    pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Contents), ref);
                }
            }
            fz_always(ctx)
            {
                fz_drop_buffer(ctx, buffer);
            }
            fz_catch(ctx)
            {
                fz_rethrow(ctx);
            }
        });
        m_ownStream = written;
        m_ownStreamDoc = doc;
    } catch (...) {
        return false;
    }
    m_fingerprint = ContentFingerprint(ctx, pageObj);
    m_page->ContentChanged();
    return true;
}

void PageObjectList::Orphan()
{
    for (PageObjectImpl* object : m_list)
        object->SetOwner(this, false);
    m_list.clear();
    for (const auto& object : m_owned) {
        ObjectData empty;
        empty.kind = object->Data().kind;
        empty.clips = NoClips();
        empty.params = DefaultParams();
        empty.marks = NoMarks();
        object->SetData(std::move(empty));
    }
    if (m_doc)
        if (fz_context* ctx = ThreadContext())
            fz_drop_document(ctx, &m_doc->super);
    m_doc = nullptr;
    m_read = false;
    m_status = PD_CONTENT_UNAVAILABLE;
}

}  // namespace orvend::engine::content
