#include "engine/fonts/PageTextReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/content/ContentParser.h"
#include "engine/fonts/FontRegistry.h"

namespace orvend::engine {
namespace {

struct GlyphKey {
    const fz_font* font;
    long x, y;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const
    {
        return std::hash<const void*>()(k.font) ^ (std::hash<long>()(k.x) * 31) ^ (std::hash<long>()(k.y) * 1000003);
    }
};

enum DrawKind : unsigned { kFill = 1, kStroke = 2, kClip = 4, kInvisible = 8, kInForm = 16, kInSealedForm = 32 };

struct GlyphRecord {
    int glyph = -1;
    fz_matrix trm = fz_identity;
    unsigned kinds = 0;
};

struct DrawnGlyph {
    GlyphKey key;
    GlyphRecord record;  // kinds: how this drawing painted it
};

// The places glyphs were drawn at, each once: an open-addressed table over one array (the page's
// thousands of glyphs without a node each).
class PlaceTable {
public:
    explicit PlaceTable(size_t count)
    {
        size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        m_slots.assign(capacity, -1);
        m_places.reserve(count);
    }
    // The record of the place, made empty (kinds 0) when it is new.
    GlyphRecord& At(const GlyphKey& key)
    {
        int& slot = Slot(key);
        if (slot < 0) {
            slot = static_cast<int>(m_places.size());
            m_places.push_back(DrawnPlace{key, GlyphRecord{}});
        }
        return m_places[static_cast<size_t>(slot)].record;
    }
    const GlyphRecord* Find(const GlyphKey& key)
    {
        const int slot = Slot(key);
        return slot < 0 ? nullptr : &m_places[static_cast<size_t>(slot)].record;
    }

private:
    struct DrawnPlace {
        GlyphKey key;
        GlyphRecord record;
    };
    int& Slot(const GlyphKey& key)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = GlyphKeyHash()(key) & mask;; i = (i + 1) & mask) {
            int& slot = m_slots[i];
            if (slot < 0 || m_places[static_cast<size_t>(slot)].key == key)
                return slot;
        }
    }

    std::vector<int> m_slots;  // index into m_places, -1 when free
    std::vector<DrawnPlace> m_places;
};

long Quantise(float value)
{
    return std::lround(value * 64);
}

// A device that notes, for every glyph drawn, where it was drawn, its glyph id, text matrix and
// how it was painted, and hands the text on to the structured-text device of the same run, so
// that both see the same glyphs at the same places from one interpretation of the page. The
// glyphs are listed as drawn (the look-up by place is made when the sources are wanted), and
// every font met is held, so that no font the text was read in is freed while the reading lives.
struct RecorderDevice {
    fz_device super;
    std::vector<DrawnGlyph>* glyphs;
    std::vector<fz_font*>* fonts;
    fz_device* text;  // the structured-text device, which takes nothing but text
    bool failed;
    int formDepth;  // form XObjects being run
    int sealedDepth;  // of those, forms whose content cannot be opened into the page's (FormIsSealed)
};

RecorderDevice* Recorder(fz_device* device)
{
    return reinterpret_cast<RecorderDevice*>(device);
}

void RecordText(fz_context* ctx, fz_device* device, const fz_text* text, fz_matrix ctm, unsigned kind)
{
    auto* recorder = Recorder(device);
    if (recorder->formDepth > 0)
        kind |= kInForm;
    if (recorder->sealedDepth > 0)
        kind |= kInSealedForm;
    try {
        for (const fz_text_span* span = text->head; span; span = span->next) {
            std::vector<fz_font*>& fonts = *recorder->fonts;
            if (std::find(fonts.begin(), fonts.end(), span->font) == fonts.end()) {
                fonts.reserve(fonts.size() + 1);
                fonts.push_back(fz_keep_font(ctx, span->font));
            }
            fz_matrix tm = span->trm;
            for (int i = 0; i < span->len; ++i) {
                tm.e = span->items[i].x;
                tm.f = span->items[i].y;
                const fz_matrix trm = fz_concat(tm, ctm);
                recorder->glyphs->push_back(DrawnGlyph{GlyphKey{span->font, Quantise(trm.e), Quantise(trm.f)},
                                                       GlyphRecord{span->items[i].gid, trm, kind}});
            }
        }
    } catch (...) {
        recorder->failed = true;
    }
}

