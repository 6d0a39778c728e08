#include "engine/optimize/FontSubsetter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/content/MuCall.h"
#include "engine/content/TextObjects.h"
#include "engine/fonts/FaceSubsetter.h"
#include "engine/fonts/FontEmbedder.h"
#include "engine/optimize/BareCff.h"
#include "engine/optimize/CffCutter.h"
#include "engine/optimize/Type1Cutter.h"
#include "engine/optimize/Type1ToCff.h"

namespace orvend::engine::optimize {
namespace {

using content::MuCall;

// A subset's name starts with six capital letters and a plus sign.
bool IsTagged(const char* name)
{
    if (!name || std::strlen(name) < 7 || name[6] != '+')
        return false;
    return std::all_of(name, name + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The descendant CIDFont of a Type0 font, or the font itself.
pdf_obj* FontWithDescriptor(fz_context* ctx, pdf_obj* font)
{
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0)))
        return pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
    return font;
}

// A bare CFF program: FontFile3 of subtype Type1C (a simple font) or CIDFontType0C.
bool IsBareCff(fz_context* ctx, pdf_obj* stream)
{
    pdf_obj* subtype = pdf_dict_get(ctx, stream, PDF_NAME(Subtype));
    return pdf_name_eq(ctx, subtype, PDF_NAME(Type1C)) || pdf_name_eq(ctx, subtype, PDF_NAME(CIDFontType0C));
}

// The font's program the subsetter can cut: FontFile (Type 1), FontFile2, or FontFile3 of
// subtype OpenType or bare CFF.
pdf_obj* ProgramStream(fz_context* ctx, pdf_obj* font)
{
    pdf_obj* descriptor = pdf_dict_get(ctx, FontWithDescriptor(ctx, font), PDF_NAME(FontDescriptor));
    if (pdf_obj* file = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile)))
        return pdf_is_indirect(ctx, file) ? file : nullptr;
    if (pdf_obj* file2 = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)))
        return pdf_is_indirect(ctx, file2) ? file2 : nullptr;
    pdf_obj* file3 = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3));
    if (pdf_is_indirect(ctx, file3) &&
        (pdf_name_eq(ctx, pdf_dict_get(ctx, file3, PDF_NAME(Subtype)), PDF_NAME(OpenType)) || IsBareCff(ctx, file3)))
        return file3;
    return nullptr;
}

// The glyph index FreeType draws for a glyph MuPDF asks for: in a CID-keyed CFF program MuPDF
// asks by CID, which the program's charset maps to its glyph.
class GlyphIndex {
public:
    explicit GlyphIndex(FT_Face face)
    {
        if (!face || !FT_IS_CID_KEYED(face))
            return;
        for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
            FT_UInt cid = 0;
            if (FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(glyph), &cid) == 0)
                m_byCid.emplace(cid, static_cast<unsigned>(glyph));
        }
        m_cidKeyed = true;
    }
    unsigned Of(unsigned asked) const
    {
        if (!m_cidKeyed)
            return asked;
        const auto it = m_byCid.find(asked);
        return it == m_byCid.end() ? 0 : it->second;
    }

private:
    bool m_cidKeyed = false;
    std::map<unsigned, unsigned> m_byCid;
};

// What a reader draws for a glyph: its advance and outline in font units, unhinted; {-1} when
// FreeType cannot load it.
std::vector<long> Shape(fz_context* ctx, FT_Face face, unsigned glyph)
{
    fz_lock(ctx, FZ_LOCK_FREETYPE);
    std::vector<long> shape;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        shape.push_back(-1);
    } else {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Outline& outline = slot->outline;
        shape.insert(shape.end(), {slot->advance.x, static_cast<long>(slot->format), outline.n_contours});
        shape.insert(shape.end(), outline.contours, outline.contours + outline.n_contours);
        for (int i = 0; i < outline.n_points; ++i)
            shape.insert(shape.end(), {outline.points[i].x, outline.points[i].y, static_cast<long>(outline.tags[i] & 3)});
    }
    fz_unlock(ctx, FZ_LOCK_FREETYPE);
    return shape;
}

