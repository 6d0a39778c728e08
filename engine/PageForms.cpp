#include "engine/PageForms.h"

#include <string>

#include "engine/AnnotPrintRule.h"
#include "engine/IPD_SheetWriter.h"
#include "engine/PdfObjectCopier.h"

namespace orvend::engine {

struct PageForms::Source {
    pdf_document* document = nullptr;  // kept while the copies are made
    std::unique_ptr<PdfObjectCopier> copier;
};

namespace {

// An annotation marked "no rotate" keeps its upright look on a turned page: MuPDF turns it back
// about its top-left corner. The same turn, in the page's own space.
fz_matrix UnturnedOnPage(fz_context* ctx, pdf_page* page, pdf_annot* annot)
{
    fz_rect box;
    fz_matrix toPage;
    pdf_page_transform(ctx, page, &box, &toPage);
    const int rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Rotate)));
    const fz_rect rect = pdf_dict_get_rect(ctx, pdf_annot_obj(ctx, annot), PDF_NAME(Rect));
    const fz_point corner = fz_transform_point_xy(rect.x0, rect.y1, toPage);
    fz_matrix turn = fz_concat(toPage, fz_translate(-corner.x, -corner.y));
    turn = fz_concat(turn, fz_rotate(static_cast<float>(-rotate)));
    turn = fz_concat(turn, fz_translate(corner.x, corner.y));
    return fz_concat(turn, fz_invert_matrix(toPage));
}

}  // namespace

PageForms::PageForms(pdf_document* target) : m_target(target) {}

PageForms::~PageForms() = default;

void PageForms::Drop(fz_context* ctx)
{
    for (auto& [key, form] : m_forms)
        pdf_drop_obj(ctx, form);
    m_forms.clear();
    for (auto& [document, source] : m_sources) {
        source->copier.reset();
        pdf_drop_document(ctx, source->document);
    }
    m_sources.clear();
}

PageForms::Source& PageForms::SourceOf(fz_context* ctx, pdf_document* document)
{
    auto found = m_sources.find(document);
    if (found != m_sources.end())
        return *found->second;
    auto source = std::make_unique<Source>();
    // Pages and the page tree are never copied: a stray reference to them becomes null.
    source->copier =
        std::make_unique<PdfObjectCopier>(ctx, document, m_target, [](int) -> pdf_obj* { return nullptr; });
    source->document = pdf_keep_document(ctx, document);
    Source& kept = *source;
    m_sources.emplace(document, std::move(source));
    TakeOptionalContent(ctx, kept);
    return kept;
}

// The copy names the document's layers with each one on or off as it prints, so that every
// reader shows what MuPDF prints rather than the layers' screen state, or all of them.
void PageForms::TakeOptionalContent(fz_context* ctx, Source& source)
{
    pdf_obj* layers = pdf_dict_getp(ctx, pdf_trailer(ctx, source.document), "Root/OCProperties/OCGs");
    const int count = pdf_array_len(ctx, layers);
    if (count == 0)
        return;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, m_target), PDF_NAME(Root));
    pdf_obj* properties = pdf_dict_get(ctx, root, PDF_NAME(OCProperties));
    if (!properties) {
        properties = pdf_dict_put_dict(ctx, root, PDF_NAME(OCProperties), 2);
        pdf_dict_put_array(ctx, properties, PDF_NAME(OCGs), count);
        pdf_obj* config = pdf_dict_put_dict(ctx, properties, PDF_NAME(D), 3);
        pdf_dict_put_array(ctx, config, PDF_NAME(ON), count);
        pdf_dict_put_array(ctx, config, PDF_NAME(OFF), count);
    }
    pdf_obj* all = pdf_dict_get(ctx, properties, PDF_NAME(OCGs));
    pdf_obj* config = pdf_dict_get(ctx, properties, PDF_NAME(D));
    for (int i = 0; i < count; ++i) {
        pdf_obj* layer = pdf_array_get(ctx, layers, i);
        if (!pdf_is_indirect(ctx, layer))
            continue;
        const bool hidden = pdf_is_ocg_hidden(ctx, source.document, nullptr, "Print", layer);
        pdf_obj* copy = source.copier->Copy(layer);
        pdf_array_push(ctx, all, copy);
        pdf_array_push_drop(ctx, pdf_dict_get(ctx, config, hidden ? PDF_NAME(OFF) : PDF_NAME(ON)), copy);
    }
}