// The handlers below call the text device's own handler, not fz_fill_text and its kin: the
// clip bookkeeping (and the bounds of clipping text it takes) was done once, for this device.
void ReadFilledText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* colorspace,
              const float* color, float alpha, fz_color_params params)
{
    RecordText(ctx, dev, text, ctm, kFill);
    fz_device* out = Recorder(dev)->text;
    if (out->fill_text)
        out->fill_text(ctx, out, text, ctm, colorspace, color, alpha, params);
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* colorspace, const float* color, float alpha, fz_color_params params)
{
    RecordText(ctx, dev, text, ctm, kStroke);
    fz_device* out = Recorder(dev)->text;
    if (out->stroke_text)
        out->stroke_text(ctx, out, text, stroke, ctm, colorspace, color, alpha, params);
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor)
{
    RecordText(ctx, dev, text, ctm, kClip);
    fz_device* out = Recorder(dev)->text;
    if (out->clip_text)
        out->clip_text(ctx, out, text, ctm, scissor);
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor)
{
    RecordText(ctx, dev, text, ctm, kClip);
    fz_device* out = Recorder(dev)->text;
    if (out->clip_stroke_text)
        out->clip_stroke_text(ctx, out, text, stroke, ctm, scissor);
}

void IgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm)
{
    RecordText(ctx, dev, text, ctm, kInvisible);
    fz_device* out = Recorder(dev)->text;
    if (out->ignore_text)
        out->ignore_text(ctx, out, text, ctm);
}

// The run processor's handler of form XObjects, and the recorder of the run, so that glyphs drawn
// by a form are told apart from the page's own (the same font may serve both).
thread_local RecorderDevice* t_recorder = nullptr;
thread_local void (*t_runForm)(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*) = nullptr;

// A form whose drawing is not the same as its content drawn in its place: a transparency group
// (its content is composited apart, then as one), one under optional content (shown or hidden as
// a whole), or one nested deeper than the page's content is opened up.
bool FormIsSealed(fz_context* ctx, pdf_obj* form, int depth)
{
    return depth > content::kMaxOpenedFormDepth || pdf_dict_get(ctx, form, PDF_NAME(Group)) ||
        pdf_dict_get(ctx, form, PDF_NAME(OC));
}