FT_Face FaceOf(fz_context* ctx, pdf_font_desc* desc)
{
    return desc ? static_cast<FT_Face>(fz_font_ft_face(ctx, desc->font)) : nullptr;
}

bool IsSimple(fz_context* ctx, pdf_obj* font)
{
    return !pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0));
}

unsigned TableLength(hb_face_t* face, const char* tag)
{
    hb_blob_t* table = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
    const unsigned length = hb_blob_get_length(table);
    hb_blob_destroy(table);
    return length;
}

std::string TableBytes(hb_face_t* face, const char* tag)
{
    hb_blob_t* table = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
    unsigned length = 0;
    const char* data = hb_blob_get_data(table, &length);
    std::string bytes = data ? std::string(data, length) : std::string();
    hb_blob_destroy(table);
    return bytes;
}

// HarfBuzz 6 ends the whole process (a failed assertion) when it cuts a CFF program that has an
// encoding of its own and keeps a glyph numbered 256 or more (glyph numbers are kept, so every
// glyph up to the last one kept is written with a code): such a program must not reach it.
bool HarfBuzzAbortsOn(hb_face_t* face, const std::set<unsigned>& glyphs)
{
    return !glyphs.empty() && *glyphs.rbegin() >= 256 && CffCutter::HasOwnEncoding(TableBytes(face, "CFF "));
}

bool IsSfnt(const std::string& bytes)
{
    return bytes.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || bytes.compare(0, 4, "OTTO") == 0 ||
           bytes.compare(0, 4, "true") == 0;
}

hb_face_t* FaceFrom(const std::string& bytes)
{
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    return face;
}

std::string Bytes(fz_context* ctx, fz_buffer* buffer)
{
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(ctx, buffer, &data);
    return std::string(reinterpret_cast<const char*>(data), length);
}

// The names a subset tag goes before: the font's (and a Type0 font's descendant's) BaseFont
// and the descriptor's FontName.
std::vector<std::pair<pdf_obj*, pdf_obj*>> NamedPlaces(fz_context* ctx, const std::vector<pdf_obj*>& fonts,
                                                       pdf_obj* descriptor)
{
    std::vector<std::pair<pdf_obj*, pdf_obj*>> places;
    for (pdf_obj* font : fonts) {
        places.emplace_back(font, PDF_NAME(BaseFont));
        if (!IsSimple(ctx, font))
            places.emplace_back(FontWithDescriptor(ctx, font), PDF_NAME(BaseFont));
    }
    places.emplace_back(descriptor, PDF_NAME(FontName));
    return places;
}

// Every character whose cmap entry reaches one of the glyphs keeps its entry.
std::set<char32_t> CodePointsOf(hb_face_t* face, const std::set<unsigned>& glyphs)
{
    std::set<char32_t> codePoints;
    hb_font_t* lookup = hb_font_create(face);
    hb_set_t* unicodes = hb_set_create();
    hb_face_collect_unicodes(face, unicodes);
    for (hb_codepoint_t u = HB_SET_VALUE_INVALID; hb_set_next(unicodes, &u);) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(lookup, u, &glyph) && glyphs.count(glyph))
            codePoints.insert(u);
    }
    hb_set_destroy(unicodes);
    hb_font_destroy(lookup);
    return codePoints;
}

}  // namespace

FontSubsetter::FontSubsetter(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc) {}

bool FontSubsetter::Run(const Step& step)
{
    // Reading the pages is the first half of the pass, cutting the programs the second.
    constexpr int kHalf = 1000;
    FontUseCollector uses(m_ctx, m_doc);
    if (!uses.Collect([&](int done, int total) { return step(done * kHalf / total, 2 * kHalf); }))
        return false;
    if (uses.Unsure())
        return step(2 * kHalf, 2 * kHalf);
    DropUnusedFonts(uses);
    FindPrograms(uses);
    BlockUnfollowed(uses);
    const int total = static_cast<int>(m_programs.size());
    int done = 0;
    for (auto& [number, program] : m_programs) {
        if (!step(kHalf + done++ * kHalf / total, 2 * kHalf))
            return false;
        if (!program.blocked)
            CutProgram(program, uses);
    }
    return step(2 * kHalf, 2 * kHalf);
}

