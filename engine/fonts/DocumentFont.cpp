#include "engine/fonts/DocumentFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "engine/EngineContext.h"
#include "engine/fonts/TextProperties.h"

namespace orvend::engine {
namespace {

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// "ABCDEF+Name" names a subset; the six capitals and "+" are not part of the font's name.
std::string WithoutSubsetTag(const std::string& name)
{
    if (name.size() > 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        return name.substr(7);
    return name;
}

int CharsetOfOrdering(const char* ordering)
{
    if (!ordering)
        return -1;
    if (!std::strcmp(ordering, "GB1"))
        return 134;
    if (!std::strcmp(ordering, "CNS1"))
        return 136;
    if (!std::strcmp(ordering, "Japan1"))
        return 128;
    if (!std::strcmp(ordering, "Korea1"))
        return 129;
    return -1;
}

}  // namespace

std::shared_ptr<DocumentFont> DocumentFont::Load(fz_context* ctx, pdf_document* doc, pdf_obj* fontDict,
                                                 pdf_obj* resources)
{
    pdf_font_desc* desc = nullptr;
    fz_var(desc);
    fz_try(ctx)
    {
        desc = pdf_load_font(ctx, doc, resources, fontDict);
    }
    fz_catch(ctx)
    {
        return nullptr;
    }
    return std::make_shared<DocumentFont>(ctx, desc, fontDict);
}

DocumentFont::DocumentFont(fz_context* ctx, pdf_font_desc* desc, pdf_obj* fontDict) : m_desc(desc)
{
    if (pdf_is_indirect(ctx, fontDict))
        m_objectNumber = pdf_to_num(ctx, fontDict);
    else
        m_directDict = pdf_keep_obj(ctx, fontDict);
    const char* encodingName = m_desc->encoding ? m_desc->encoding->cmap_name : "";
    const bool type0 = pdf_name_eq(ctx, pdf_dict_get(ctx, fontDict, PDF_NAME(Subtype)), PDF_NAME(Type0));
    m_identityEncoding = !type0 || !std::strcmp(encodingName, "Identity-H") || !std::strcmp(encodingName, "Identity-V");
    if (type0) {
        pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, fontDict, PDF_NAME(DescendantFonts)), 0);
        pdf_obj* info = pdf_dict_get(ctx, descendant, PDF_NAME(CIDSystemInfo));
        m_collectionCharset = CharsetOfOrdering(pdf_to_str_buf(ctx, pdf_dict_get(ctx, info, PDF_NAME(Ordering))));
    }
    ReadNames(ctx, fontDict);
}

DocumentFont::~DocumentFont()
{
    if (fz_context* ctx = ThreadContext()) {
        pdf_drop_font(ctx, m_desc);
        pdf_drop_obj(ctx, m_directDict);
    }
}

void DocumentFont::ReadNames(fz_context* ctx, pdf_obj* fontDict)
{
    m_baseFont = pdf_to_name(ctx, pdf_dict_get(ctx, fontDict, PDF_NAME(BaseFont)));
    if (m_baseFont.empty())
        m_baseFont = fz_font_name(ctx, m_desc->font);
    pdf_obj* descriptor = pdf_dict_get(ctx, fontDict, PDF_NAME(FontDescriptor));
    if (!descriptor) {
        pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, fontDict, PDF_NAME(DescendantFonts)), 0);
        descriptor = pdf_dict_get(ctx, descendant, PDF_NAME(FontDescriptor));
    }
    const std::string name = WithoutSubsetTag(m_baseFont);
    m_family = pdf_to_text_string(ctx, pdf_dict_gets(ctx, descriptor, "FontFamily"));
    // An embedded program knows its family with its spaces ("Liberation Sans", where the
    // BaseFont says "LiberationSans").
    auto* face = static_cast<FT_Face>(fz_font_ft_face(ctx, m_desc->font));
    if (m_family.empty() && m_desc->is_embedded && face && face->family_name)
        m_family = face->family_name;
    if (m_family.empty())
        m_family = name.substr(0, name.find_first_of("-,"));
    m_faceName = name;
    std::replace(m_faceName.begin(), m_faceName.end(), '-', ' ');
    std::replace(m_faceName.begin(), m_faceName.end(), ',', ' ');

    const int weight = pdf_to_int(ctx, pdf_dict_gets(ctx, descriptor, "FontWeight"));
    m_bold = weight >= 600 || (m_desc->flags & (1 << 18)) || Contains(name, "Bold") || Contains(name, "Black") ||
        Contains(name, "Heavy") || Contains(name, "Demi") || Contains(name, "Semibold");
    m_italic = (m_desc->flags & (1 << 6)) || m_desc->italic_angle != 0 || Contains(name, "Italic") ||
        Contains(name, "Oblique");
}