pdf_obj* PageForms::FormOf(fz_context* ctx, pdf_page* page, int what)
{
    const auto key = std::make_tuple(page->doc, pdf_to_num(ctx, page->obj), what);
    if (auto found = m_forms.find(key); found != m_forms.end())
        return found->second;
    Source& source = SourceOf(ctx, page->doc);
    fz_rect box;
    fz_matrix toPage;
    pdf_page_transform(ctx, page, &box, &toPage);
    pdf_obj* content = nullptr;
    pdf_obj* xobjects = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* drawing = nullptr;
    pdf_obj* form = nullptr;
    fz_var(content);
    fz_var(xobjects);
    fz_var(resources);
    fz_var(drawing);
    fz_var(form);
    fz_try(ctx)
    {
        if (what != PD_PRINT_FORM_FIELDS_ONLY)
            content = ContentForm(ctx, source, page, box);
        xobjects = pdf_new_dict(ctx, m_target, 4);
        drawing = fz_new_buffer(ctx, 256);
        if (content) {
            pdf_dict_puts(ctx, xobjects, "P", content);
            fz_append_string(ctx, drawing, "q /P Do Q\n");
        }
        AddAnnotations(ctx, source, page, what, xobjects, drawing);
        if (content && pdf_dict_len(ctx, xobjects) == 1) {
            form = pdf_keep_obj(ctx, content);  // nothing prints on top of the page's own content
        } else {
            resources = pdf_new_dict(ctx, m_target, 1);
            pdf_dict_put(ctx, resources, PDF_NAME(XObject), xobjects);
            form = pdf_new_xobject(ctx, m_target, box, fz_identity, resources, drawing);
        }
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, drawing);
        pdf_drop_obj(ctx, resources);
        pdf_drop_obj(ctx, xobjects);
        pdf_drop_obj(ctx, content);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, form);
        fz_rethrow(ctx);
    }
    m_forms.emplace(key, form);
    return form;
}

// The page's content as a form of its own. A single content stream (also one alone in an array,
// as many TeX producers write it) keeps its encoded bytes and filters; several are decoded and
// joined, since a form has one stream.
pdf_obj* PageForms::ContentForm(fz_context* ctx, Source& source, pdf_page* page, fz_rect box)
{
    pdf_obj* contents = pdf_page_contents(ctx, page);
    if (pdf_is_array(ctx, contents) && pdf_array_len(ctx, contents) == 1)
        contents = pdf_array_get(ctx, contents, 0);
    pdf_obj* resources = pdf_page_resources(ctx, page);
    pdf_obj* group = pdf_page_group(ctx, page);
    pdf_obj* dict = pdf_new_dict(ctx, m_target, 8);
    fz_buffer* bytes = nullptr;
    fz_buffer* part = nullptr;
    pdf_obj* form = nullptr;
    fz_var(bytes);
    fz_var(part);
    fz_var(form);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Form));
        pdf_dict_put_rect(ctx, dict, PDF_NAME(BBox), box);
        if (resources)
            pdf_dict_put_drop(ctx, dict, PDF_NAME(Resources), source.copier->Copy(resources));
        if (group)
            pdf_dict_put_drop(ctx, dict, PDF_NAME(Group), source.copier->Copy(group));
        int encoded = 0;
        if (pdf_is_stream(ctx, contents)) {
            bytes = pdf_load_raw_stream(ctx, contents);
            for (pdf_obj* key : {PDF_NAME(Filter), PDF_NAME(DecodeParms)})
                if (pdf_obj* value = pdf_dict_get(ctx, contents, key))
                    pdf_dict_put_drop(ctx, dict, key, source.copier->Copy(value));
            encoded = 1;
        } else {
            bytes = fz_new_buffer(ctx, 4096);
            for (int i = 0, n = pdf_array_len(ctx, contents); i < n; ++i) {
                pdf_obj* stream = pdf_array_get(ctx, contents, i);
                if (!pdf_is_stream(ctx, stream))
                    continue;
                part = pdf_load_stream(ctx, stream);
                fz_append_buffer(ctx, bytes, part);
                fz_drop_buffer(ctx, part);
                part = nullptr;
                fz_append_byte(ctx, bytes, '\n');
            }
        }
        form = pdf_add_stream(ctx, m_target, bytes, dict, encoded);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, part);
        fz_drop_buffer(ctx, bytes);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return form;
}

// Each annotation that prints is drawn through its appearance stream, copied as it is, placed
// where MuPDF places it on the page.
void PageForms::AddAnnotations(fz_context* ctx, Source& source, pdf_page* page, int what, pdf_obj* xobjects,
                               fz_buffer* content)
{
    int count = 0;
    const auto add = [&](pdf_annot* annot) {
        if (!AnnotPrints(ctx, annot, what))
            return;
        pdf_obj* appearance = pdf_annot_ap(ctx, annot);
        if (!pdf_is_stream(ctx, appearance))
            return;
        fz_matrix placed = pdf_annot_transform(ctx, annot);
        if (pdf_annot_flags(ctx, annot) & PDF_ANNOT_IS_NO_ROTATE)
            placed = fz_concat(placed, UnturnedOnPage(ctx, page, annot));
        const std::string name = "A" + std::to_string(count++);
        pdf_dict_puts_drop(ctx, xobjects, name.c_str(), source.copier->Copy(appearance));
        fz_append_printf(ctx, content, "q %g %g %g %g %g %g cm /%s Do Q\n", placed.a, placed.b, placed.c, placed.d,
                         placed.e, placed.f, name.c_str());
    };
    // Form fields come last, above the other annotations, as on screen.
    for (pdf_annot* annot = pdf_first_annot(ctx, page); annot; annot = pdf_next_annot(ctx, annot))
        add(annot);
    for (pdf_annot* widget = pdf_first_widget(ctx, page); widget; widget = pdf_next_widget(ctx, widget))
        add(widget);
}

}  // namespace orvend::engine
