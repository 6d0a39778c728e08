#include "engine/design/StampForms.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/PageDictionary.h"
#include "engine/PdfObjectCopier.h"
#include "engine/UnicodeText.h"
#include "engine/content/MuCall.h"
#include "engine/design/PageStamps.h"
#include "engine/fonts/ContentFragmentWriter.h"
#include "engine/fonts/FontRegistry.h"
#include "engine/fonts/TextFragment.h"

namespace orvend::engine::design {
namespace {

// A run of characters that one font shows.
struct FontRun {
    FontPtr font;
    std::vector<ShapeInput> chars;
    std::u32string text;
};

std::vector<FontRun> SplitByFont(FontRegistry& registry, const TextLine& line)
{
    std::vector<FontRun> runs;
    for (int code : DecodeUtf8(line.text.c_str())) {
        if (code == '\r' || code == '\n')
            continue;
        FontPtr font = line.font;
        if (!IsWhitespace(code) && !font->HasGlyph(code))
            if (FontPtr fallback = registry.FallbackFor(static_cast<char32_t>(code), line.font.get()))
                font = fallback;
        if (runs.empty() || runs.back().font != font)
            runs.push_back({font, {}, {}});
        runs.back().chars.push_back(ShapeInput{static_cast<char32_t>(code), -1, false});
        runs.back().text.push_back(static_cast<char32_t>(code));
    }
    return runs;
}

// Lays the line out at origin into fragment (when given); returns its box.
LineBox LayOut(FontRegistry& registry, const TextLine& line, float x0, float y0, TextFragment* fragment)
{
    LineBox box;
    if (!line.font)
        return box;
    float x = x0;
    for (const FontRun& run : SplitByFont(registry, line)) {
        std::vector<ShapedGlyph> shaped;
        run.font->Shape(run.chars, shaped);
        GlyphRun glyphRun;
        glyphRun.font = run.font;
        glyphRun.size = line.size;
        glyphRun.origin = PointF{x, y0};
        glyphRun.argb = line.argb;
        float pen = 0;
        int lastChar = -1;
        for (const ShapedGlyph& glyph : shaped) {
            RunGlyph out;
            out.code = glyph.code;
            out.x = pen + glyph.xOffset * line.size / 1000;
            out.rise = glyph.yOffset * line.size / 1000;
            out.visible = glyph.visible;
            if (glyph.charIndex != lastChar && glyph.charIndex < static_cast<int>(run.text.size()))
                out.text = run.text.substr(static_cast<size_t>(glyph.charIndex), 1);
            lastChar = glyph.charIndex;
            pen += glyph.advance * line.size / 1000;
            glyphRun.glyphs.push_back(out);
        }
        x += pen;
        box.ascent = std::max(box.ascent, run.font->GetAscent() * line.size / 1000);
        box.descent = std::min(box.descent, run.font->GetDescent() * line.size / 1000);
        if (fragment && !glyphRun.glyphs.empty())
            fragment->runs.push_back(std::move(glyphRun));
    }
    box.width = x - x0;
    return box;
}

fz_buffer* BufferOf(fz_context* ctx, const std::string& text)
{
    return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The operator that selects the opacity's ExtGState (none for full opacity); AddOpacityState
// puts that state into the resources. Apart, so that no C++ object lives where MuPDF may throw.
std::string OpacityOperator(float opacity)
{
    return opacity >= 1.0f ? std::string() : std::string("/OrvGS gs\n");
}

void AddOpacityState(fz_context* ctx, pdf_obj* resources, float opacity)
{
    if (opacity >= 1.0f)
        return;
    pdf_obj* states = pdf_dict_put_dict(ctx, resources, PDF_NAME(ExtGState), 1);
    pdf_obj* gs = pdf_dict_puts_dict(ctx, states, "OrvGS", 2);
    const float value = opacity < 0 ? 0 : opacity;
    pdf_dict_put_real(ctx, gs, PDF_NAME(ca), value);
    pdf_dict_put_real(ctx, gs, PDF_NAME(CA), value);
}

// A marked form of the box with the resources (borrowed) and content.
pdf_obj* NewMarkedForm(fz_context* ctx, pdf_document* doc, int kind, fz_rect box, pdf_obj* resources,
                       const std::string& content)
{
    fz_buffer* buffer = BufferOf(ctx, content);
    pdf_obj* form = nullptr;
    fz_try(ctx)
    {
        form = pdf_new_xobject(ctx, doc, box, fz_identity, resources, buffer);
        pdf_dict_puts_drop(ctx, form, "OrvendStamp", pdf_new_name(ctx, KindMarker(kind)));
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, form);
        fz_rethrow(ctx);
    }
    return form;
}

std::string Rgb(int colorref, const char* op)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.4g %.4g %.4g %s\n", (colorref & 0xFF) / 255.0, ((colorref >> 8) & 0xFF) / 255.0,
                  ((colorref >> 16) & 0xFF) / 255.0, op);
    return text;
}