bool DocumentFont::IsType3() const
{
    return fz_font_t3_procs(ThreadContext(), m_desc->font) != nullptr;
}

int DocumentFont::CanTakeNewText()
{
    return IsType3() || IsVertical() ? 0 : 1;
}

char32_t DocumentFont::UnicodeOfCid(uint32_t cid) const
{
    const auto it = m_unicodeOfCid.find(cid);
    return it == m_unicodeOfCid.end() ? 0 : it->second;
}

void DocumentFont::AddUnicodeMappings(const pdf_cmap* cmap)
{
    if (!cmap)
        return;
    const auto add = [this](uint32_t cid, uint32_t ucs) {
        if (ucs != 0 && ucs != 0xFFFD)
            m_unicodeOfCid.emplace(cid, static_cast<char32_t>(ucs));
    };
    for (int i = 0; i < cmap->rlen; ++i) {
        const pdf_range& r = cmap->ranges[i];
        for (uint32_t cid = r.low; cid <= r.high; ++cid)
            add(cid, r.out + (cid - r.low));
    }
    for (int i = 0; i < cmap->xlen; ++i) {
        const pdf_xrange& r = cmap->xranges[i];
        for (uint32_t cid = r.low; cid <= r.high && cid - r.low < 0x10000; ++cid)
            add(cid, r.out + (cid - r.low));
    }
    for (int i = 0; i < cmap->mlen; ++i) {
        // One code giving several characters (a ligature) cannot stand for one typed character.
        const pdf_mrange& r = cmap->mranges[i];
        if (r.out < static_cast<unsigned>(cmap->dlen) && cmap->dict[r.out] == 1)
            add(r.low, static_cast<uint32_t>(cmap->dict[r.out + 1]));
    }
    AddUnicodeMappings(cmap->usecmap);
}

void DocumentFont::AddCodeMappings(const pdf_cmap* cmap)
{
    if (!cmap)
        return;
    const auto bytesOf = [cmap](uint32_t code) {
        int best = 0;
        for (int i = 0; i < cmap->codespace_len; ++i) {
            const auto& space = cmap->codespace[i];
            if (code >= space.low && code <= space.high && (best == 0 || space.n < best))
                best = space.n;
        }
        return best;
    };
    const auto add = [this, &bytesOf](uint32_t code, uint32_t cid) {
        const int bytes = bytesOf(code);
        if (bytes > 0)
            m_codeOfCid.emplace(cid, std::make_pair(code, bytes));
    };
    for (int i = 0; i < cmap->rlen; ++i) {
        const pdf_range& r = cmap->ranges[i];
        for (uint32_t code = r.low; code <= r.high; ++code)
            add(code, r.out + (code - r.low));
    }
    for (int i = 0; i < cmap->xlen; ++i) {
        const pdf_xrange& r = cmap->xranges[i];
        for (uint32_t code = r.low; code <= r.high && code - r.low < 0x10000; ++code)
            add(code, r.out + (code - r.low));
    }
    AddCodeMappings(cmap->usecmap);
}