void RunForm(fz_context* ctx, pdf_processor* processor, const char* name, pdf_obj* form, pdf_obj* pageResources)
{
    const int sealed = FormIsSealed(ctx, form, t_recorder->formDepth + 1) ? 1 : 0;
    ++t_recorder->formDepth;
    t_recorder->sealedDepth += sealed;
    fz_try(ctx)
    {
        t_runForm(ctx, processor, name, form, pageResources);
    }
    fz_always(ctx)
    {
        --t_recorder->formDepth;
        t_recorder->sealedDepth -= sealed;
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// Interprets the page's content once, as MuPDF's run of the page's content does (its default
// colour spaces, the "View" usage, the bounded work's cookie), through the recorder into the
// structured-text device textDevice. Throws what MuPDF throws, but for a run stopped by the
// cookie (as MuPDF's run of a page does); recorded is false when memory ran out for the record.
void RunRecording(fz_context* ctx, pdf_document* doc, pdf_page* page, fz_device* textDevice,
                  std::vector<DrawnGlyph>& glyphs, std::vector<fz_font*>& fonts, bool& recorded)
{
    RecorderDevice* device = nullptr;
    pdf_processor* processor = nullptr;
    fz_default_colorspaces* colorspaces = nullptr;
    fz_var(device);
    fz_var(processor);
    fz_var(colorspaces);
    fz_try(ctx)
    {
        device = fz_new_derived_device(ctx, RecorderDevice);
        device->glyphs = &glyphs;
        device->fonts = &fonts;
        device->text = textDevice;
        device->failed = false;
        device->formDepth = 0;
        device->sealedDepth = 0;
        device->super.fill_text = ReadFilledText;
        device->super.stroke_text = StrokeText;
        device->super.clip_text = ClipText;
        device->super.clip_stroke_text = ClipStrokeText;
        device->super.ignore_text = IgnoreText;
        colorspaces = pdf_load_default_colorspaces(ctx, doc, page);
        fz_matrix ctm;
        pdf_page_transform(ctx, page, nullptr, &ctm);
        fz_cookie* cookie = CurrentWorkCookie();
        processor = pdf_new_run_processor(ctx, &device->super, ctm, "View", nullptr, colorspaces, cookie);
        t_recorder = device;
        t_runForm = processor->op_Do_form;
        processor->op_Do_form = RunForm;
        pdf_process_contents(ctx, processor, doc, pdf_page_resources(ctx, page), pdf_page_contents(ctx, page), cookie);
        pdf_close_processor(ctx, processor);
        fz_close_device(ctx, &device->super);
        recorded = !device->failed;
    }
    fz_always(ctx)
    {
        pdf_drop_processor(ctx, processor);
        fz_drop_device(ctx, reinterpret_cast<fz_device*>(device));
        fz_drop_default_colorspaces(ctx, colorspaces);
        t_recorder = nullptr;
        t_runForm = nullptr;
    }
    fz_catch(ctx)
    {
        recorded = false;
        if (fz_caught(ctx) != FZ_ERROR_ABORT)
            fz_rethrow(ctx);
    }
}

// The fonts the page's resources name, by the MuPDF font that draws their text.
struct PageFont {
    FontPtr font;
};

struct FontTable {
    std::map<const fz_font*, PageFont> byPointer;
    std::map<std::string, PageFont> byDigest;  // name and program digest, for fonts loaded anew
    std::vector<pdf_font_desc*> held;  // keeps MuPDF's fonts loaded while the page is read
};

std::string DigestKey(fz_context* ctx, fz_font* font)
{
    unsigned char digest[16] = {};
    bool ok = true;
    fz_try(ctx)
    {
        fz_font_digest(ctx, font, digest);
    }
    fz_catch(ctx)
    {
        ok = false;
    }
    if (!ok)
        return {};
    return std::string(fz_font_name(ctx, font)) + '/' +
        std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

void AddFont(fz_context* ctx, pdf_document* doc, FontRegistry& registry, pdf_obj* fontDict, pdf_obj* resources,
             FontTable& table)
{
    pdf_font_desc* desc = nullptr;
    fz_var(desc);
    fz_try(ctx)
    {
        desc = pdf_load_font(ctx, doc, resources, fontDict);
    }
    fz_catch(ctx)
    {
        return;
    }
    table.held.push_back(desc);
    FontPtr font = registry.DocumentFontFor(ctx, doc, fontDict, resources);
    if (!font)
        return;
    table.byPointer[desc->font].font = font;
    const std::string digest = DigestKey(ctx, desc->font);
    if (!digest.empty())
        table.byDigest[digest].font = font;
}

void CollectFonts(fz_context* ctx, pdf_document* doc, FontRegistry& registry, pdf_obj* resources, int depth,
                  std::set<int>& visited, FontTable& table)
{
    if (!resources || depth > 8)
        return;
    pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
    for (int i = 0; i < pdf_dict_len(ctx, fonts); ++i)
        AddFont(ctx, doc, registry, pdf_dict_get_val(ctx, fonts, i), resources, table);
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    for (int i = 0; i < pdf_dict_len(ctx, xobjects); ++i) {
        pdf_obj* xobject = pdf_dict_get_val(ctx, xobjects, i);
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form)))
            continue;
        const int number = pdf_to_num(ctx, xobject);
        if (number > 0 && !visited.insert(number).second)
            continue;
        CollectFonts(ctx, doc, registry, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), depth + 1, visited, table);
    }
}