void FontSubsetter::DropUnusedFonts(const FontUseCollector& uses)
{
    for (pdf_obj* resources : uses.ReadResources()) {
        pdf_obj* fonts = pdf_dict_get(m_ctx, resources, PDF_NAME(Font));
        for (int i = pdf_dict_len(m_ctx, fonts) - 1; i >= 0; --i) {
            pdf_obj* font = pdf_resolve_indirect(m_ctx, pdf_dict_get_val(m_ctx, fonts, i));
            if (!uses.Uses().count(font) && !uses.Kept().count(font))
                MuCall(m_ctx, [&] { pdf_dict_del(m_ctx, fonts, pdf_dict_get_key(m_ctx, fonts, i)); });
        }
    }
}

void FontSubsetter::FindPrograms(FontUseCollector& uses)
{
    for (const auto& [font, use] : uses.Uses())
        NoteFont(font, uses);
    // A program the form's fields use stays whole for every font that shares it.
    for (pdf_obj* kept : uses.Kept()) {
        pdf_obj* stream = ProgramStream(m_ctx, kept);
        if (auto it = m_programs.find(pdf_to_num(m_ctx, stream)); stream && it != m_programs.end())
            it->second.blocked = true;
    }
}

void FontSubsetter::NoteFont(pdf_obj* font, const FontUseCollector& uses)
{
    pdf_obj* stream = ProgramStream(m_ctx, font);
    if (!stream)
        return;
    Program& program = m_programs[pdf_to_num(m_ctx, stream)];
    program.stream = stream;
    program.descriptor = pdf_dict_get(m_ctx, FontWithDescriptor(m_ctx, font), PDF_NAME(FontDescriptor));
    program.fonts.push_back(font);
    const FontUseCollector::Use& use = uses.Uses().at(font);
    // Only what MuPDF loaded from the program itself can say which glyphs the codes reach.
    const bool loaded = use.desc && use.desc->is_embedded && fz_font_ft_face(m_ctx, use.desc->font);
    // A program named as a subset may still be whole (some writers name every font so): it is
    // cut like any other and keeps its name.
    for (const auto& [dict, key] : NamedPlaces(m_ctx, {font}, program.descriptor))
        program.tagged = program.tagged || IsTagged(pdf_to_name(m_ctx, pdf_dict_get(m_ctx, dict, key)));
    program.type1 = pdf_dict_get(m_ctx, program.descriptor, PDF_NAME(FontFile)) == stream;
    if (!loaded || use.number == 0 || use.desc->wmode != 0 || (program.type1 && !IsSimple(m_ctx, font)))
        program.blocked = true;
}

// A font dictionary the collector never met (a font no page shows, or one used where the
// collector does not look) may still share a program: that program stays whole.
void FontSubsetter::BlockUnfollowed(const FontUseCollector& uses)
{
    std::set<pdf_obj*> followed;
    for (const auto& [font, use] : uses.Uses()) {
        followed.insert(font);
        followed.insert(pdf_resolve_indirect(m_ctx, FontWithDescriptor(m_ctx, font)));
    }
    const auto check = [&](pdf_obj* dict) {
        if (followed.count(dict))
            return;
        pdf_obj* stream = ProgramStream(m_ctx, dict);
        if (auto it = m_programs.find(pdf_to_num(m_ctx, stream)); stream && it != m_programs.end())
            it->second.blocked = true;
    };
    // Fonts are dictionaries with a descriptor or descendants, objects of their own or held
    // directly inside another object.
    std::vector<std::pair<pdf_obj*, int>> stack;
    const int count = pdf_xref_len(m_ctx, m_doc);
    for (int number = 1; number < count; ++number) {
        pdf_obj* ref = nullptr;
        MuCall(m_ctx, [&] { ref = pdf_new_indirect(m_ctx, m_doc, number, 0); });
        stack.emplace_back(pdf_resolve_indirect(m_ctx, ref), 0);
        pdf_drop_obj(m_ctx, ref);
        while (!stack.empty()) {
            auto [object, depth] = stack.back();
            stack.pop_back();
            if (pdf_is_dict(m_ctx, object) &&
                (pdf_dict_get(m_ctx, object, PDF_NAME(FontDescriptor)) || pdf_dict_get(m_ctx, object, PDF_NAME(DescendantFonts))))
                check(object);
            if (depth >= 8)
                continue;
            const int n = pdf_is_dict(m_ctx, object) ? pdf_dict_len(m_ctx, object) : pdf_array_len(m_ctx, object);
            for (int i = 0; i < n; ++i) {
                pdf_obj* child = pdf_is_dict(m_ctx, object) ? pdf_dict_get_val(m_ctx, object, i) : pdf_array_get(m_ctx, object, i);
                if (!pdf_is_indirect(m_ctx, child) && (pdf_is_dict(m_ctx, child) || pdf_is_array(m_ctx, child)))
                    stack.emplace_back(child, depth + 1);
            }
        }
    }
}