// A form of the box drawing the inner XObject (borrowed) through the matrix, with the opacity.
pdf_obj* WrapForm(fz_context* ctx, pdf_document* doc, int kind, fz_rect box, pdf_obj* inner, fz_matrix m,
                  float opacity)
{
    char cm[160];
    std::snprintf(cm, sizeof cm, "q %g %g %g %g %g %g cm /OrvSrc Do Q\n", m.a, m.b, m.c, m.d, m.e, m.f);
    const std::string content = OpacityOperator(opacity) + cm;
    pdf_obj* resources = nullptr;
    pdf_obj* form = nullptr;
    fz_var(resources);
    fz_var(form);
    fz_try(ctx)
    {
        resources = pdf_new_dict(ctx, doc, 2);
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, "OrvSrc", inner);
        AddOpacityState(ctx, resources, opacity);
        form = NewMarkedForm(ctx, doc, kind, box, resources, content);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, resources);
    }
    fz_catch(ctx)
    {
        form = nullptr;  // no C++ object of this frame may be jumped over
    }
    return form;
}

}  // namespace

LineBox MeasureLine(FontRegistry& registry, const TextLine& line)
{
    return LayOut(registry, line, 0, 0, nullptr);
}

pdf_obj* NewTextForm(fz_context* ctx, pdf_document* doc, FontRegistry& registry, int kind, fz_rect bbox,
                     const std::vector<PlacedLine>& lines, float opacity)
{
    using content::MuCall;
    TextFragment fragment;
    for (const PlacedLine& placed : lines)
        LayOut(registry, placed.line, placed.x, placed.y, &fragment);
    pdf_obj* resources = nullptr;
    pdf_obj* form = nullptr;
    try {
        std::string content = OpacityOperator(opacity);
        MuCall(ctx, [&] {
            resources = pdf_new_dict(ctx, doc, 2);
            AddOpacityState(ctx, resources, opacity);
        });
        if (!fragment.Empty()) {
            const auto names = ContentFragmentWriter::BindFonts(ctx, doc, registry, resources, fragment);
            if (names.empty())
                throw content::MuPdfError();
            content += ContentFragmentWriter::Write(fragment, [&](const FontImpl& font) {
                const auto it = names.find(&font);
                return it != names.end() ? it->second : std::string("F0");
            });
        }
        MuCall(ctx, [&] { form = NewMarkedForm(ctx, doc, kind, bbox, resources, content); });
    } catch (...) {
        pdf_drop_obj(ctx, resources);
        throw;
    }
    pdf_drop_obj(ctx, resources);
    return form;
}

pdf_obj* NewColorForm(fz_context* ctx, pdf_document* doc, int kind, fz_rect box, int colorref, float opacity)
{
    char rect[128];
    std::snprintf(rect, sizeof rect, "%g %g %g %g re f\n", box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    const std::string content = OpacityOperator(opacity) + Rgb(colorref, "rg") + rect;
    pdf_obj* resources = nullptr;
    pdf_obj* form = nullptr;
    fz_var(resources);
    fz_var(form);
    fz_try(ctx)
    {
        resources = pdf_new_dict(ctx, doc, 1);
        AddOpacityState(ctx, resources, opacity);
        form = NewMarkedForm(ctx, doc, kind, box, resources, content);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, resources);
    }
    fz_catch(ctx)
    {
        form = nullptr;  // no C++ object of this frame may be jumped over
    }
    return form;
}

