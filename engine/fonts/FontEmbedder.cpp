#include "engine/fonts/FontEmbedder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "engine/fonts/FontProgram.h"
#include "engine/fonts/FontRegistry.h"
#include "engine/fonts/SystemFont.h"

namespace orvend::engine {
namespace {

void AppendUtf16Hex(std::string& out, char32_t c)
{
    char buffer[16];
    if (c >= 0x10000) {
        const char32_t v = c - 0x10000;
        std::snprintf(buffer, sizeof buffer, "%04X%04X", static_cast<unsigned>(0xD800 + (v >> 10)),
                      static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    } else {
        std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(c));
    }
    out += buffer;
}

// A stream object whose bytes are stored Flate-compressed, whatever the save options.
pdf_obj* AddCompressedStream(fz_context* ctx, pdf_document* doc, const std::string& bytes, pdf_obj* dict)
{
    size_t compressedLength = 0;
    unsigned char* compressed = fz_new_deflated_data(
        ctx, &compressedLength, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), FZ_DEFLATE_BEST);
    fz_buffer* buffer = fz_new_buffer_from_data(ctx, compressed, compressedLength);
    pdf_obj* stream = nullptr;
    fz_try(ctx)
    {
        pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        stream = pdf_add_stream(ctx, doc, buffer, dict, 1);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return stream;
}

void ReplaceCompressedStream(fz_context* ctx, pdf_document* doc, pdf_obj* stream, const std::string& bytes)
{
    size_t compressedLength = 0;
    unsigned char* compressed = fz_new_deflated_data(
        ctx, &compressedLength, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), FZ_DEFLATE_BEST);
    fz_buffer* buffer = fz_new_buffer_from_data(ctx, compressed, compressedLength);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, stream, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        pdf_dict_del(ctx, stream, PDF_NAME(DecodeParms));
        pdf_update_stream(ctx, doc, stream, buffer, 1);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// The W array as a PDF object.
pdf_obj* NewWidthArray(fz_context* ctx, pdf_document* doc, const std::map<unsigned, float>& widths)
{
    pdf_obj* array = pdf_new_array(ctx, doc, static_cast<int>(widths.size() * 2));
    fz_try(ctx)
    {
        auto it = widths.begin();
        while (it != widths.end()) {
            const unsigned first = it->first;
            pdf_obj* group = pdf_new_array(ctx, doc, 8);
            pdf_array_push_int(ctx, array, first);
            pdf_array_push_drop(ctx, array, group);
            unsigned expected = first;
            while (it != widths.end() && it->first == expected) {
                pdf_array_push_real(ctx, group, std::round(it->second));
                ++expected;
                ++it;
            }
        }
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, array);
        fz_rethrow(ctx);
    }
    return array;
}

std::map<unsigned, float> WidthsOf(const SystemFont& font, const std::map<unsigned, std::u32string>& glyphs)
{
    std::map<unsigned, float> widths;
    for (const auto& [glyph, text] : glyphs)
        widths[glyph] = font.CodeOfGlyph(glyph).width;
    return widths;
}

std::string ProgramBytes(const SystemFont& font, const std::map<unsigned, std::u32string>& glyphs)
{
    std::set<unsigned> ids;
    std::set<char32_t> codePoints;
    for (const auto& [glyph, text] : glyphs) {
        ids.insert(glyph);
        if (text.size() == 1)
            codePoints.insert(text[0]);
    }
    return font.Program()->Subset(ids, codePoints);
}

int DescriptorFlags(const FontProgramMetrics& m)
{
    // Symbolic: the glyphs are addressed by CID, not by a standard Latin encoding.
    int flags = 4;
    if (m.fixedPitch)
        flags |= 1;
    if (m.serif)
        flags |= 2;
    if (m.italic || m.italicAngle != 0)
        flags |= 64;
    return flags;
}

// Whether the object is still the Type0 font written for the face (its BaseFont is a subset tag
// and the face's PostScript name).
bool StillWritten(fz_context* ctx, pdf_document* doc, int objectNumber, const std::string& postScriptName)
{
    if (objectNumber <= 0)
        return false;
    bool written = false;
    pdf_obj* ref = nullptr;
    fz_var(written);
    fz_var(ref);
    fz_try(ctx)
    {
        if (objectNumber < pdf_xref_len(ctx, doc)) {
            ref = pdf_new_indirect(ctx, doc, objectNumber, 0);
            pdf_obj* font = pdf_resolve_indirect(ctx, ref);
            const char* base = pdf_to_name(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont)));
            const size_t length = std::strlen(base);
            written = pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0)) &&
                pdf_is_array(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts))) &&
                length == postScriptName.size() + 7 && base[6] == '+' &&
                std::strcmp(base + 7, postScriptName.c_str()) == 0;
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        written = false;
    }
    return written;
}

}  // namespace