bool FontSubsetter::CutProgram(Program& program, const FontUseCollector& uses)
{
    fz_buffer* buffer = nullptr;
    MuCall(m_ctx, [&] { buffer = pdf_load_stream(m_ctx, program.stream); });
    const std::string original = Bytes(m_ctx, buffer);
    fz_drop_buffer(m_ctx, buffer);

    const std::set<unsigned> glyphs = GlyphsShown(program, uses);
    if (!program.type1)
        return TryCut(program, uses, original, glyphs, Cut{CutOutlines(program, uses, original, glyphs), {}, false});
    std::set<std::string> names;
    if (!Type1Names(program, uses, &names))
        return false;
    // Made a CFF program of the glyphs shown, as writers embed Type 1 fonts; a program the
    // conversion refuses, or whose glyphs would change, is cut as Type 1.
    const Lengths stated = LengthsOf(program);
    std::set<int> codes;  // a simple font's character ids are its codes
    for (pdf_obj* font : program.fonts)
        codes.insert(uses.Uses().at(font).cids.begin(), uses.Uses().at(font).cids.end());
    const Cut cff{Type1ToCff::Convert(original, names, codes, stated.cleartext, stated.encrypted), {}, true};
    if (TryCut(program, uses, original, glyphs, cff))
        return true;
    const Type1Cutter::Cut cut = Type1Cutter::KeepGlyphs(original, names, stated.cleartext, stated.encrypted);
    return TryCut(program, uses, original, glyphs, Cut{cut.program, Lengths{cut.cleartext, cut.encrypted, cut.trailer}, false});
}

bool FontSubsetter::TryCut(const Program& program, const FontUseCollector& uses, const std::string& original,
                           const std::set<unsigned>& glyphs, const Cut& cut)
{
    if (cut.bytes.empty() || cut.bytes.size() >= original.size())
        return false;
    std::vector<std::string> names;
    for (const auto& [dict, key] : NamedPlaces(m_ctx, program.fonts, program.descriptor))
        names.emplace_back(pdf_to_name(m_ctx, pdf_dict_get(m_ctx, dict, key)));
    std::map<unsigned, std::u32string> tagGlyphs;
    for (unsigned glyph : glyphs)
        tagGlyphs[glyph];
    const std::string tag = FontEmbedder::SubsetTag(names.back(), tagGlyphs) + "+";
    std::vector<std::string> tagged;
    for (const std::string& name : names)
        tagged.push_back(name.empty() ? name : tag + name);

    const Lengths before = LengthsOf(program);
    Replace(program, cut.bytes, cut.lengths, cut.cff);
    if (!program.tagged)
        Rename(program, tagged);
    if (SameGlyphs(program, uses))
        return true;
    Replace(program, original, before, false);
    Rename(program, names);
    for (pdf_obj* font : program.fonts)
        FontEmbedder::ForgetLoadedFont(m_ctx, m_doc, uses.Uses().at(font).number);
    return false;
}