void DocumentFont::BuildReverseMaps()
{
    if (m_reverseBuilt)
        return;
    m_reverseBuilt = true;
    fz_context* ctx = ThreadContext();
    AddUnicodeMappings(m_desc->to_unicode);
    for (size_t cid = 0; cid < m_desc->cid_to_ucs_len; ++cid) {
        const unsigned short ucs = m_desc->cid_to_ucs[cid];
        if (ucs != 0 && ucs != 0xFFFD)
            m_unicodeOfCid.emplace(static_cast<uint32_t>(cid), ucs);
    }
    for (const auto& [cid, ucs] : m_unicodeOfCid)
        m_cidsOfUnicode[ucs].push_back(cid);
    for (auto& [ucs, cids] : m_cidsOfUnicode)
        std::sort(cids.begin(), cids.end());
    if (!m_identityEncoding)
        AddCodeMappings(m_desc->encoding);

    if (m_desc->cid_to_gid) {
        for (size_t cid = 0; cid < m_desc->cid_to_gid_len; ++cid)
            m_cidsOfGlyph[m_desc->cid_to_gid[cid]].push_back(static_cast<uint32_t>(cid));
    } else {
        for (const auto& [cid, ucs] : m_unicodeOfCid)
            m_cidsOfGlyph[static_cast<unsigned>(pdf_font_cid_to_gid(ctx, m_desc, static_cast<int>(cid)))].push_back(
                cid);
    }
}

GlyphCode DocumentFont::MakeCode(uint32_t cid)
{
    fz_context* ctx = ThreadContext();
    GlyphCode code;
    if (m_identityEncoding) {
        code.code = cid;
        code.bytes = m_desc->encoding ? std::max(1, m_desc->encoding->codespace[0].n) : 1;
    } else {
        const auto it = m_codeOfCid.find(cid);
        code.code = it->second.first;
        code.bytes = it->second.second;
    }
    code.glyph = static_cast<unsigned>(pdf_font_cid_to_gid(ctx, m_desc, static_cast<int>(cid)));
    code.width = static_cast<float>(pdf_lookup_hmtx(ctx, m_desc, static_cast<int>(cid)).w);
    return code;
}

bool DocumentFont::GlyphIsDrawable(unsigned glyph, char32_t character)
{
    auto it = m_drawable.find(glyph);
    if (it == m_drawable.end())
        it = m_drawable.emplace(glyph, ReadGlyph(glyph)).first;
    const GlyphPresence presence = it->second;
    // A space shows no ink; it only has to exist.
    return presence.exists && (presence.ink || IsSpaceCharacter(static_cast<int>(character)));
}

DocumentFont::GlyphPresence DocumentFont::ReadGlyph(unsigned glyph) const
{
    fz_context* ctx = ThreadContext();
    auto* face = static_cast<FT_Face>(fz_font_ft_face(ctx, m_desc->font));
    if (!m_desc->is_embedded || !face) {
        // The reader's own font stands in; it has the glyph when the encoding names one.
        return GlyphPresence{glyph != 0, glyph != 0};
    }
    if (glyph == 0 || static_cast<FT_Long>(glyph) >= face->num_glyphs)
        return GlyphPresence{};
    fz_lock(ctx, FZ_LOCK_FREETYPE);
    const FT_Error error = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    const bool ink = !error && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours > 0;
    fz_unlock(ctx, FZ_LOCK_FREETYPE);
    return GlyphPresence{!error, ink};
}

bool DocumentFont::CodeOfCharacter(char32_t character, GlyphCode* out)
{
    // Asked once for every character of every paragraph laid out; the answer depends only on the
    // font's (unchanging) tables, so it is kept.
    const auto known = m_codeOfCharacter.find(character);
    if (known != m_codeOfCharacter.end()) {
        if (known->second)
            *out = *known->second;
        return known->second.has_value();
    }
    GlyphCode code;
    const bool found = FindCodeOfCharacter(character, &code);
    m_codeOfCharacter.emplace(character, found ? std::optional<GlyphCode>(code) : std::nullopt);
    if (found)
        *out = code;
    return found;
}

bool DocumentFont::FindCodeOfCharacter(char32_t character, GlyphCode* out)
{
    if (!CanTakeNewText())
        return false;
    BuildReverseMaps();
    const auto it = m_cidsOfUnicode.find(character);
    if (it == m_cidsOfUnicode.end())
        return false;
    for (uint32_t cid : it->second) {
        if (!m_identityEncoding && !m_codeOfCid.count(cid))
            continue;
        const GlyphCode code = MakeCode(cid);
        if (GlyphIsDrawable(code.glyph, character)) {
            *out = code;
            return true;
        }
    }
    return false;
}