pdf_obj* NewImageForm(fz_context* ctx, pdf_document* doc, int kind, const std::string& path, float opacity,
                      float* width, float* height)
{
    fz_image* image = nullptr;
    pdf_obj* imageObj = nullptr;
    pdf_obj* form = nullptr;
    fz_var(image);
    fz_var(imageObj);
    fz_var(form);
    fz_try(ctx)
    {
        image = fz_new_image_from_file(ctx, path.c_str());
        int xres = 72, yres = 72;
        fz_image_resolution(image, &xres, &yres);
        *width = image->w * 72.0f / (xres > 0 ? xres : 72);
        *height = image->h * 72.0f / (yres > 0 ? yres : 72);
        imageObj = pdf_add_image(ctx, doc, image);
        const fz_rect box = {0, 0, *width, *height};
        form = WrapForm(ctx, doc, kind, box, imageObj, fz_make_matrix(*width, 0, 0, *height, 0, 0), opacity);
    }
    fz_always(ctx)
    {
        fz_drop_image(ctx, image);
        pdf_drop_obj(ctx, imageObj);
    }
    fz_catch(ctx)
    {
        return nullptr;
    }
    return form;
}

pdf_obj* NewPdfPageForm(fz_context* ctx, pdf_document* doc, int kind, const std::string& path,
                        const std::string& password, int page, float opacity, float* width, float* height)
{
    using content::MuCall;
    pdf_document* source = nullptr;
    pdf_obj* form = nullptr;
    pdf_obj* inner = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* content = nullptr;
    try {
        MuCall(ctx, [&] {
            source = pdf_open_document(ctx, path.c_str());
            if (pdf_needs_password(ctx, source) && !pdf_authenticate_password(ctx, source, password.c_str()))
                fz_throw(ctx, FZ_ERROR_GENERIC, "page design: wrong password");
        });
        pdf_obj* pageObj = nullptr;
        fz_rect box = fz_empty_rect;
        MuCall(ctx, [&] {
            if (page < 0 || page >= pdf_count_pages(ctx, source))
                fz_throw(ctx, FZ_ERROR_GENERIC, "page design: no such page");
            pageObj = pdf_lookup_page_obj(ctx, source, page);
            box = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(CropBox)));
            const fz_rect media = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(MediaBox)));
            box = fz_is_empty_rect(box) ? media : fz_intersect_rect(box, media);
            if (fz_is_empty_rect(box))
                box = fz_make_rect(0, 0, 612, 792);
            // The page's content streams, decoded and joined.
            content = fz_new_buffer(ctx, 1024);
            pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
            const bool array = pdf_is_array(ctx, contents);
            const int count = array ? pdf_array_len(ctx, contents) : 1;
            for (int i = 0; i < count; ++i) {
                pdf_obj* stream = array ? pdf_array_get(ctx, contents, i) : contents;
                if (!pdf_is_stream(ctx, stream))
                    continue;
                fz_buffer* part = pdf_load_stream(ctx, stream);
                fz_append_buffer(ctx, content, part);
                fz_append_byte(ctx, content, '\n');
                fz_drop_buffer(ctx, part);
            }
        });
        pdf_obj* sourceResources = nullptr;
        MuCall(ctx, [&] { sourceResources = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources)); });
        PdfObjectCopier copier(ctx, source, doc, [](int) -> pdf_obj* { return nullptr; });
        resources = sourceResources ? copier.Copy(sourceResources) : nullptr;
        MuCall(ctx, [&] {
            if (!resources)
                resources = pdf_new_dict(ctx, doc, 1);
            inner = pdf_new_xobject(ctx, doc, box, fz_identity, resources, content);
            *width = box.x1 - box.x0;
            *height = box.y1 - box.y0;
            form = WrapForm(ctx, doc, kind, fz_make_rect(0, 0, *width, *height), inner, fz_translate(-box.x0, -box.y0),
                            opacity);
        });
    } catch (...) {
        form = nullptr;
    }
    pdf_drop_obj(ctx, inner);
    pdf_drop_obj(ctx, resources);
    fz_drop_buffer(ctx, content);
    pdf_drop_document(ctx, source);
    return form;
}

}  // namespace orvend::engine::design
