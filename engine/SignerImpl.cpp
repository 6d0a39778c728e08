// IPD_Signer over MuPDF: the signature page is copied into the target document as one form
// XObject (its content and resources), marked as a signature, and drawn by one new page object.
#include "engine/IPD_Signer.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <vector>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_Page.h"
#include "engine/PDSDK.h"
#include "engine/PageImpl.h"
#include "engine/content/ContentState.h"
#include "engine/content/ImageFiles.h"
#include "engine/content/PageObjectImpl.h"

namespace orvend::engine {
namespace {

using content::ObjectData;
using content::ObjectKind;
using content::PageObjectImpl;

// The key that marks a form XObject as a placed signature (a second-class name: ours alone).
constexpr const char* kSignatureKey = "OrvendPDF_Signature";

// Appends one content stream and a line end to all; false on failure.
bool AppendStream(fz_context* ctx, fz_buffer* all, pdf_obj* stream)
{
    fz_buffer* part = nullptr;
    bool ok = true;
    fz_var(part);
    fz_try(ctx)
    {
        part = pdf_load_stream(ctx, stream);
        fz_append_buffer(ctx, all, part);
        fz_append_byte(ctx, all, '\n');
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, part);
    }
    fz_catch(ctx)
    {
        ok = false;
    }
    return ok;
}

fz_buffer* NewBuffer(fz_context* ctx)
{
    fz_buffer* buffer = nullptr;
    fz_var(buffer);
    fz_try(ctx)
    {
        buffer = fz_new_buffer(ctx, 1024);
    }
    fz_catch(ctx)
    {
        return nullptr;
    }
    return buffer;
}

// Page 0 of src: its object, media box and content streams; false when it has none.
bool FirstPage(fz_context* ctx, pdf_document* src, pdf_obj** pageObj, fz_rect* box, std::vector<pdf_obj*>* streams)
{
    bool ok = true;
    fz_try(ctx)
    {
        *pageObj = pdf_lookup_page_obj(ctx, src, 0);
        *box = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, *pageObj, PDF_NAME(MediaBox)));
        pdf_obj* contents = pdf_dict_get(ctx, *pageObj, PDF_NAME(Contents));
        if (pdf_is_array(ctx, contents)) {
            const int n = pdf_array_len(ctx, contents);
            for (int i = 0; i < n; ++i)
                streams->push_back(pdf_array_get(ctx, contents, i));
        } else {
            streams->push_back(contents);
        }
    }
    fz_catch(ctx)
    {
        ok = false;
    }
    return ok && !fz_is_empty_rect(*box);
}

// A new form XObject in dst holding page 0 of src, marked as a signature; its box is the media
// box of that page. Null on failure.
pdf_obj* CopyPageAsForm(fz_context* ctx, pdf_document* src, pdf_document* dst, fz_rect* box)
{
    pdf_obj* pageObj = nullptr;
    std::vector<pdf_obj*> streams;
    if (!FirstPage(ctx, src, &pageObj, box, &streams))
        return nullptr;
    fz_buffer* buffer = NewBuffer(ctx);
    if (!buffer)
        return nullptr;
    for (pdf_obj* stream : streams) {
        if (pdf_is_stream(ctx, stream) && !AppendStream(ctx, buffer, stream)) {
            fz_drop_buffer(ctx, buffer);
            return nullptr;
        }
    }
    pdf_graft_map* map = nullptr;
    pdf_obj* resources = nullptr;
    pdf_obj* form = nullptr;
    fz_var(buffer);
    fz_var(map);
    fz_var(resources);
    fz_var(form);
    fz_try(ctx)
    {
        map = pdf_new_graft_map(ctx, dst);
        pdf_obj* srcResources = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        resources = srcResources ? pdf_graft_mapped_object(ctx, map, srcResources) : pdf_new_dict(ctx, dst, 1);
        form = pdf_new_xobject(ctx, dst, *box, fz_identity, resources, buffer);
        pdf_dict_puts(ctx, form, kSignatureKey, PDF_TRUE);
    }
    fz_always(ctx)
    {
        pdf_drop_graft_map(ctx, map);
        fz_drop_buffer(ctx, buffer);
        pdf_drop_obj(ctx, resources);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, form);
        return nullptr;
    }
    return form;
}

