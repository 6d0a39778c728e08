#include "engine/fonts/ContentFragmentWriter.h"

#include <charconv>
#include <cmath>
#include <set>
#include <vector>

#include "engine/fonts/DocumentFont.h"
#include "engine/fonts/FontEmbedder.h"
#include "engine/fonts/FontRegistry.h"
#include "engine/fonts/SystemFont.h"

namespace orvend::engine {
namespace {

// Numbers in content streams never depend on the locale (the program's locale may write commas).
std::string Num(double value)
{
    if (std::fabs(value) < 0.0005)
        return "0";
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    std::string text(buffer, end);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string Colour(uint32_t argb, const char* op)
{
    const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0, b = (argb & 0xFF) / 255.0;
    return Num(r) + ' ' + Num(g) + ' ' + Num(b) + ' ' + op + '\n';
}

void AppendCode(std::string& out, const GlyphCode& code)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = code.bytes - 1; i >= 0; --i) {
        const unsigned byte = (code.code >> (8 * i)) & 0xFF;
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
}

void WriteRun(std::string& out, const GlyphRun& run, const std::string& fontName)
{
    out += "BT\n/" + fontName + ' ' + Num(run.size) + " Tf\n";
    if (run.mode != RenderMode::Fill)
        out += std::to_string(static_cast<int>(run.mode)) + " Tr\n";
    if (run.mode == RenderMode::Stroke || run.mode == RenderMode::FillStroke) {
        out += Colour(run.argb, "RG");
        out += Num(run.lineWidth) + " w\n";
    }
    out += Colour(run.argb, "rg");
    out += Num(run.a) + ' ' + Num(run.b) + ' ' + Num(run.c) + ' ' + Num(run.d) + ' ' + Num(run.origin.x) + ' ' +
        Num(run.origin.y) + " Tm\n";
    // One text-space unit along the baseline is size * a / 1000 points.
    const double unit = run.size * std::hypot(run.a, run.b) / 1000.0;
    double pen = 0;
    float rise = 0;
    bool open = false, inString = false;
    const auto closeString = [&] {
        if (inString)
            out += '>';
        inString = false;
    };
    for (const RunGlyph& glyph : run.glyphs) {
        if (!glyph.visible)
            continue;
        if (glyph.rise != rise) {
            closeString();
            if (open)
                out += "] TJ\n";
            open = false;
            rise = glyph.rise;
            out += Num(rise) + " Ts\n";
        }
        if (!open)
            out += '[';
        open = true;
        const double gap = glyph.x - pen;
        if (std::fabs(gap) > 0.0005 && unit > 0) {
            closeString();
            out += Num(-gap / unit) + ' ';
        }
        if (!inString)
            out += '<';
        inString = true;
        AppendCode(out, glyph.code);
        pen = glyph.x + glyph.code.width * unit;
    }
    closeString();
    if (open)
        out += "] TJ\n";
    if (rise != 0)
        out += "0 Ts\n";
    out += "ET\n";
}

}  // namespace

std::string ContentFragmentWriter::Write(const TextFragment& fragment, const FontNamer& fontName)
{
    if (fragment.Empty())
        return {};
    std::string out = "q\n";
    for (const GlyphRun& run : fragment.runs) {
        if (run.font)
            WriteRun(out, run, fontName(*run.font));
    }
    for (const FilledRect& rule : fragment.rules) {
        out += Colour(rule.argb, "rg");
        out += Num(rule.rect.left) + ' ' + Num(rule.rect.bottom) + ' ' + Num(rule.rect.Width()) + ' ' +
            Num(rule.rect.Height()) + " re f\n";
    }
    out += "Q\n";
    return out;
}

namespace {

// The font object a font is written with; a new reference, or null when it cannot be made.
pdf_obj* FontObjectOf(fz_context* ctx, pdf_document* doc, FontRegistry& registry, const FontPtr& font,
                      const std::map<unsigned, std::u32string>& glyphs)
{
    if (auto system = std::dynamic_pointer_cast<SystemFont>(font))
        return FontEmbedder::Embed(ctx, doc, registry, system, glyphs);
    auto* documentFont = dynamic_cast<DocumentFont*>(font.get());
    if (!documentFont)
        return nullptr;
    if (documentFont->ObjectNumber() > 0)
        return pdf_new_indirect(ctx, doc, documentFont->ObjectNumber(), 0);
    pdf_obj* direct = documentFont->DirectDict();
    if (!direct)
        return nullptr;
    if (pdf_get_bound_document(ctx, direct) == doc)
        return pdf_keep_obj(ctx, direct);
    pdf_obj* copy = nullptr;
    fz_try(ctx)
    {
        copy = pdf_graft_object(ctx, doc, direct);
    }
    fz_catch(ctx)
    {
        return nullptr;
    }
    return copy;
}

// The key under which the /Font dictionary already names the object, if any.
std::string ExistingName(fz_context* ctx, pdf_obj* fonts, pdf_obj* object)
{
    const int count = pdf_dict_len(ctx, fonts);
    for (int i = 0; i < count; ++i) {
        pdf_obj* value = pdf_dict_get_val(ctx, fonts, i);
        const bool same = pdf_is_indirect(ctx, object)
            ? pdf_is_indirect(ctx, value) && pdf_to_num(ctx, value) == pdf_to_num(ctx, object)
            : value == object;
        if (same)
            return pdf_to_name(ctx, pdf_dict_get_key(ctx, fonts, i));
    }
    return {};
}

}  // namespace

std::vector<std::pair<FontPtr, pdf_obj*>> ContentFragmentWriter::FontObjects(fz_context* ctx, pdf_document* doc,
                                                                             FontRegistry& registry,
                                                                             const TextFragment& fragment)
{
    // The glyphs each font shows, with their text (for the ToUnicode map of new subsets).
    std::vector<FontPtr> fonts;
    std::map<const FontImpl*, std::map<unsigned, std::u32string>> glyphsOf;
    for (const GlyphRun& run : fragment.runs) {
        if (!run.font)
            continue;
        if (!glyphsOf.count(run.font.get()))
            fonts.push_back(run.font);
        auto& glyphs = glyphsOf[run.font.get()];
        for (const RunGlyph& glyph : run.glyphs) {
            if (!glyph.visible)
                continue;
            auto& text = glyphs[glyph.code.glyph];
            if (text.empty())
                text = glyph.text;
        }
    }
    std::vector<std::pair<FontPtr, pdf_obj*>> objects;
    for (const FontPtr& font : fonts) {
        pdf_obj* object = FontObjectOf(ctx, doc, registry, font, glyphsOf[font.get()]);
        if (!object) {
            for (const auto& made : objects)
                pdf_drop_obj(ctx, made.second);
            return {};
        }
        objects.emplace_back(font, object);
    }
    return objects;
}

std::map<const FontImpl*, std::string> ContentFragmentWriter::BindFonts(fz_context* ctx, pdf_document* doc,
                                                                        FontRegistry& registry, pdf_obj* resources,
                                                                        const TextFragment& fragment)
{
    const std::vector<std::pair<FontPtr, pdf_obj*>> objects = FontObjects(ctx, doc, registry, fragment);
    if (objects.empty())
        return {};
    std::map<const FontImpl*, std::string> names;
    pdf_obj* fontDict = pdf_dict_get(ctx, resources, PDF_NAME(Font));
    std::set<std::string> taken;
    for (int i = 0; fontDict && i < pdf_dict_len(ctx, fontDict); ++i)
        taken.insert(pdf_to_name(ctx, pdf_dict_get_key(ctx, fontDict, i)));
    int next = 1;
    std::vector<std::pair<std::string, pdf_obj*>> toAdd;
    for (const auto& [font, object] : objects) {
        std::string name = fontDict ? ExistingName(ctx, fontDict, object) : std::string();
        if (name.empty()) {
            do
                name = "OrvF" + std::to_string(next++);
            while (taken.count(name));
            taken.insert(name);
            toAdd.emplace_back(name, object);
        }
        names[font.get()] = name;
    }
    bool failed = false;
    fz_var(fontDict);
    fz_var(failed);
    fz_try(ctx)
    {
        if (!toAdd.empty() && !fontDict)
            fontDict = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), static_cast<int>(toAdd.size()));
        for (const auto& [name, object] : toAdd)
            pdf_dict_puts(ctx, fontDict, name.c_str(), object);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    for (const auto& [font, object] : objects)
        pdf_drop_obj(ctx, object);
    if (failed)
        names.clear();
    return names;
}

}  // namespace orvend::engine