std::string FontSubsetter::CutOutlines(const Program& program, const FontUseCollector& uses, const std::string& original,
                                       const std::set<unsigned>& glyphs) const
{
    // Some writers label a TrueType program as CFF; what it holds decides.
    const bool bare = IsBareCff(m_ctx, program.stream) && !IsSfnt(original);
    const FT_Face loaded = FaceOf(m_ctx, uses.Uses().at(program.fonts.front()).desc);
    const std::string opened = bare ? BareCff::Wrap(original, static_cast<unsigned>(loaded->num_glyphs)) : original;
    hb_face_t* face = FaceFrom(opened);
    std::string cut;
    if (CanCut(program, face) && !HarfBuzzAbortsOn(face, glyphs))
        cut = SubsetFace(face, glyphs, CodePointsOf(face, glyphs), FaceSubsetOptions{true, true});
    hb_face_destroy(face);
    if (bare && !cut.empty()) {
        hb_face_t* cutFace = FaceFrom(cut);
        cut = BareCff::Unwrap(cutFace);
        hb_face_destroy(cutFace);
    }
    if (bare && cut.empty())
        cut = CffCutter::KeepGlyphs(original, glyphs);
    return cut;
}

// A Type 1 program finds glyphs by name: the names of the glyphs shown are kept. False when
// FreeType cannot name one.
bool FontSubsetter::Type1Names(const Program& program, const FontUseCollector& uses, std::set<std::string>* names) const
{
    for (pdf_obj* font : program.fonts) {
        const FontUseCollector::Use& use = uses.Uses().at(font);
        const FT_Face face = FaceOf(m_ctx, use.desc);
        for (int cid : use.cids) {
            char name[256] = "";
            fz_lock(m_ctx, FZ_LOCK_FREETYPE);
            const FT_Error error = FT_Get_Glyph_Name(face, static_cast<FT_UInt>(pdf_font_cid_to_gid(m_ctx, use.desc, cid)), name, sizeof name);
            fz_unlock(m_ctx, FZ_LOCK_FREETYPE);
            if (error != 0 || !*name)
                return false;
            names->insert(name);
        }
    }
    return true;
}

FontSubsetter::Lengths FontSubsetter::LengthsOf(const Program& program) const
{
    const auto length = [&](pdf_obj* key) { return static_cast<size_t>(std::max(0, pdf_dict_get_int(m_ctx, program.stream, key))); };
    return Lengths{length(PDF_NAME(Length1)), length(PDF_NAME(Length2)), length(PDF_NAME(Length3))};
}

std::set<unsigned> FontSubsetter::GlyphsShown(const Program& program, const FontUseCollector& uses) const
{
    std::set<unsigned> glyphs;
    for (pdf_obj* font : program.fonts) {
        const FontUseCollector::Use& use = uses.Uses().at(font);
        const GlyphIndex index(FaceOf(m_ctx, use.desc));
        for (int cid : use.cids)
            glyphs.insert(index.Of(static_cast<unsigned>(pdf_font_cid_to_gid(m_ctx, use.desc, cid))));
    }
    return glyphs;
}

// TrueType outlines; bare CFF ones (HarfBuzz keeps the charset and encoding the fonts find
// their glyphs by); or OpenType CFF ones in simple fonts only (in a CID font the reader finds
// the glyph through a charset MuPDF does not ask FreeType for).
bool FontSubsetter::CanCut(const Program& program, hb_face_t* face) const
{
    if (hb_face_get_glyph_count(face) == 0)
        return false;
    if (TableLength(face, "glyf") > 0 && TableLength(face, "loca") > 0)
        return true;
    if (IsBareCff(m_ctx, program.stream) && TableLength(face, "CFF ") > 0)
        return true;
    const bool openType = pdf_name_eq(m_ctx, pdf_dict_get(m_ctx, program.stream, PDF_NAME(Subtype)), PDF_NAME(OpenType));
    return openType && TableLength(face, "CFF ") > 0 &&
           std::all_of(program.fonts.begin(), program.fonts.end(), [&](pdf_obj* f) { return IsSimple(m_ctx, f); });
}

// The names of the fonts and the descriptor, in the order NamedPlaces gives; empty ones stay.
void FontSubsetter::Rename(const Program& program, const std::vector<std::string>& names)
{
    const auto places = NamedPlaces(m_ctx, program.fonts, program.descriptor);
    for (size_t i = 0; i < places.size() && i < names.size(); ++i) {
        if (!names[i].empty())
            MuCall(m_ctx, [&] { pdf_dict_put_name(m_ctx, places[i].first, places[i].second, names[i].c_str()); });
    }
}

