#include "engine/PDSDK_PageFieldTexts.h"

#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/EngineContext.h"
#include "engine/PDSDK_TextWidth.h"
#include "engine/PageImpl.h"
#include "engine/TextLayout.h"

namespace orvend::engine {
namespace {

bool ShowsText(fz_context* ctx, pdf_annot* widget)
{
    const enum pdf_widget_type type = pdf_widget_type(ctx, widget);
    if (type != PDF_WIDGET_TYPE_TEXT && type != PDF_WIDGET_TYPE_COMBOBOX && type != PDF_WIDGET_TYPE_LISTBOX)
        return false;
    const int flags = pdf_annot_flags(ctx, widget);
    return !(flags & (PDF_ANNOT_IS_INVISIBLE | PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_NO_VIEW));
}

// The lines of a text page, in page space.
void CollectLines(fz_context* ctx, fz_stext_page* text, fz_matrix toPage, std::vector<PD_ShownLine>& lines)
{
    for (fz_stext_block* block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            PD_ShownLine shown;
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                char utf8[8];
                shown.text.append(utf8, static_cast<size_t>(fz_runetochar(utf8, ch->c)));
                shown.size = std::max(shown.size, ch->size);
            }
            if (shown.text.find_first_not_of(' ') == std::string::npos)
                continue;
            const fz_rect box = fz_transform_rect(line->bbox, toPage);
            shown.box = {box.x0, box.y0, box.x1, box.y1};
            lines.push_back(std::move(shown));
        }
    }
    (void)ctx;
}

// The lines one field shows; none when its appearance cannot be read.
void ReadFieldLines(fz_context* ctx, pdf_annot* widget, fz_rect bounds, fz_matrix toPage, std::vector<PD_ShownLine>& lines)
{
    fz_stext_page* text = nullptr;
    fz_device* device = nullptr;
    fz_var(text);
    fz_var(device);
    fz_try(ctx)
    {
        text = fz_new_stext_page(ctx, bounds);
        fz_stext_options options{};
        device = fz_new_stext_device(ctx, text, &options);
        pdf_run_annot(ctx, widget, device, fz_identity, nullptr);
        fz_close_device(ctx, device);
        CollectLines(ctx, text, toPage, lines);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_stext_page(ctx, text);
    }
    fz_catch(ctx)
    {
        // A field whose appearance cannot be read shows nothing; the others still do.
    }
}

// Whether the form asks readers to make its fields' appearances afresh from their values
// (/NeedAppearances): the appearances it holds may be empty or out of date.
bool NeedsAppearances(fz_context* ctx, pdf_document* doc)
{
    return pdf_to_bool(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm/NeedAppearances"));
}

// What a field's border takes on each side of its text, in points, as readers set the value in.
constexpr float kFieldPadding = 2;
// The height of a line of the value, in font sizes (Helvetica's ascender to its descender).
constexpr float kValueLineHeight = 1.15f;

// The value's lines as readers set them in the field when they make its appearance: in the size
// its default appearance names (an automatic size fits one line into the field's height), from its
// left edge or centred or right as its quadding says, one line centred in the field's height and
// the lines of a multi-line field from its top. The text is measured in Helvetica, the face
// readers stand in for the form's font.
void ReadValueLines(fz_context* ctx, pdf_annot* widget, std::vector<PD_ShownLine>& lines)
{
    const char* value = pdf_annot_field_value(ctx, widget);
    if (!value || !*value)
        return;
    const fz_rect rect = pdf_dict_get_rect(ctx, pdf_annot_obj(ctx, widget), PDF_NAME(Rect));
    const char* font = nullptr;
    float size = 0, colour[4] = {0, 0, 0, 0};
    int components = 0;
    pdf_annot_default_appearance(ctx, widget, &font, &size, &components, colour);
    const float height = std::abs(rect.y1 - rect.y0), top = std::max(rect.y0, rect.y1);
    if (!(size > 0))
        size = std::max(1.0f, std::min(12.0f, (height - 2 * kFieldPadding) / kValueLineHeight));
    std::vector<std::string> texts(1);
    for (const char* at = value; *at; ++at) {
        if (*at == '\r' || *at == '\n') {
            if (*at == '\r' && at[1] == '\n')
                ++at;
            texts.emplace_back();
        } else {
            texts.back() += *at;
        }
    }
    const float lineHeight = size * kValueLineHeight;
    const bool oneLine = texts.size() == 1;
    float lineTop = oneLine ? top - (height - lineHeight) / 2 : top - kFieldPadding;
    const int quadding = pdf_annot_quadding(ctx, widget);
    for (const std::string& text : texts) {
        if (text.find_first_not_of(' ') != std::string::npos) {
            const float width = std::max(0.0f, PDSDK_StandardTextWidth(PD_FACE_SANS, false, false, text.c_str())) * size;
            const float left = std::min(rect.x0, rect.x1), right = std::max(rect.x0, rect.x1);
            float x = left + kFieldPadding;
            if (quadding == 1)
                x = (left + right - width) / 2;
            else if (quadding == 2)
                x = right - kFieldPadding - width;
            lines.push_back({text, {x, lineTop - lineHeight, x + width, lineTop}, size});
        }
        lineTop -= lineHeight;
    }
}

// Every field's lines; throws when the page's fields cannot be read. A field whose appearance
// shows no text while the form asks for its appearances to be made shows its value, as readers
// draw it (an empty appearance of a field filled in by a program that leaves the drawing to them).
void ReadFields(fz_context* ctx, PageImpl* impl, std::vector<PD_ShownLine>& lines)
{
    const fz_matrix toPage = ToPageSpace(ctx, impl->FzPage());
    const fz_rect bounds = fz_bound_page(ctx, impl->FzPage());
    const bool made = NeedsAppearances(ctx, impl->PdfPage()->doc);
    for (pdf_annot* widget = pdf_first_widget(ctx, impl->PdfPage()); widget; widget = pdf_next_widget(ctx, widget)) {
        if (!ShowsText(ctx, widget))
            continue;
        const size_t before = lines.size();
        ReadFieldLines(ctx, widget, bounds, toPage, lines);
        if (!made || lines.size() != before)
            continue;
        fz_try(ctx)
            ReadValueLines(ctx, widget, lines);
        fz_catch(ctx)
            lines.resize(before);  // a field whose value cannot be read shows nothing; the others still do
    }
}

}  // namespace
}  // namespace orvend::engine

int PDSDK_PageFieldTexts(IPD_Page* page, std::vector<PD_ShownLine>& lines)
{
    using namespace orvend::engine;
    lines.clear();
    PageImpl* impl = PageImpl::From(page);
    fz_context* ctx = ThreadContext();
    if (!impl || !ctx || !impl->PdfPage() || !impl->FzPage())
        return PD_ERROR;
    int result = PD_OK;
    fz_try(ctx)
    {
        ReadFields(ctx, impl, lines);
    }
    fz_catch(ctx)
    {
        result = PD_ERROR;
    }
    return result;
}