std::string FontEmbedder::ToUnicodeCMap(const std::map<unsigned, std::u32string>& glyphs)
{
    std::vector<std::pair<unsigned, std::u32string>> entries;
    for (const auto& [glyph, text] : glyphs) {
        if (!text.empty())
            entries.emplace_back(glyph, text);
    }
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar section holds at most 100 entries.
    for (size_t start = 0; start < entries.size(); start += 100) {
        const size_t count = std::min<size_t>(100, entries.size() - start);
        out += std::to_string(count) + " beginbfchar\n";
        for (size_t i = start; i < start + count; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "<%04X> <", entries[i].first);
            out += code;
            for (char32_t c : entries[i].second)
                AppendUtf16Hex(out, c);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

std::string FontEmbedder::SubsetTag(const std::string& postScriptName, const std::map<unsigned, std::u32string>& glyphs)
{
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (char c : postScriptName)
        mix(static_cast<unsigned char>(c));
    for (const auto& [glyph, text] : glyphs)
        mix(glyph);
    std::string tag(6, 'A');
    for (char& c : tag) {
        c = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

pdf_obj* FontEmbedder::Embed(fz_context* ctx, pdf_document* doc, FontRegistry& registry,
                             const std::shared_ptr<SystemFont>& font, const std::map<unsigned, std::u32string>& glyphs)
{
    EmbeddedFace& state = registry.EmbeddingOf(*font);
    if (state.objectNumber != 0 && !StillWritten(ctx, doc, state.objectNumber, font->Program()->PostScriptName()))
        registry.ForgetEmbedding(*font);
    const std::map<unsigned, std::u32string> before = state.glyphs;
    bool added = state.objectNumber == 0;
    for (const auto& [glyph, text] : glyphs) {
        auto [it, inserted] = state.glyphs.emplace(glyph, text);
        added = added || inserted;
        // A glyph first written as a space or mark may later turn up with its text.
        if (!inserted && it->second.empty() && !text.empty()) {
            it->second = text;
            added = true;
        }
    }
    if (!added)
        return pdf_new_indirect(ctx, doc, state.objectNumber, 0);

    // Everything C++ is worked out first; the MuPDF part below may unwind and must hold no C++
    // objects of its own.
    const FontProgramMetrics& m = font->Program()->Metrics();
    const std::string baseFont =
        SubsetTag(font->Program()->PostScriptName(), state.glyphs) + "+" + font->Program()->PostScriptName();
    const std::string program = ProgramBytes(*font, state.glyphs);
    const std::string toUnicode = ToUnicodeCMap(state.glyphs);
    const std::map<unsigned, float> widthMap = WidthsOf(*font, state.glyphs);
    if (program.empty()) {
        state.glyphs = before;
        return nullptr;
    }
    if (state.objectNumber != 0)
        ForgetLoadedFont(ctx, doc, state.objectNumber);
    const pdf_obj* result = WriteObjects(ctx, doc, state.objectNumber, m, baseFont, program, toUnicode, widthMap);
    if (!result) {
        state.glyphs = before;
        return nullptr;
    }
    if (state.objectNumber == 0)
        registry.RecordEmbeddedObject(font, pdf_to_num(ctx, const_cast<pdf_obj*>(result)));
    return const_cast<pdf_obj*>(result);
}

pdf_obj* FontEmbedder::WriteObjects(fz_context* ctx, pdf_document* doc, int existing, const FontProgramMetrics& m,
                                    const std::string& baseFont, const std::string& program,
                                    const std::string& toUnicode, const std::map<unsigned, float>& widthMap)
{
    const float scale = 1000.0f / static_cast<float>(m.unitsPerEm);
    pdf_obj* type0 = nullptr;
    pdf_obj* cidFont = nullptr;
    pdf_obj* descriptor = nullptr;
    pdf_obj* fontFile = nullptr;
    pdf_obj* unicodeMap = nullptr;
    pdf_obj* widths = nullptr;
    pdf_obj* fileDict = nullptr;
    pdf_obj* mapDict = nullptr;
    fz_var(type0);
    fz_var(cidFont);
    fz_var(descriptor);
    fz_var(fontFile);
    fz_var(unicodeMap);
    fz_var(widths);
    fz_var(fileDict);
    fz_var(mapDict);
    fz_try(ctx)
    {
        widths = NewWidthArray(ctx, doc, widthMap);
        if (existing != 0) {
            // Extend the subset written before: same objects, new contents.
            type0 = pdf_new_indirect(ctx, doc, existing, 0);
            cidFont = pdf_keep_obj(ctx, pdf_array_get(ctx, pdf_dict_get(ctx, type0, PDF_NAME(DescendantFonts)), 0));
            descriptor = pdf_keep_obj(ctx, pdf_dict_get(ctx, cidFont, PDF_NAME(FontDescriptor)));
            ReplaceCompressedStream(ctx, doc, pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)), program);
            pdf_dict_put_int(ctx, pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)), PDF_NAME(Length1),
                             static_cast<int64_t>(program.size()));
            // A new ToUnicode stream rather than new bytes in the old one: MuPDF keeps the maps it
            // loaded keyed by their stream, and text extracted later would read the old map.
            mapDict = pdf_new_dict(ctx, doc, 1);
            unicodeMap = AddCompressedStream(ctx, doc, toUnicode, mapDict);
            pdf_dict_put(ctx, type0, PDF_NAME(ToUnicode), unicodeMap);
            pdf_dict_put_name(ctx, type0, PDF_NAME(BaseFont), baseFont.c_str());
            pdf_dict_put_name(ctx, cidFont, PDF_NAME(BaseFont), baseFont.c_str());
            pdf_dict_put_name(ctx, descriptor, PDF_NAME(FontName), baseFont.c_str());
            pdf_dict_put(ctx, cidFont, PDF_NAME(W), widths);
        } else {
            fileDict = pdf_new_dict(ctx, doc, 2);
            pdf_dict_put_int(ctx, fileDict, PDF_NAME(Length1), static_cast<int64_t>(program.size()));
            fontFile = AddCompressedStream(ctx, doc, program, fileDict);
            mapDict = pdf_new_dict(ctx, doc, 1);
            unicodeMap = AddCompressedStream(ctx, doc, toUnicode, mapDict);

            descriptor = pdf_add_new_dict(ctx, doc, 12);
            pdf_dict_put(ctx, descriptor, PDF_NAME(Type), PDF_NAME(FontDescriptor));
            pdf_dict_put_name(ctx, descriptor, PDF_NAME(FontName), baseFont.c_str());
            pdf_dict_put_int(ctx, descriptor, PDF_NAME(Flags), DescriptorFlags(m));
            pdf_dict_put_rect(
                ctx, descriptor, PDF_NAME(FontBBox),
                fz_make_rect(m.bboxLeft * scale, m.bboxBottom * scale, m.bboxRight * scale, m.bboxTop * scale));
            pdf_dict_put_real(ctx, descriptor, PDF_NAME(ItalicAngle), m.italicAngle);
            pdf_dict_put_real(ctx, descriptor, PDF_NAME(Ascent), std::round(m.ascent * scale));
            pdf_dict_put_real(ctx, descriptor, PDF_NAME(Descent), std::round(m.descent * scale));
            pdf_dict_put_real(ctx, descriptor, PDF_NAME(CapHeight), std::round(m.capHeight * scale));
            pdf_dict_put_int(ctx, descriptor, PDF_NAME(StemV), m.weight >= 600 ? 140 : 80);
            pdf_dict_put(ctx, descriptor, PDF_NAME(FontFile2), fontFile);

            cidFont = pdf_add_new_dict(ctx, doc, 8);
            pdf_dict_put(ctx, cidFont, PDF_NAME(Type), PDF_NAME(Font));
            pdf_dict_put(ctx, cidFont, PDF_NAME(Subtype), PDF_NAME(CIDFontType2));
            pdf_dict_put_name(ctx, cidFont, PDF_NAME(BaseFont), baseFont.c_str());
            pdf_obj* info = pdf_dict_put_dict(ctx, cidFont, PDF_NAME(CIDSystemInfo), 3);
            pdf_dict_put_string(ctx, info, PDF_NAME(Registry), "Adobe", 5);
            pdf_dict_put_string(ctx, info, PDF_NAME(Ordering), "Identity", 8);
            pdf_dict_put_int(ctx, info, PDF_NAME(Supplement), 0);
            pdf_dict_put(ctx, cidFont, PDF_NAME(FontDescriptor), descriptor);
            pdf_dict_put_int(ctx, cidFont, PDF_NAME(DW), 1000);
            pdf_dict_put(ctx, cidFont, PDF_NAME(W), widths);
            pdf_dict_put(ctx, cidFont, PDF_NAME(CIDToGIDMap), PDF_NAME(Identity));

            type0 = pdf_add_new_dict(ctx, doc, 6);
            pdf_dict_put(ctx, type0, PDF_NAME(Type), PDF_NAME(Font));
            pdf_dict_put(ctx, type0, PDF_NAME(Subtype), PDF_NAME(Type0));
            pdf_dict_put_name(ctx, type0, PDF_NAME(BaseFont), baseFont.c_str());
            pdf_dict_put(ctx, type0, PDF_NAME(Encoding), PDF_NAME(Identity_H));
            pdf_obj* descendants = pdf_dict_put_array(ctx, type0, PDF_NAME(DescendantFonts), 1);
            pdf_array_push(ctx, descendants, cidFont);
            pdf_dict_put(ctx, type0, PDF_NAME(ToUnicode), unicodeMap);
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, cidFont);
        pdf_drop_obj(ctx, descriptor);
        pdf_drop_obj(ctx, fontFile);
        pdf_drop_obj(ctx, unicodeMap);
        pdf_drop_obj(ctx, widths);
        pdf_drop_obj(ctx, fileDict);
        pdf_drop_obj(ctx, mapDict);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, type0);
        return nullptr;
    }
    return type0;
}

// MuPDF keeps the fonts it loaded, keyed by their dictionary, and would go on drawing a font
// rewritten in place with its old widths and program (missing the glyphs just added): the font
// is taken out of MuPDF's store so that the next page drawn loads it afresh. The store knows
// fonts by their drop function, which a loaded font carries.
void FontEmbedder::ForgetLoadedFont(fz_context* ctx, pdf_document* doc, int objectNumber)
{
    pdf_obj* ref = nullptr;
    pdf_font_desc* desc = nullptr;
    fz_var(ref);
    fz_var(desc);
    fz_try(ctx)
    {
        ref = pdf_new_indirect(ctx, doc, objectNumber, 0);
        desc = pdf_load_font(ctx, doc, nullptr, ref);
        fz_store_drop_fn* drop = desc->storable.drop;
        pdf_drop_font(ctx, desc);
        desc = nullptr;
        pdf_remove_item(ctx, drop, ref);
    }
    fz_always(ctx)
    {
        pdf_drop_font(ctx, desc);
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        // Nothing was loaded, so nothing stale is kept.
    }
}

}  // namespace orvend::engine