// What the structured-text pass saw of each character.
struct StextChar {
    const fz_font* font = nullptr;
    fz_point origin{};
    float size = 0;
    int rgb = 0;
    bool zeroWidth = false;
    bool vertical = false;
    bool lineEnd = true;
};

const PageFont* FindFont(fz_context* ctx, FontTable& table, const fz_font* font,
                         std::map<const fz_font*, std::string>& digests)
{
    if (auto it = table.byPointer.find(font); it != table.byPointer.end())
        return &it->second;
    auto digest = digests.find(font);
    if (digest == digests.end())
        digest = digests.emplace(font, DigestKey(ctx, const_cast<fz_font*>(font))).first;
    if (auto it = table.byDigest.find(digest->second); !digest->second.empty() && it != table.byDigest.end())
        return &it->second;
    return nullptr;
}

}  // namespace

struct PageTextReading::Pending {
    FontTable table;
    std::vector<fz_font*> fonts;  // every font the text was drawn in, held
    std::vector<DrawnGlyph> glyphs;
    std::vector<StextChar> seen;  // parallel to the layout's characters
    fz_matrix toPage = fz_identity;
    bool recorded = false;

    ~Pending()
    {
        fz_context* ctx = ThreadContext();
        if (!ctx)
            return;
        for (pdf_font_desc* desc : table.held)
            pdf_drop_font(ctx, desc);
        for (fz_font* font : fonts)
            fz_drop_font(ctx, font);
    }

    std::vector<CharSource> FindSources(fz_context* ctx) const;
};

PageTextReading::PageTextReading() = default;
PageTextReading::~PageTextReading() = default;

std::vector<CharSource> PageTextReading::Pending::FindSources(fz_context* ctx) const
{
    // The first drawing of a place gives its glyph and matrix; every drawing adds how it painted.
    PlaceTable placed(glyphs.size());
    for (const DrawnGlyph& drawn : glyphs) {
        GlyphRecord& record = placed.At(drawn.key);
        if (record.kinds == 0) {
            record.glyph = drawn.record.glyph;
            record.trm = drawn.record.trm;
        }
        record.kinds |= drawn.record.kinds;
    }
    FontTable& fontTable = const_cast<FontTable&>(table);
    std::map<const fz_font*, std::string> digests;
    std::vector<CharSource> sources(seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        const StextChar& s = seen[i];
        CharSource& source = sources[i];
        if (s.lineEnd)
            continue;
        const PageFont* font = FindFont(ctx, fontTable, s.font, digests);
        if (font)
            source.font = font->font;
        source.size = s.size;
        source.argb = 0xFF000000u | (static_cast<uint32_t>(s.rgb) & 0xFFFFFF);
        source.vertical = s.vertical;
        const fz_point origin = fz_transform_point(s.origin, toPage);
        source.origin = PointF{origin.x, origin.y};
        // MuPDF puts the later letters of a ligature where the ligature ends, which is where
        // the next glyph starts: that glyph is the next character's, not theirs.
        const bool ligatureTail = s.zeroWidth && i + 1 < seen.size() && !seen[i + 1].lineEnd &&
            seen[i + 1].font == s.font && Quantise(seen[i + 1].origin.x) == Quantise(s.origin.x) &&
            Quantise(seen[i + 1].origin.y) == Quantise(s.origin.y);
        const GlyphRecord* found =
            ligatureTail ? nullptr : placed.Find(GlyphKey{s.font, Quantise(s.origin.x), Quantise(s.origin.y)});
        if (found) {
            const GlyphRecord& record = *found;
            source.glyph = record.glyph;
            const fz_matrix trm = fz_concat(record.trm, toPage);
            const float size = s.size > 0 ? s.size : 1;
            source.a = trm.a / size;
            source.b = trm.b / size;
            source.c = trm.c / size;
            source.d = trm.d / size;
            source.clip = (record.kinds & kClip) != 0;
            source.inForm = (record.kinds & kInForm) != 0;
            source.inSealedForm = (record.kinds & kInSealedForm) != 0;
            // Text that only clips (render mode 7) paints nothing itself: what shows is what is
            // painted through it.
            if ((record.kinds & kInvisible) || (record.kinds & (kFill | kStroke | kClip)) == kClip)
                source.mode = RenderMode::Invisible;
            else if ((record.kinds & kFill) && (record.kinds & kStroke))
                source.mode = RenderMode::FillStroke;
            else if (record.kinds & kStroke)
                source.mode = RenderMode::Stroke;
        } else if (i > 0 && !seen[i - 1].lineEnd) {
            // No glyph of its own: a later letter of a ligature (no width) or a space the
            // extraction inferred from a gap (with width). It takes its neighbour's matrix.
            const CharSource& before = sources[i - 1];
            source.a = before.a;
            source.b = before.b;
            source.c = before.c;
            source.d = before.d;
            source.mode = before.mode;
            source.inForm = before.inForm;
            source.inSealedForm = before.inSealedForm;
            source.joined = s.zeroWidth && seen[i - 1].font == s.font && (before.glyph >= 0 || before.joined);
        }
    }
    return sources;
}