class SignerImpl final : public IPD_Signer {
public:
    void Release() override { delete this; }

    int ImageToDocument(const char* picturePath, IPD_Document* document) override
    {
        fz_context* ctx = ThreadContext();
        if (!ctx || !picturePath || !document || DocumentImpl::From(document)->PdfDocument())
            return PD_ERROR;
        fz_image* image = content::LoadImageFile(ctx, picturePath);
        if (!image)
            return PD_ERROR;
        const float width = static_cast<float>(image->w);
        const float height = static_cast<float>(image->h);
        fz_drop_image(ctx, image);
        if (document->CreateNew(width, height, 1) != PD_OK)
            return PD_ERROR;
        IPD_Page* page = document->GetPage(0);
        IPD_PageObject* object = page ? page->AddImageObject(picturePath, 0, 0, width, height, 255.0f) : nullptr;
        if (page)
            page->Release();
        if (!object) {
            document->Close(0);
            return PD_ERROR;
        }
        return PD_OK;
    }

    IPD_PageObject* PlaceSignature(IPD_Page* page, float left, float bottom, int width, int height,
                                   IPD_Document* signature) override
    {
        fz_context* ctx = ThreadContext();
        if (!ctx || !page || !signature || width <= 0 || height <= 0)
            return nullptr;
        pdf_document* src = DocumentImpl::From(signature)->PdfDocument();
        PageImpl* target = PageImpl::From(page);
        pdf_document* dst = target->Document() ? target->Document()->PdfDocument() : nullptr;
        if (!src || !dst || page->GetObjectsStatus() != PD_CONTENT_EDITABLE)
            return nullptr;
        fz_rect box;
        pdf_obj* form = CopyPageAsForm(ctx, src, dst, &box);
        if (!form)
            return nullptr;
        // The form's box lands on the rectangle.
        const float sx = static_cast<float>(width) / (box.x1 - box.x0);
        const float sy = static_cast<float>(height) / (box.y1 - box.y0);
        ObjectData data;
        data.kind = ObjectKind::Form;
        data.ctm = {sx, 0, 0, sy, left - box.x0 * sx, bottom - box.y0 * sy};
        data.clips = content::NoClips();
        data.marks = content::NoMarks();
        data.params = content::DefaultParams();
        data.resource = content::NamedRes{"Fm1", content::PdfRef(dst, form)};
        pdf_drop_obj(ctx, form);
        auto* object = new PageObjectImpl(std::move(data));
        if (page->InsertObject(page->CountObjects(), object) != PD_OK) {
            object->Release();
            return nullptr;
        }
        object->SetId(page->NewObjectId());
        return object;
    }

    int IsSignature(IPD_PageObject* object) override
    {
        fz_context* ctx = ThreadContext();
        if (!ctx || !object || object->GetType() != PD_PAGEOBJ_FORM)
            return 0;
        pdf_obj* form = PageObjectImpl::From(object)->Data().resource.ref.Obj();
        int marked = 0;
        fz_try(ctx)
        {
            marked = pdf_is_bool(ctx, pdf_dict_gets(ctx, form, kSignatureKey)) &&
                pdf_to_bool(ctx, pdf_dict_gets(ctx, form, kSignatureKey));
        }
        fz_catch(ctx)
        {
            marked = 0;
        }
        return marked;
    }
};

}  // namespace
}  // namespace orvend::engine

IPD_Signer* PDSDK_CreateSigner()
{
    if (!PDF_IsSDKLoaded())
        return nullptr;
    return new orvend::engine::SignerImpl;
}