// The program's stream holds these bytes, unfiltered (the save deflates it); a TrueType
// program states its length, a Type 1 program the lengths of its three parts. A Type 1 program
// made CFF is the descriptor's FontFile3 of subtype Type1C; put back, its FontFile again.
void FontSubsetter::Replace(const Program& program, const std::string& bytes, const Lengths& lengths, bool cff)
{
    fz_buffer* buffer = nullptr;
    fz_var(buffer);
    MuCall(m_ctx, [&] {
        fz_try(m_ctx)
        {
            buffer = fz_new_buffer_from_copied_data(m_ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            pdf_update_stream(m_ctx, m_doc, program.stream, buffer, 0);
            pdf_dict_del(m_ctx, program.stream, PDF_NAME(Filter));
            pdf_dict_del(m_ctx, program.stream, PDF_NAME(DecodeParms));
            if (pdf_dict_get(m_ctx, program.descriptor, PDF_NAME(FontFile2)))
                pdf_dict_put_int(m_ctx, program.stream, PDF_NAME(Length1), static_cast<int64_t>(bytes.size()));
            if (cff) {
                for (pdf_obj* key : {PDF_NAME(Length1), PDF_NAME(Length2), PDF_NAME(Length3)})
                    pdf_dict_del(m_ctx, program.stream, key);
                pdf_dict_put(m_ctx, program.stream, PDF_NAME(Subtype), PDF_NAME(Type1C));
                pdf_dict_del(m_ctx, program.descriptor, PDF_NAME(FontFile));
                pdf_dict_put(m_ctx, program.descriptor, PDF_NAME(FontFile3), program.stream);
            } else if (program.type1) {
                pdf_dict_del(m_ctx, program.stream, PDF_NAME(Subtype));
                pdf_dict_del(m_ctx, program.descriptor, PDF_NAME(FontFile3));
                pdf_dict_put(m_ctx, program.descriptor, PDF_NAME(FontFile), program.stream);
                pdf_dict_put_int(m_ctx, program.stream, PDF_NAME(Length1), static_cast<int64_t>(lengths.cleartext));
                pdf_dict_put_int(m_ctx, program.stream, PDF_NAME(Length2), static_cast<int64_t>(lengths.encrypted));
                pdf_dict_put_int(m_ctx, program.stream, PDF_NAME(Length3), static_cast<int64_t>(lengths.trailer));
            }
        }
        fz_always(m_ctx)
        {
            fz_drop_buffer(m_ctx, buffer);
        }
        fz_catch(m_ctx)
        {
            fz_rethrow(m_ctx);
        }
    });
}

// Every font of the program, loaded again from the cut program, must reach the very glyph it
// reached before for every character it shows.
bool FontSubsetter::SameGlyphs(const Program& program, const FontUseCollector& uses)
{
    bool same = true;
    for (pdf_obj* font : program.fonts) {
        const FontUseCollector::Use& use = uses.Uses().at(font);
        FontEmbedder::ForgetLoadedFont(m_ctx, m_doc, use.number);
        pdf_obj* ref = nullptr;
        MuCall(m_ctx, [&] { ref = pdf_new_indirect(m_ctx, m_doc, use.number, 0); });
        pdf_font_desc* again = content::LoadFont(m_ctx, m_doc, ref);
        pdf_drop_obj(m_ctx, ref);
        if (!again || !again->is_embedded || !fz_font_ft_face(m_ctx, again->font)) {
            same = false;
        } else {
            for (int cid : use.cids) {
                const int before = pdf_font_cid_to_gid(m_ctx, use.desc, cid);
                const int after = pdf_font_cid_to_gid(m_ctx, again, cid);
                // A Type 1 program numbers its glyphs in the order of its CharStrings, which the
                // cut shortens: there the outline alone tells.
                same = same && (program.type1 || before == after) &&
                       Shape(m_ctx, FaceOf(m_ctx, use.desc), static_cast<unsigned>(before)) ==
                           Shape(m_ctx, FaceOf(m_ctx, again), static_cast<unsigned>(after));
            }
        }
        pdf_drop_font(m_ctx, again);
    }
    return same;
}

}  // namespace orvend::engine::optimize