std::shared_ptr<const std::vector<CharSource>> PageTextReading::Sources()
{
    if (m_pending) {
        std::vector<CharSource> sources;
        fz_context* ctx = ThreadContext();
        try {
            if (ctx && m_layout && m_pending->recorded && m_pending->seen.size() == m_layout->chars.size())
                sources = m_pending->FindSources(ctx);
        } catch (const std::bad_alloc&) {
            sources.clear();
        }
        m_pending.reset();
        m_sources = std::make_shared<const std::vector<CharSource>>(std::move(sources));
    }
    return m_sources ? m_sources : std::make_shared<const std::vector<CharSource>>();
}

std::shared_ptr<PageTextReading> ReadPageText(fz_context* ctx, DocumentImpl& document, PageImpl& page)
{
    std::shared_ptr<PageTextReading> reading;
    try {
        reading = std::make_shared<PageTextReading>();
        reading->m_pending = std::make_unique<PageTextReading::Pending>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    pdf_document* doc = document.PdfDocument();
    pdf_page* pdfPage = page.PdfPage();
    if (!ctx || !doc || !pdfPage)
        return reading;

    PageTextReading::Pending& pending = *reading->m_pending;
    std::set<int> visited;
    pdf_obj* resources = pdf_page_resources(ctx, pdfPage);
    CollectFonts(ctx, doc, document.Fonts(), resources, 0, visited, pending.table);

    // One interpretation of the page, with the fonts held above, feeds both the structured text
    // and the glyph record, so that they see the same MuPDF fonts (a parsed display list may hold
    // fonts loaded before and dropped since).
    std::vector<StextChar>& seen = pending.seen;
    reading->m_layout = ExtractTextLayout(
        ctx, page.FzPage(), nullptr,
        [&seen](const fz_stext_char* ch, const fz_stext_line* line) {
            StextChar s;
            if (ch) {
                s.font = ch->font;
                s.origin = ch->origin;
                s.size = ch->size;
                s.rgb = ch->color;
                s.zeroWidth = std::fabs(ch->quad.lr.x - ch->quad.ll.x) < 0.001f &&
                    std::fabs(ch->quad.lr.y - ch->quad.ll.y) < 0.001f;
                s.vertical = line->wmode != 0;
                s.lineEnd = false;
            }
            seen.push_back(s);
        },
        [&](fz_context* runCtx, fz_device* textDevice) {
            RunRecording(runCtx, doc, pdfPage, textDevice, pending.glyphs, pending.fonts, pending.recorded);
        });
    pending.toPage = ToPageSpace(ctx, page.FzPage());
    return reading;
}

}  // namespace orvend::engine