bool DocumentFont::CodeOfGlyph(unsigned glyph, char32_t character, GlyphCode* out)
{
    // Asked for every glyph of a paragraph each time it is laid out (a replacement lays out its
    // paragraph more than once); the answer depends only on the font's (unchanging) tables.
    const GlyphKey key{glyph, character};
    const auto known = m_codeOfGlyph.find(key);
    if (known != m_codeOfGlyph.end()) {
        if (known->second)
            *out = *known->second;
        return known->second.has_value();
    }
    GlyphCode code;
    const bool found = FindCodeOfGlyph(glyph, character, &code);
    m_codeOfGlyph.emplace(key, found ? std::optional<GlyphCode>(code) : std::nullopt);
    if (found)
        *out = code;
    return found;
}

bool DocumentFont::FindCodeOfGlyph(unsigned glyph, char32_t character, GlyphCode* out)
{
    BuildReverseMaps();
    std::vector<uint32_t> candidates;
    if (const auto it = m_cidsOfGlyph.find(glyph); it != m_cidsOfGlyph.end())
        candidates = it->second;
    if (!m_desc->cid_to_gid &&
        pdf_font_cid_to_gid(ThreadContext(), m_desc, static_cast<int>(glyph)) == static_cast<int>(glyph))
        candidates.push_back(glyph);
    // Prefer the code whose Unicode value is the character: codes sharing a glyph may read
    // differently in extracted text.
    std::stable_sort(candidates.begin(), candidates.end(), [this, character](uint32_t a, uint32_t b) {
        return (UnicodeOfCid(a) == character) > (UnicodeOfCid(b) == character);
    });
    for (uint32_t cid : candidates) {
        if (m_identityEncoding || m_codeOfCid.count(cid)) {
            *out = MakeCode(cid);
            return true;
        }
    }
    return false;
}

int DocumentFont::HasGlyph(int codePoint)
{
    GlyphCode code;
    return codePoint > 0 && CodeOfCharacter(static_cast<char32_t>(codePoint), &code) ? 1 : 0;
}

float DocumentFont::GetAscent()
{
    if (m_desc->ascent > 0)
        return m_desc->ascent;
    const float ascender = fz_font_ascender(ThreadContext(), m_desc->font);
    return ascender > 0 ? ascender * 1000 : 800;
}

float DocumentFont::GetDescent()
{
    if (m_desc->descent < 0)
        return m_desc->descent;
    const float descender = fz_font_descender(ThreadContext(), m_desc->font);
    return descender < 0 ? descender * 1000 : -200;
}

float DocumentFont::GetCharWidth(int codePoint)
{
    GlyphCode code;
    return codePoint > 0 && CodeOfCharacter(static_cast<char32_t>(codePoint), &code) ? code.width : 0;
}

float DocumentFont::CodeWidth(const GlyphCode& code)
{
    return code.width;
}

float DocumentFont::UnderlinePosition()
{
    return -100;
}

float DocumentFont::UnderlineThickness()
{
    return 50;
}

void DocumentFont::Shape(const std::vector<ShapeInput>& chars, std::vector<ShapedGlyph>& out)
{
    for (size_t i = 0; i < chars.size(); ++i) {
        const ShapeInput& in = chars[i];
        if (in.joined)
            continue;
        ShapedGlyph glyph;
        glyph.charIndex = static_cast<int>(i);
        const bool found = in.originalGlyph >= 0
            ? CodeOfGlyph(static_cast<unsigned>(in.originalGlyph), in.code, &glyph.code)
            : CodeOfCharacter(in.code, &glyph.code);
        if (found) {
            glyph.advance = glyph.code.width;
        } else {
            // A space the font has no code for is a gap; anything else should not be here.
            glyph.visible = false;
            glyph.advance =
                IsSpaceCharacter(static_cast<int>(in.code)) ? DefaultSpaceWidth(static_cast<int>(in.code)) : 500;
        }
        out.push_back(glyph);
    }
}

}  // namespace orvend::engine
