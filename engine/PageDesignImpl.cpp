/*
 * Keeps the settings of four page decorations (background, watermark, header and footer, Bates
 * numbers) and writes them into PDF pages or takes them out again. Setters fill the Element of a
 * kind and call Changed when the value is baked into an object that may already be cached. Apply
 * checks that there is content, StampPage builds or reuses a form, works out its matrix and
 * visibility group and adds the stamp, and PageChanged then tells the open page objects. The
 * caches name objects by document and number, so one design can stamp both its own document and
 * the preview document. NewPreviewPage needs SetEditing to be on first.
 */
#include "engine/PageDesignImpl.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageDictionary.h"
#include "engine/PageImpl.h"
#include "engine/PdfObjectCopier.h"
#include "engine/content/MuCall.h"
#include "engine/design/PageStamps.h"
#include "engine/design/StampForms.h"
#include "engine/fonts/FontRegistry.h"

namespace orvend::engine {
namespace {

using content::MuCall;

// The visible area of a page as the reader sees it (rotation applied), and the matrix from that
// upright space (origin bottom left, y up) to the page's own space.
struct PageFrame {
    float width = 0, height = 0;
    fz_matrix toPage = fz_identity;
};

// Runs through MuCall, so a MuPDF failure leaves as a C++ exception and no half-filled frame is
// returned. A 612 x 792 page with a rotation of 90 gives a width of 792 and a height of 612.
PageFrame FrameOf(fz_context* ctx, pdf_page* page)
{
    PageFrame frame;
    MuCall(ctx, [&] {
        fz_rect box;
        fz_matrix ctm;
        pdf_page_transform(ctx, page, &box, &ctm);
        const fz_rect shown = fz_transform_rect(box, ctm);
        frame.width = shown.x1 - shown.x0;
        frame.height = shown.y1 - shown.y0;
        // MuPDF's page transform leads to a space whose y grows downwards. The flip sends an
        // upright point (x, y) to (x0 + x, y1 - y) in that space, and the inverted page matrix
        // then leads back to the page's own coordinates. fz_concat applies its first argument
        // first, so the two can't be swapped.
        const fz_matrix flip = fz_make_matrix(1, 0, 0, -1, shown.x0, shown.y1);
        frame.toPage = fz_concat(flip, fz_invert_matrix(ctm));
    });
    return frame;
}

// Turns a colour with red in the low byte into opaque ARGB by swapping red and blue: 0x0000FF
// becomes 0xFFFF0000. Negative values, such as the -1 for "no colour", come out as opaque black.
uint32_t ArgbOf(int colorref)
{
    const uint32_t c = colorref < 0 ? 0 : static_cast<uint32_t>(colorref);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Splits at line feeds and strips one carriage return from the end of each line. Empty lines in
// the middle are kept as spacing, a final line feed adds no extra line ("a\n" gives one line), and
// an empty text gives none.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Null and the empty string are stored alike, so a getter that returns the stored text directly
// gives "" after null was set.
void Store(const char* value, std::string& into)
{
    into = value ? value : "";
}

}  // namespace

PageDesignImpl::PageDesignImpl(DocumentImpl* document) : m_document(document)
{
    // A background starts out behind the page content and without a colour, which HasContent reads
    // as nothing to draw. A watermark starts with larger text than the 12 of the other kinds.
    m_elements[PD_DESIGN_BACKGROUND].onTop = 0;
    m_elements[PD_DESIGN_BACKGROUND].color = -1;
    m_elements[PD_DESIGN_WATERMARK].size = 48;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The date in the texts is today's local date until SetDate is called. std::tm counts years
    // from 1900 and months from 0, hence the two corrections.
    SetDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

PageDesignImpl::~PageDesignImpl()
{
    DropPreview();
}

// Releases the preview document, but only once none of its pages is alive, because those pages
// still use it. Until then m_preview stays set, and a later call tries again.
void PageDesignImpl::DropPreview()
{
    if (!m_preview)
        return;
    DocumentImpl* preview = DocumentImpl::From(m_preview);
    if (preview && !preview->LivePages().empty())
        return;  // a preview window still holds a page: let go with the next chance
    // Entries that point into the preview must go before it is released: a later document could
    // get the same address and would then pass the pointer comparison in ReuseCached.
    for (Cached* cached : {&m_forms[0], &m_forms[1], &m_forms[2], &m_forms[3], &m_groups[0], &m_groups[1],
                           &m_groups[2], &m_groups[3]})
        if (preview && cached->doc == preview->PdfDocument())
            *cached = Cached{};
    PDSDK_ReleaseDocument(m_preview);
    m_preview = nullptr;
}

// The range check for the setters and getters: they do nothing or return a default when this gives
// null for an unknown kind.
PageDesignImpl::Element* PageDesignImpl::ElementOf(int kind)
{
    return kind >= 0 && kind < 4 ? &m_elements[static_cast<size_t>(kind)] : nullptr;
}

// Forgets the form and group of a kind so that the next Apply writes new ones. Objects already
// written stay in their documents, so pages stamped earlier keep their look.
void PageDesignImpl::Changed(int kind)
{
    if (kind >= 0 && kind < 4) {
        m_forms[static_cast<size_t>(kind)] = Cached{};
        m_groups[static_cast<size_t>(kind)] = Cached{};
    }
}

// Switching editing off also lets the preview document go; NewPreviewPage returns null until
// editing is on again.
void PageDesignImpl::SetEditing(int on)
{
    m_editing = on ? 1 : 0;
    if (!m_editing)
        DropPreview();
}

// Gives null once the document object has no PDF document behind it, even though the pointer to
// the object is still held.
IPD_Document* PageDesignImpl::GetDocument()
{
    return m_document && m_document->PdfDocument() ? m_document : nullptr;
}

void PageDesignImpl::SetFont(int kind, IPD_Font* font, const char* face, float size, int charset, int flags)
{
    Element* e = ElementOf(kind);
    if (!e)
        return;
    // The element shares ownership of the font, so the font outlives the caller's own reference. A
    // null font clears the earlier one.
    e->font = font ? FontFrom(font)->shared_from_this() : nullptr;
    // An explicit face name wins over the font's family name. With neither given, the earlier name
    // stays, and a size of zero or less likewise keeps the earlier size.
    if (face)
        e->face = face;
    else if (font)
        e->face = font->GetFamilyName();
    if (size > 0)
        e->size = size;
    e->charset = charset;
    e->flags = flags;
    Changed(kind);
}

IPD_Font* PageDesignImpl::GetFont(int kind, float* size, int* charset, int* flags)
{
    Element* e = ElementOf(kind);
    if (!e)
        return nullptr;
    if (size)
        *size = e->size;
    if (charset)
        *charset = e->charset;
    if (flags)
        *flags = e->flags;
    // This is a plain pointer without a reference of its own; the element keeps the font alive
    // only until its font is replaced.
    return e->font.get();
}

const char* PageDesignImpl::GetFontName(int kind)
{
    Element* e = ElementOf(kind);
    return e ? e->face.c_str() : "";
}

int PageDesignImpl::GetFixedPrint(int /*kind*/)
{
    return 0;
}

void PageDesignImpl::SetColor(int kind, int colorref)
{
    if (Element* e = ElementOf(kind)) {
        e->color = colorref;
        Changed(kind);
    }
}

int PageDesignImpl::GetColor(int kind)
{
    Element* e = ElementOf(kind);
    return e ? e->color : -1;
}

// No call to Changed here: the range only feeds OrdinalInRange, which is worked out afresh for
// each page, and no cached object depends on it.
void PageDesignImpl::SetRange(int kind, int first, int last, int odd, int even)
{
    if (Element* e = ElementOf(kind)) {
        e->first = first;
        e->last = last;
        e->odd = odd;
        e->even = even;
    }
}

void PageDesignImpl::GetRange(int kind, int* first, int* last, int* odd, int* even)
{
    Element* e = ElementOf(kind);
    if (!e)
        return;
    if (first)
        *first = e->first;
    if (last)
        *last = e->last;
    if (odd)
        *odd = e->odd;
    if (even)
        *even = e->even;
}

// Replaces the whole source at once: a null text, file or password clears the earlier value rather
// than keeping it.
void PageDesignImpl::SetSource(int kind, int type, const char* text, const char* file, const char* password, int page)
{
    Element* e = ElementOf(kind);
    if (!e)
        return;
    e->sourceType = type;
    Store(text, e->text);
    Store(file, e->file);
    Store(password, e->password);
    // Null and empty passwords both count as none, and GetSourcePassword then returns null instead
    // of "".
    e->hasPassword = password && *password;
    e->sourcePage = page;
    Changed(kind);
}

// Reads the watermark only. A text left over beside another source type is not reported, and
// neither is an empty one; both give null.
const char* PageDesignImpl::GetSourceText()
{
    const Element& e = m_elements[PD_DESIGN_WATERMARK];
    return e.sourceType == PD_SOURCE_TEXT && !e.text.empty() ? e.text.c_str() : nullptr;
}

int PageDesignImpl::GetSourceType(int kind)
{
    Element* e = ElementOf(kind);
    return e ? e->sourceType : PD_SOURCE_NONE;
}

const char* PageDesignImpl::GetSourceFile(int kind)
{
    Element* e = ElementOf(kind);
    if (!e || e->file.empty() || (e->sourceType != PD_SOURCE_PDF && e->sourceType != PD_SOURCE_IMAGE))
        return nullptr;
    return e->file.c_str();
}

int PageDesignImpl::GetSourcePage(int kind)
{
    Element* e = ElementOf(kind);
    return e ? e->sourcePage : 0;
}

const char* PageDesignImpl::GetSourcePassword(int kind)
{
    Element* e = ElementOf(kind);
    return e && e->hasPassword ? e->password.c_str() : nullptr;
}

// Position is part of the matrix that StampPage computes per page, not of the form, so the cached
// form stays usable after a move.
void PageDesignImpl::SetPosition(int kind, int onTop, int unit, int hAlign, float hOffset, int vAlign, float vOffset)
{
    if (Element* e = ElementOf(kind)) {
        e->onTop = onTop;
        e->unit = unit;
        e->hAlign = hAlign;
        e->hOffset = hOffset;
        e->vAlign = vAlign;
        e->vOffset = vOffset;
    }
}

void PageDesignImpl::GetPosition(int kind, int* onTop, int* unit, int* hAlign, float* hOffset, int* vAlign,
                                 float* vOffset)
{
    Element* e = ElementOf(kind);
    if (!e)
        return;
    if (onTop)
        *onTop = e->onTop;
    if (unit)
        *unit = e->unit;
    if (hAlign)
        *hAlign = e->hAlign;
    if (hOffset)
        *hOffset = e->hOffset;
    if (vAlign)
        *vAlign = e->vAlign;
    if (vOffset)
        *vOffset = e->vOffset;
}

void PageDesignImpl::SetAppearance(int kind, float scale, float rotation, float opacity)
{
    if (Element* e = ElementOf(kind)) {
        e->scale = scale;
        e->rotation = rotation;
        // Opacity is limited to 0 to 1, so 1.5 is stored as 1. Scale and rotation are stored as
        // given, since a negative scale has a meaning of its own in StampPage.
        e->opacity = std::clamp(opacity, 0.0f, 1.0f);
        Changed(kind);
    }
}

void PageDesignImpl::GetAppearance(int kind, float* scale, float* rotation, float* opacity)
{
    Element* e = ElementOf(kind);
    if (!e)
        return;
    if (scale)
        *scale = e->scale;
    if (rotation)
        *rotation = e->rotation;
    if (opacity)
        *opacity = e->opacity;
}

void PageDesignImpl::SetVisibility(int kind, int onScreen, int onPrint)
{
    if (Element* e = ElementOf(kind)) {
        e->onScreen = onScreen ? 1 : 0;
        e->onPrint = onPrint ? 1 : 0;
        // The on and off states are written into the optional-content group, so a cached group
        // would keep the old states.
        Changed(kind);
    }
}

void PageDesignImpl::GetVisibility(int kind, int* onScreen, int* onPrint)
{
    Element* e = ElementOf(kind);
    if (!e)
        return;
    if (onScreen)
        *onScreen = e->onScreen;
    if (onPrint)
        *onPrint = e->onPrint;
}

void PageDesignImpl::SetDate(int year, int month, int day)
{
    m_tokens.year = year;
    m_tokens.month = month;
    m_tokens.day = day;
}

// Margins, like the header and footer texts, are read by BandsForm, which builds a new form for
// each page. There is no cached form to invalidate.
void PageDesignImpl::SetMargins(int kind, float left, float right, float top, float bottom)
{
    if (Element* e = ElementOf(kind)) {
        e->margins[0] = left;
        e->margins[1] = right;
        e->margins[2] = top;
        e->margins[3] = bottom;
    }
}

void PageDesignImpl::GetMargins(int kind, float* left, float* right, float* top, float* bottom)
{
    Element* e = ElementOf(kind);
    if (!e)
        return;
    // The order must match the one SetMargins stores: left, right, top, bottom. Null outputs are
    // skipped.
    float* out[4] = {left, right, top, bottom};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = e->margins[i];
}

void PageDesignImpl::SetPageNumbering(int firstPageNumber, int format)
{
    m_firstPageNumber = firstPageNumber;
    m_pageFormat = format;
}

void PageDesignImpl::SetDateFormat(int format)
{
    m_dateFormat = format;
}

void PageDesignImpl::SetHeaderTexts(int kind, const char* left, const char* center, const char* right)
{
    if (Element* e = ElementOf(kind)) {
        Store(left, e->texts[0]);
        Store(center, e->texts[1]);
        Store(right, e->texts[2]);
    }
}

void PageDesignImpl::SetFooterTexts(int kind, const char* left, const char* center, const char* right)
{
    if (Element* e = ElementOf(kind)) {
        Store(left, e->texts[3]);
        Store(center, e->texts[4]);
        Store(right, e->texts[5]);
    }
}

// Slots 0 to 2 are the header's left, centre and right, 3 to 5 the footer's. The slot is not
// checked, so callers must stay within 0 to 5.
const char* PageDesignImpl::TextOf(int kind, int slot)
{
    Element* e = ElementOf(kind);
    return e ? e->texts[static_cast<size_t>(slot)].c_str() : "";
}

const char* PageDesignImpl::GetHeaderLeft(int kind) { return TextOf(kind, 0); }
const char* PageDesignImpl::GetHeaderCenter(int kind) { return TextOf(kind, 1); }
const char* PageDesignImpl::GetHeaderRight(int kind) { return TextOf(kind, 2); }
const char* PageDesignImpl::GetFooterLeft(int kind) { return TextOf(kind, 3); }
const char* PageDesignImpl::GetFooterCenter(int kind) { return TextOf(kind, 4); }
const char* PageDesignImpl::GetFooterRight(int kind) { return TextOf(kind, 5); }

void PageDesignImpl::SetBatesFormat(int digits, int64_t start, const char* prefix, const char* suffix)
{
    m_tokens.bates.digits = digits;
    m_tokens.bates.start = start;
    Store(prefix, m_tokens.bates.prefix);
    Store(suffix, m_tokens.bates.suffix);
}

int PageDesignImpl::GetBatesDigits() { return m_tokens.bates.digits; }
int64_t PageDesignImpl::GetBatesStart() { return m_tokens.bates.start; }
const char* PageDesignImpl::GetBatesPrefix() { return m_tokens.bates.prefix.c_str(); }
const char* PageDesignImpl::GetBatesSuffix() { return m_tokens.bates.suffix.c_str(); }

// Looks for a stamp in the page itself, not in the settings, so it also answers for stamps that
// this object did not add. The page index is zero-based; an index out of range, a closed document
// or a MuPDF error all give 0.
int PageDesignImpl::PageHas(int page, int kind)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = m_document ? m_document->PdfDocument() : nullptr;
    if (!ctx || !doc)
        return 0;
    int found = 0;
    // Uses MuPDF's own try and catch to turn an error into "not found". Such a block must not be
    // left with a return, which is why the result goes through a variable.
    fz_try(ctx)
    {
        if (page >= 0 && page < pdf_count_pages(ctx, doc))
            found = design::PageHasStamp(ctx, pdf_lookup_page_obj(ctx, doc, page), kind) ? 1 : 0;
    }
    fz_catch(ctx)
    {
        found = 0;
    }
    return found;
}

int PageDesignImpl::PageHasBackground(int page, int) { return PageHas(page, PD_DESIGN_BACKGROUND); }
int PageDesignImpl::PageHasWatermark(int page, int) { return PageHas(page, PD_DESIGN_WATERMARK); }
int PageDesignImpl::PageHasHeaderFooter(int page, int) { return PageHas(page, PD_DESIGN_HEADER_FOOTER); }
int PageDesignImpl::PageHasBates(int page, int) { return PageHas(page, PD_DESIGN_BATES); }

// Decides whether Apply has anything to draw. The kind indexes the array unchecked, so callers
// must have checked it.
bool PageDesignImpl::HasContent(int kind) const
{
    const Element& e = m_elements[static_cast<size_t>(kind)];
    switch (kind) {
    case PD_DESIGN_BACKGROUND:
        if (e.sourceType == PD_SOURCE_COLOR)
            return e.color != -1;
        // A background that is not a colour follows the same rules as a watermark: non-empty text,
        // or a PDF or image source with a file name.
        [[fallthrough]];
    case PD_DESIGN_WATERMARK:
        if (e.sourceType == PD_SOURCE_TEXT)
            return !e.text.empty();
        return (e.sourceType == PD_SOURCE_PDF || e.sourceType == PD_SOURCE_IMAGE) && !e.file.empty();
    case PD_DESIGN_BATES:
        if (m_tokens.bates.digits <= 0 || m_tokens.bates.start < 0)
            return false;
        // Bates numbers need a positive digit count and a start of at least 0, and on top of that
        // a text in one of the six slots, because the number appears only through such a text.
        [[fallthrough]];
    default: return std::any_of(e.texts.begin(), e.texts.end(), [](const std::string& t) { return !t.empty(); });
    }
}

int64_t PageDesignImpl::OrdinalInRange(int kind, int pageIndex, int pageCount) const
{
    const Element& e = m_elements[static_cast<size_t>(kind)];
    // If either end is negative, the range is the whole document; the other end is then ignored.
    const int first = e.first < 0 || e.last < 0 ? 0 : e.first;
    const int last = e.first < 0 || e.last < 0 ? pageCount - 1 : e.last;
    int64_t ordinal = 0;
    // Counts the matching pages before pageIndex. With a range of 2 to 9 and odd pages only, index
    // 6 looks at indexes 2 to 5, which are pages 3 to 6, and counts pages 3 and 5: the result is
    // 2. An index before the range gives 0.
    for (int i = first; i < pageIndex && i <= last; ++i) {
        const bool oddPage = (i + 1) % 2 == 1;
        // Odd and even go by the one-based page number. With both switched off, every page counts,
        // the same as with both on.
        if ((oddPage && e.odd) || (!oddPage && e.even) || (!e.odd && !e.even))
            ++ordinal;
    }
    return ordinal;
}

// Returns a new reference that the caller must drop, or null when the object has to be written
// again. Errors also count as a miss, so a stale entry only costs a new object.
pdf_obj* PageDesignImpl::ReuseCached(fz_context* ctx, pdf_document* doc, Cached& cached) const
{
    if (cached.doc != doc || cached.number <= 0)
        return nullptr;
    pdf_obj* ref = nullptr;
    try {
        MuCall(ctx, [&] {
            // Neither the address nor the number proves identity, since another document may sit
            // at the same address and hold something else under that number. The number must lie
            // inside the cross-reference table and the object must carry the id that Remember
            // wrote.
            if (cached.number >= pdf_xref_len(ctx, doc))
                return;
            ref = pdf_new_indirect(ctx, doc, cached.number, 0);
            pdf_obj* id = pdf_dict_gets(ctx, ref, "OrvendStampId");
            if (!pdf_is_string(ctx, id) || cached.id != pdf_to_text_string(ctx, id)) {
                pdf_drop_obj(ctx, ref);
                ref = nullptr;
            }
        });
    } catch (...) {
        return nullptr;
    }
    return ref;
}

// Expects an indirect reference, whose number it stores, and leaves ownership of it with the
// caller. The size is kept for callers that need it on reuse.
void PageDesignImpl::Remember(fz_context* ctx, pdf_document* doc, pdf_obj* obj, Cached& cached, float width,
                              float height)
{
    cached.doc = doc;
    cached.number = pdf_to_num(ctx, obj);
    // The address tells design objects apart, the serial tells this object's entries apart, and
    // the time separates runs in which an address and serial may come up again.
    cached.id = std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" + std::to_string(++m_serial) + "-" +
        std::to_string(std::time(nullptr));
    cached.width = width;
    cached.height = height;
    MuCall(ctx, [&] { pdf_dict_puts_drop(ctx, obj, "OrvendStampId", pdf_new_text_string(ctx, cached.id.c_str())); });
}

// Only a font object decides here; a face name stored without one has no effect on the text and
// Helvetica is used.
FontPtr PageDesignImpl::TextFont(PageImpl* page, const Element& element)
{
    if (element.font)
        return element.font;
    return page->Document()->Fonts().LoadStandardFont("Helvetica");
}

// The form of a background's or watermark's source (cached: the same on every page).
pdf_obj* PageDesignImpl::SourceForm(fz_context* ctx, pdf_document* doc, PageImpl* page, int kind, float* width,
                                    float* height)
{
    Cached& cached = m_forms[static_cast<size_t>(kind)];
    // The size comes from the cache because StampPage needs it for the placement even when nothing
    // is built.
    if (pdf_obj* reused = ReuseCached(ctx, doc, cached)) {
        *width = cached.width;
        *height = cached.height;
        return reused;
    }
    const Element& e = m_elements[static_cast<size_t>(kind)];
    pdf_obj* form = nullptr;
    if (e.sourceType == PD_SOURCE_IMAGE) {
        form = design::NewImageForm(ctx, doc, kind, e.file, e.opacity, width, height);
    } else if (e.sourceType == PD_SOURCE_PDF) {
        form = design::NewPdfPageForm(ctx, doc, kind, e.file, e.password, e.sourcePage, e.opacity, width, height);
    } else if (e.sourceType == PD_SOURCE_TEXT) {
        FontRegistry& registry = page->Document()->Fonts();
        std::vector<design::PlacedLine> placed;
        float blockWidth = 0, lineHeight = 0;
        // Text is scaled through its font size, so StampPage leaves its factor at 1 for text. Size
        // 48 with scale 0.5 is set at 24; scale 0 counts as 1, and the sign is ignored.
        const float size = e.size * (e.scale == 0 ? 1.0f : std::fabs(e.scale));
        std::vector<std::pair<design::TextLine, design::LineBox>> lines;
        for (const std::string& text : SplitLines(e.text)) {
            design::TextLine line{text, TextFont(page, e), size, ArgbOf(e.color)};
            if (!line.font)
                return nullptr;
            const design::LineBox box = design::MeasureLine(registry, line);
            blockWidth = std::max(blockWidth, box.width);
            // All lines share the height of the tallest one, which keeps the spacing even when
            // fonts measure lines differently. The descent lies below the baseline and is
            // negative, so subtracting it adds to the height.
            lineHeight = std::max(lineHeight, box.ascent - box.descent);
            lines.emplace_back(line, box);
        }
        const float gap = lineHeight * 0.2f;
        // The gap comes only between lines: two lines of height 50 give 50 + 10 + 50 = 110. Apply
        // has refused an empty text, so there is at least one line and the unsigned subtraction
        // can't wrap.
        const float blockHeight = lines.size() * lineHeight + (lines.size() - 1) * gap;
        float top = blockHeight;
        // Lines run from the top down, each centred in the block. In the example the tops are at
        // 110 and 50, so the second line ends at 0. The baseline lies one ascent below the top.
        for (const auto& [line, box] : lines) {
            placed.push_back({line, (blockWidth - box.width) / 2, top - box.ascent});
            top -= lineHeight + gap;
        }
        *width = blockWidth;
        *height = blockHeight;
        form = design::NewTextForm(ctx, doc, registry, kind, fz_make_rect(0, 0, blockWidth, blockHeight), placed,
                                   e.opacity);
    }
    if (form)
        Remember(ctx, doc, form, cached, *width, *height);
    return form;
}

// The form of the six header and footer texts of one page, in the page's upright space.
pdf_obj* PageDesignImpl::BandsForm(fz_context* ctx, pdf_document* doc, PageImpl* page, int pageIndex, int kind,
                                   float width, float height)
{
    const Element& e = m_elements[static_cast<size_t>(kind)];
    // Works on a copy, so the values of this page don't leak into the shared settings.
    design::TokenValues values = m_tokens;
    // Counts the pages of the design's own document rather than of the page being stamped, so a
    // preview page shows the totals of the real document.
    const int pageCount = m_document ? m_document->CountPages() : 1;
    // pageIndex is zero-based. Index 4 gives page 14 with a first number of 10, and page 5 when no
    // positive first number is set.
    values.pageNumber = pageIndex + (m_firstPageNumber > 0 ? m_firstPageNumber : 1);
    // Keeps the total from falling below the page's own position, for instance when there is no
    // document to count.
    values.pageCount = std::max(pageCount, pageIndex + 1);
    values.batesOrdinal = OrdinalInRange(kind, pageIndex, values.pageCount);
    FontRegistry& registry = page->Document()->Fonts();
    const FontPtr font = TextFont(page, e);
    if (!font)
        return nullptr;
    const float left = e.margins[0], right = e.margins[1], top = e.margins[2], bottom = e.margins[3];
    std::vector<design::PlacedLine> placed;
    for (size_t slot = 0; slot < 6; ++slot) {
        if (e.texts[slot].empty())
            continue;
        design::TextLine line{design::ExpandTokens(e.texts[slot], values), font, e.size, ArgbOf(e.color)};
        const design::LineBox box = design::MeasureLine(registry, line);
        const size_t column = slot % 3;
        // The centre column is centred between the margins, not on the page. With a width of 612,
        // margins of 72 and a text 100 wide, the columns start at 72, 256 and 440.
        const float x = column == 0 ? left : column == 1 ? left + (width - left - right - box.width) / 2
                                                         : width - right - box.width;
        // Header text hangs from the top margin and footer text stands on the bottom one. At
        // height 792 with margins of 36, an ascent of 9 puts the header baseline at 747, and a
        // descent of -3 puts the footer baseline at 39.
        const float y = slot < 3 ? height - top - box.ascent : bottom - box.descent;
        placed.push_back({line, x, y});
    }
    return design::NewTextForm(ctx, doc, registry, kind, fz_make_rect(0, 0, width, height), placed, e.opacity);
}

// An optional-content group that shows the element on screen and in print as its settings say.
pdf_obj* PageDesignImpl::VisibilityGroup(fz_context* ctx, pdf_document* doc, int kind)
{
    const Element& e = m_elements[static_cast<size_t>(kind)];
    // An element shown everywhere needs no group. Otherwise the caller gets a reference to drop.
    if (e.onScreen && e.onPrint)
        return nullptr;
    Cached& cached = m_groups[static_cast<size_t>(kind)];
    if (pdf_obj* reused = ReuseCached(ctx, doc, cached))
        return reused;
    pdf_obj* group = nullptr;
    MuCall(ctx, [&] {
        pdf_obj* dict = pdf_new_dict(ctx, doc, 4);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(OCG));
        pdf_dict_put_text_string(ctx, dict, PDF_NAME(Name), design::KindMarker(kind));
        pdf_dict_puts_drop(ctx, dict, "OrvendStamp", pdf_new_name(ctx, design::KindMarker(kind)));
        pdf_obj* usage = pdf_dict_put_dict(ctx, dict, PDF_NAME(Usage), 2);
        pdf_obj* view = pdf_dict_put_dict(ctx, usage, PDF_NAME(View), 1);
        pdf_dict_puts(ctx, view, "ViewState", e.onScreen ? PDF_NAME(ON) : PDF_NAME(OFF));
        pdf_obj* print = pdf_dict_put_dict(ctx, usage, PDF_NAME(Print), 1);
        pdf_dict_puts(ctx, print, "PrintState", e.onPrint ? PDF_NAME(ON) : PDF_NAME(OFF));
        group = pdf_add_object_drop(ctx, doc, dict);
        // Registered with the document, switched on or off for viewing by default, and by
        // usage for viewing and printing.
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        // The document may already have optional content of its own, so existing entries are
        // extended and only absent ones are created.
        pdf_obj* properties = pdf_dict_get(ctx, root, PDF_NAME(OCProperties));
        if (!properties)
            properties = pdf_dict_put_dict(ctx, root, PDF_NAME(OCProperties), 2);
        pdf_obj* groups = pdf_dict_get(ctx, properties, PDF_NAME(OCGs));
        if (!groups)
            groups = pdf_dict_put_array(ctx, properties, PDF_NAME(OCGs), 1);
        pdf_array_push(ctx, groups, group);
        pdf_obj* config = pdf_dict_get(ctx, properties, PDF_NAME(D));
        if (!config)
            config = pdf_dict_put_dict(ctx, properties, PDF_NAME(D), 2);
        // The OFF list sets the default state that viewers use on screen; the print state is
        // carried by the usage entries alone.
        if (!e.onScreen) {
            pdf_obj* off = pdf_dict_get(ctx, config, PDF_NAME(OFF));
            if (!off)
                off = pdf_dict_put_array(ctx, config, PDF_NAME(OFF), 1);
            pdf_array_push(ctx, off, group);
        }
        pdf_obj* auto_states = pdf_dict_get(ctx, config, PDF_NAME(AS));
        if (!auto_states)
            auto_states = pdf_dict_put_array(ctx, config, PDF_NAME(AS), 2);
        // One automatic-state entry per event makes a viewer take the group's View state on screen
        // and its Print state on paper. Without them, the usage dictionary would be mere
        // information.
        for (pdf_obj* event : {PDF_NAME(View), PDF_NAME(Print)}) {
            pdf_obj* entry = pdf_array_push_dict(ctx, auto_states, 3);
            pdf_dict_puts(ctx, entry, "Event", event);
            pdf_array_push(ctx, pdf_dict_put_array(ctx, entry, PDF_NAME(OCGs), 1), group);
            pdf_obj* category = pdf_new_array(ctx, doc, 1);
            pdf_dict_puts_drop(ctx, entry, "Category", category);
            pdf_array_push(ctx, category, event);
        }
    });
    // A group has no size, so zeros are stored. Later pages then share this group instead of
    // adding another to the document's list.
    Remember(ctx, doc, group, cached, 0, 0);
    return group;
}

// Builds or reuses the form, places it and adds it to the page. Failures leave as exceptions,
// which Apply turns into an error code.
void PageDesignImpl::StampPage(PageImpl* page, int pageIndex, int kind)
{
    fz_context* ctx = ThreadContext();
    pdf_page* pdfPage = page->PdfPage();
    // The target is the page's own document, which may be the preview, so forms and groups must be
    // made there and not in m_document.
    pdf_document* doc = pdfPage->doc;
    const Element& e = m_elements[static_cast<size_t>(kind)];
    const PageFrame frame = FrameOf(ctx, pdfPage);
    pdf_obj* form = nullptr;
    // Forms drawn for the whole upright page need only this matrix; sources with a size of their
    // own get a fuller one below.
    fz_matrix placement = frame.toPage;
    if (kind == PD_DESIGN_HEADER_FOOTER || kind == PD_DESIGN_BATES) {
        form = BandsForm(ctx, doc, page, pageIndex, kind, frame.width, frame.height);
    } else if (kind == PD_DESIGN_BACKGROUND && e.sourceType == PD_SOURCE_COLOR) {
        // One form per page size: pages of a book share it.
        Cached& cached = m_forms[static_cast<size_t>(kind)];
        // The size is compared first because the form is exactly as large as the page. There is
        // one cache slot, so a page of another size replaces the entry.
        form = cached.width == frame.width && cached.height == frame.height ? ReuseCached(ctx, doc, cached) : nullptr;
        if (!form) {
            form = design::NewColorForm(ctx, doc, kind, fz_make_rect(0, 0, frame.width, frame.height), e.color,
                                        e.opacity);
            if (form)
                Remember(ctx, doc, form, cached, frame.width, frame.height);
        }
    } else {
        float w = 0, h = 0;
        form = SourceForm(ctx, doc, page, kind, &w, &h);
        // The size check guards the divisions below.
        if (form && w > 0 && h > 0) {
            float factor = 1;
            // A negative scale is a share of the largest size that fits the page, a positive one
            // multiplies the natural size, and 0 counts as 1. An image of 300 x 200 at -0.5 on 612
            // x 792 gets min(2.04, 3.96) * 0.5 = 1.02, half the page width.
            if (e.sourceType != PD_SOURCE_TEXT)
                factor = e.scale < 0 ? std::min(frame.width / w, frame.height / h) * -e.scale
                                     : (e.scale > 0 ? e.scale : 1.0f);
            const float ew = w * factor, eh = h * factor;
            const float angle = e.rotation * static_cast<float>(M_PI) / 180;
            // The box around the turned element, so that alignment keeps its corners at the page
            // edge. An element of 200 x 100 turned by 90 degrees takes up 100 x 200.
            const float rw = std::fabs(ew * std::cos(angle)) + std::fabs(eh * std::sin(angle));
            const float rh = std::fabs(ew * std::sin(angle)) + std::fabs(eh * std::cos(angle));
            // In unit 1 the offsets are fractions of the page: 0.1 on a width of 612 moves by
            // 61.2. Otherwise they are taken as page units.
            const bool percent = e.unit == 1;
            const float dx = percent ? e.hOffset * frame.width : e.hOffset;
            const float dy = percent ? e.vOffset * frame.height : e.vOffset;
            const float cx = (e.hAlign == 0 ? rw / 2 : e.hAlign == 2 ? frame.width - rw / 2 : frame.width / 2) + dx;
            // y grows upwards here, so a positive vertical offset is subtracted and moves the
            // element down. Aligned to the top at height 792 with rh 100 and an offset of 36, the
            // centre lies at 742 - 36 = 706.
            const float cy =
                (e.vAlign == 0 ? frame.height - rh / 2 : e.vAlign == 2 ? rh / 2 : frame.height / 2) - dy;
            // The centre goes to the origin first, so that scaling and turning happen around it;
            // only then is it moved to its place and taken into page space. In another order the
            // rotation would swing the element away from its position.
            fz_matrix m = fz_translate(-w / 2, -h / 2);
            m = fz_concat(m, fz_scale(factor, factor));
            m = fz_concat(m, fz_rotate(e.rotation));
            m = fz_concat(m, fz_translate(cx, cy));
            placement = fz_concat(m, frame.toPage);
        }
    }
    // A null form, for example for want of a font, takes the same route as a MuPDF error.
    if (!form)
        throw content::MuPdfError();
    try {
        pdf_obj* group = VisibilityGroup(ctx, doc, kind);
        // The group is null for an element visible everywhere. The form is dropped on both ways
        // out, since this function holds its own reference to it.
        MuCall(ctx, [&] { design::AddStamp(ctx, doc, pdfPage->obj, kind, form, placement, e.onTop != 0, group); });
        pdf_drop_obj(ctx, group);
    } catch (...) {
        pdf_drop_obj(ctx, form);
        throw;
    }
    pdf_drop_obj(ctx, form);
}

// Several page objects may be open on the same page, recognised by an equal handle. Each must
// learn of the change, not just the one that was passed in.
void PageDesignImpl::PageChanged(PageImpl* page)
{
    DocumentImpl* owner = page->Document();
    const int handle = page->GetHandle();
    for (PageImpl* live : owner->LivePages())
        if (live != page && live->GetHandle() == handle)
            live->ContentChanged();
    page->ContentChanged();
}

// Stamps the page it is given without looking at the range: choosing pages is up to the caller,
// and pageIndex serves the page and Bates numbers. Pages are notified only after a successful
// stamp.
int PageDesignImpl::Apply(IPD_Page* page, int pageIndex, int kind)
{
    PageImpl* impl = PageImpl::From(page);
    fz_context* ctx = ThreadContext();
    if (!impl || !impl->PdfPage() || !ctx || kind < 0 || kind > 3 || !HasContent(kind))
        return PD_ERROR;
    try {
        StampPage(impl, pageIndex, kind);
    } catch (...) {
        return PD_ERROR;
    }
    PageChanged(impl);
    return PD_OK;
}

// Works without any settings for the kind, since the stamps are found in the page. Returns 1 only
// if something was removed, and only then are the open pages notified; an error gives 0 like an
// absent stamp.
int PageDesignImpl::Remove(IPD_Page* page, int kind)
{
    PageImpl* impl = PageImpl::From(page);
    fz_context* ctx = ThreadContext();
    if (!impl || !impl->PdfPage() || !ctx || kind < 0 || kind > 3)
        return 0;
    bool removed = false;
    pdf_page* pdfPage = impl->PdfPage();
    try {
        MuCall(ctx, [&] { removed = design::RemoveStamps(ctx, pdfPage->doc, pdfPage->obj, kind); });
    } catch (...) {
        return 0;
    }
    if (removed)
        PageChanged(impl);
    return removed ? 1 : 0;
}

// Copies a page into a separate document, so that trying out stamps on it leaves the source
// untouched. The preview document is made on first use and kept for further calls.
IPD_Page* PageDesignImpl::NewPreviewPage(int pageIndex)
{
    fz_context* ctx = ThreadContext();
    pdf_document* source = m_document ? m_document->PdfDocument() : nullptr;
    if (!m_editing || !ctx || !source || pageIndex < 0 || pageIndex >= m_document->CountPages())
        return nullptr;
    if (!m_preview) {
        m_preview = PDSDK_NewDocument();
        if (!m_preview || m_preview->CreateNew(612, 792, 0) != PD_OK) {
            PDSDK_ReleaseDocument(m_preview);
            m_preview = nullptr;
            return nullptr;
        }
    }
    pdf_document* target = DocumentImpl::From(m_preview)->PdfDocument();
    int at = -1;
    try {
        pdf_obj* pageObj = nullptr;
        MuCall(ctx, [&] { pageObj = pdf_lookup_page_obj(ctx, source, pageIndex); });
        PdfObjectCopier copier(ctx, source, target, [](int) -> pdf_obj* { return nullptr; });
        pdf_obj* dict = CopyPageDictionary(ctx, pageObj, copier);
        MuCall(ctx, [&] {
            pdf_obj* ref = pdf_add_object_drop(ctx, target, dict);
            // The count before the insertion is both the place at the end and the index of the new
            // page: with 3 pages present, the copy goes to index 3. Each call appends another
            // page, and earlier ones keep their index.
            at = pdf_count_pages(ctx, target);
            pdf_insert_page(ctx, target, at, ref);
            // The page tree holds its own reference by now, so the local one can go.
            pdf_drop_obj(ctx, ref);
        });
    } catch (...) {
        return nullptr;
    }
    return m_preview->GetPage(at);
}

// Copies one kind's settings to the design of another open document. Copying to itself, or to a
// design without a document, is an error.
int PageDesignImpl::CopySettingsTo(IPD_PageDesign* target, int kind)
{
    auto* to = static_cast<PageDesignImpl*>(target);
    const Element* from = ElementOf(kind);
    if (!to || to == this || !from || !to->m_document || !to->m_document->PdfDocument())
        return PD_ERROR;
    Element copy = *from;
    // A font belongs to the registry of its document and must not be carried over, so the copy
    // starts without one.
    copy.font = nullptr;
    if (from->font) {
        // The same face from the target's own registry; without it the element's text falls
        // back to the standard face as it does for an element without a font.
        const std::string face = from->face.empty() ? std::string(from->font->GetFamilyName()) : from->face;
        // The request points into the face string, which therefore has to live until the font is
        // loaded.
        PD_FontRequest request;
        request.faceName = face.c_str();
        request.charSet = from->charset;
        request.weight = from->font->IsBold() ? 700 : 400;
        request.italic = from->font->IsItalic();
        copy.font = to->m_document->Fonts().LoadRequestedFont(request);
    }
    to->m_elements[static_cast<size_t>(kind)] = std::move(copy);
    // Date, Bates format and page numbering are shared by all kinds, so copying a single kind
    // replaces them for the whole target.
    to->m_tokens = m_tokens;
    to->m_firstPageNumber = m_firstPageNumber;
    to->m_pageFormat = m_pageFormat;
    to->m_dateFormat = m_dateFormat;
    // The target's cached form and group were made from its former settings.
    to->Changed(kind);
    return PD_OK;
}

}  // namespace orvend::engine
