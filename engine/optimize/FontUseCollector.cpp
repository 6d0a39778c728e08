#include "engine/optimize/FontUseCollector.h"

#include "engine/content/MuCall.h"
#include "engine/content/TextObjects.h"

namespace orvend::engine::optimize {
namespace {

using content::MuCall;

// Stands for a font name the resources do not hold: MuPDF shows such text with a stand-in, so
// none of the document's fonts is drawn by it.
char g_unknownFont;
pdf_obj* const kUnknownFont = reinterpret_cast<pdf_obj*>(&g_unknownFont);

struct UseProcessor {
    pdf_processor super;
    FontUseCollector* collector;
};

FontUseCollector& C(pdf_processor* proc)
{
    return *reinterpret_cast<UseProcessor*>(proc)->collector;
}

// The callbacks run inside MuPDF: nothing may be thrown through it. A failure makes the answer
// unsure, which keeps every font whole.
template <typename F>
void Guarded(pdf_processor* proc, F&& f)
{
    try {
        f();
    } catch (...) {
        C(proc).MarkUnsure();
    }
}

void SetUp(UseProcessor* p)
{
    pdf_processor& s = p->super;
    s.usage = nullptr;  // every optional content group counts as shown: hidden layers keep their glyphs
    s.op_q = [](fz_context*, pdf_processor* proc) { Guarded(proc, [&] { C(proc).Save(); }); };
    s.op_Q = [](fz_context*, pdf_processor* proc) { Guarded(proc, [&] { C(proc).Restore(); }); };
    s.op_Tf = [](fz_context*, pdf_processor* proc, const char* name, pdf_font_desc*, float) {
        Guarded(proc, [&] { C(proc).SelectFont(name); });
    };
    s.op_Tj = [](fz_context*, pdf_processor* proc, char* text, size_t length) {
        Guarded(proc, [&] { C(proc).ShowText(reinterpret_cast<unsigned char*>(text), length); });
    };
    s.op_squote = s.op_Tj;
    s.op_dquote = [](fz_context*, pdf_processor* proc, float, float, char* text, size_t length) {
        Guarded(proc, [&] { C(proc).ShowText(reinterpret_cast<unsigned char*>(text), length); });
    };
    s.op_TJ = [](fz_context*, pdf_processor* proc, pdf_obj* array) {
        Guarded(proc, [&] { C(proc).ShowArray(array); });
    };
}

bool IsType(fz_context* ctx, pdf_obj* dict, pdf_obj* key, pdf_obj* name)
{
    return pdf_name_eq(ctx, pdf_dict_get(ctx, dict, key), name);
}

}  // namespace

FontUseCollector::FontUseCollector(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc) {}

FontUseCollector::~FontUseCollector()
{
    for (auto& [font, use] : m_uses)
        pdf_drop_font(m_ctx, use.desc);
}

bool FontUseCollector::Collect(const Step& step)
{
    int pages = 0;
    MuCall(m_ctx, [&] { pages = pdf_count_pages(m_ctx, m_doc); });
    for (int i = 0; i < pages; ++i) {
        if (!step(i, pages))
            return false;
        CollectPage(i);
    }
    CollectFormFields();
    return true;
}

void FontUseCollector::CollectPage(int index)
{
    pdf_obj* page = nullptr;
    pdf_obj* resources = nullptr;
    pdf_obj* annots = nullptr;
    MuCall(m_ctx, [&] {
        page = pdf_lookup_page_obj(m_ctx, m_doc, index);
        resources = pdf_dict_get_inheritable(m_ctx, page, PDF_NAME(Resources));
        annots = pdf_dict_get(m_ctx, page, PDF_NAME(Annots));
    });
    m_pending.emplace_back(pdf_dict_get(m_ctx, page, PDF_NAME(Contents)), resources);
    for (int i = 0, n = pdf_array_len(m_ctx, annots); i < n; ++i)
        CollectAnnotation(pdf_array_get(m_ctx, annots, i), resources);
    ReadPending();
}

// Every appearance of every state: the one shown now is not the only one a reader may show.
void FontUseCollector::CollectAnnotation(pdf_obj* annot, pdf_obj* pageResources)
{
    pdf_obj* appearances = pdf_dict_get(m_ctx, annot, PDF_NAME(AP));
    const bool keep = TakesNewText(annot);
    for (pdf_obj* kind : {PDF_NAME(N), PDF_NAME(R), PDF_NAME(D)}) {
        pdf_obj* entry = pdf_dict_get(m_ctx, appearances, kind);
        std::vector<pdf_obj*> streams;
        if (pdf_is_stream(m_ctx, entry)) {
            streams.push_back(entry);
        } else {
            for (int i = 0, n = pdf_dict_len(m_ctx, entry); i < n; ++i) {
                if (pdf_is_stream(m_ctx, pdf_dict_get_val(m_ctx, entry, i)))
                    streams.push_back(pdf_dict_get_val(m_ctx, entry, i));
            }
        }
        for (pdf_obj* stream : streams) {
            Queue(stream, pageResources);
            if (keep)
                KeepFontsOf(stream, 0);
        }
    }
}

// A field that takes new text draws it with the form's default fonts, or a reader rebuilds it
// with the font of its appearance: none of them may lose glyphs.
void FontUseCollector::CollectFormFields()
{
    pdf_obj* form = nullptr;
    MuCall(m_ctx, [&] { form = pdf_dict_getp(m_ctx, pdf_trailer(m_ctx, m_doc), "Root/AcroForm"); });
    pdf_obj* fonts = pdf_dict_getp(m_ctx, form, "DR/Font");
    for (int i = 0, n = pdf_dict_len(m_ctx, fonts); i < n; ++i)
        m_kept.insert(pdf_resolve_indirect(m_ctx, pdf_dict_get_val(m_ctx, fonts, i)));
}

bool FontUseCollector::TakesNewText(pdf_obj* widget) const
{
    if (!IsType(m_ctx, widget, PDF_NAME(Subtype), PDF_NAME(Widget)))
        return false;
    pdf_obj* type = nullptr;
    int flags = -1;
    pdf_obj* field = widget;
    for (int depth = 0; field && depth < 32; ++depth, field = pdf_dict_get(m_ctx, field, PDF_NAME(Parent))) {
        if (!type)
            type = pdf_dict_get(m_ctx, field, PDF_NAME(FT));
        if (flags < 0 && pdf_is_int(m_ctx, pdf_dict_get(m_ctx, field, PDF_NAME(Ff))))
            flags = pdf_dict_get_int(m_ctx, field, PDF_NAME(Ff));
    }
    const bool readOnly = flags > 0 && (flags & 1);
    return !readOnly && (pdf_name_eq(m_ctx, type, PDF_NAME(Tx)) || pdf_name_eq(m_ctx, type, PDF_NAME(Ch)));
}

void FontUseCollector::KeepFontsOf(pdf_obj* stream, int depth)
{
    pdf_obj* resources = pdf_dict_get(m_ctx, stream, PDF_NAME(Resources));
    pdf_obj* fonts = pdf_dict_get(m_ctx, resources, PDF_NAME(Font));
    for (int i = 0, n = pdf_dict_len(m_ctx, fonts); i < n; ++i)
        m_kept.insert(pdf_resolve_indirect(m_ctx, pdf_dict_get_val(m_ctx, fonts, i)));
    pdf_obj* forms = pdf_dict_get(m_ctx, resources, PDF_NAME(XObject));
    for (int i = 0, n = pdf_dict_len(m_ctx, forms); i < n && depth < 8; ++i)
        KeepFontsOf(pdf_dict_get_val(m_ctx, forms, i), depth + 1);
}

void FontUseCollector::Queue(pdf_obj* stream, pdf_obj* inheritedResources)
{
    pdf_obj* own = pdf_dict_get(m_ctx, stream, PDF_NAME(Resources));
    m_pending.emplace_back(stream, own ? own : inheritedResources);
}

void FontUseCollector::ReadPending()
{
    while (!m_pending.empty()) {
        const auto [stream, resources] = m_pending.back();
        m_pending.pop_back();
        const auto key = std::make_pair(pdf_resolve_indirect(m_ctx, stream), pdf_resolve_indirect(m_ctx, resources));
        if (!key.first || !m_readStreams.insert(key).second)
            continue;
        ReadStream(stream, resources);
        VisitResources(resources);
    }
}

void FontUseCollector::ReadStream(pdf_obj* stream, pdf_obj* resources)
{
    m_resources = resources;
    m_fontStack.assign(1, nullptr);
    UseProcessor* processor = nullptr;
    MuCall(m_ctx, [&] {
        processor = static_cast<UseProcessor*>(pdf_new_processor(m_ctx, sizeof(UseProcessor)));
    });
    processor->collector = this;
    SetUp(processor);
    try {
        MuCall(m_ctx, [&] {
            pdf_process_contents(m_ctx, &processor->super, m_doc, resources, stream, nullptr);
            pdf_close_processor(m_ctx, &processor->super);
        });
    } catch (const content::MuPdfError&) {
        // A stream MuPDF cannot read shows nothing it could tell us about.
        m_unsure = true;
    }
    pdf_drop_processor(m_ctx, &processor->super);
}

// Forms, tiling patterns, soft masks and Type3 glyphs the resources name, each read with its own
// resources or, lacking them, with these.
void FontUseCollector::VisitResources(pdf_obj* resources)
{
    resources = pdf_resolve_indirect(m_ctx, resources);
    if (!resources || !m_visitedResources.insert(resources).second)
        return;
    pdf_obj* forms = pdf_dict_get(m_ctx, resources, PDF_NAME(XObject));
    for (int i = 0, n = pdf_dict_len(m_ctx, forms); i < n; ++i) {
        pdf_obj* form = pdf_dict_get_val(m_ctx, forms, i);
        if (IsType(m_ctx, form, PDF_NAME(Subtype), PDF_NAME(Form)))
            Queue(form, resources);
    }
    pdf_obj* patterns = pdf_dict_get(m_ctx, resources, PDF_NAME(Pattern));
    for (int i = 0, n = pdf_dict_len(m_ctx, patterns); i < n; ++i) {
        pdf_obj* pattern = pdf_dict_get_val(m_ctx, patterns, i);
        if (pdf_dict_get_int(m_ctx, pattern, PDF_NAME(PatternType)) == 1 && pdf_is_stream(m_ctx, pattern))
            Queue(pattern, resources);
    }
    pdf_obj* states = pdf_dict_get(m_ctx, resources, PDF_NAME(ExtGState));
    for (int i = 0, n = pdf_dict_len(m_ctx, states); i < n; ++i) {
        pdf_obj* group = pdf_dict_getp(m_ctx, pdf_dict_get_val(m_ctx, states, i), "SMask/G");
        if (pdf_is_stream(m_ctx, group))
            Queue(group, resources);
    }
    pdf_obj* fonts = pdf_dict_get(m_ctx, resources, PDF_NAME(Font));
    for (int i = 0, n = pdf_dict_len(m_ctx, fonts); i < n; ++i) {
        pdf_obj* font = pdf_dict_get_val(m_ctx, fonts, i);
        if (!IsType(m_ctx, font, PDF_NAME(Subtype), PDF_NAME(Type3)))
            continue;
        pdf_obj* own = pdf_dict_get(m_ctx, font, PDF_NAME(Resources));
        pdf_obj* procs = pdf_dict_get(m_ctx, font, PDF_NAME(CharProcs));
        for (int j = 0, m = pdf_dict_len(m_ctx, procs); j < m; ++j)
            m_pending.emplace_back(pdf_dict_get_val(m_ctx, procs, j), own ? own : resources);
    }
}

void FontUseCollector::SelectFont(const char* name)
{
    pdf_obj* entry = pdf_dict_gets(m_ctx, pdf_dict_get(m_ctx, m_resources, PDF_NAME(Font)), name);
    pdf_obj* font = pdf_resolve_indirect(m_ctx, entry);
    if (!pdf_is_dict(m_ctx, font)) {
        m_fontStack.back() = kUnknownFont;
        return;
    }
    Use& use = m_uses[font];
    if (!use.tried) {
        use.tried = true;
        use.number = pdf_is_indirect(m_ctx, entry) ? pdf_to_num(m_ctx, entry) : 0;
        use.desc = content::LoadFont(m_ctx, m_doc, font);
    } else if (!pdf_is_indirect(m_ctx, entry)) {
        use.number = 0;
    }
    m_fontStack.back() = font;
}

void FontUseCollector::Restore()
{
    if (m_fontStack.size() > 1)
        m_fontStack.pop_back();
}

void FontUseCollector::ShowText(const unsigned char* bytes, size_t length)
{
    pdf_obj* font = m_fontStack.back();
    if (!font) {
        m_unsure = true;
        return;
    }
    if (font == kUnknownFont)
        return;
    Use& use = m_uses[font];
    if (!use.desc || !use.desc->encoding)
        return;
    unsigned char* s = const_cast<unsigned char*>(bytes);
    unsigned char* end = s + length;
    while (s < end) {
        unsigned int code = 0;
        const int taken = pdf_decode_cmap(use.desc->encoding, s, end, &code);
        s += taken > 0 ? taken : 1;
        const int cid = pdf_lookup_cmap(use.desc->encoding, code);
        use.cids.insert(cid < 0 ? 0 : cid);
    }
}

void FontUseCollector::ShowArray(pdf_obj* array)
{
    for (int i = 0, n = pdf_array_len(m_ctx, array); i < n; ++i) {
        pdf_obj* item = pdf_array_get(m_ctx, array, i);
        if (pdf_is_string(m_ctx, item))
            ShowText(reinterpret_cast<const unsigned char*>(pdf_to_str_buf(m_ctx, item)), pdf_to_str_len(m_ctx, item));
    }
}

}  // namespace orvend::engine::optimize
