#include "engine/fonts/FontRegistry.h"

#include <strings.h>

#include <algorithm>

#include "engine/fonts/DocumentFont.h"
#include "engine/fonts/SystemFont.h"

namespace orvend::engine {
namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The family, weight and slant the installed stand-ins of the standard fonts are asked for by.
struct StandardFace {
    const char* name;
    const char* family;
    bool bold, italic, monospace, serif;
};

constexpr StandardFace kStandardFaces[] = {
    {"Courier", "Courier", false, false, true, false},
    {"Courier-Bold", "Courier", true, false, true, false},
    {"Courier-BoldOblique", "Courier", true, true, true, false},
    {"Courier-Oblique", "Courier", false, true, true, false},
    {"Helvetica", "Helvetica", false, false, false, false},
    {"Helvetica-Bold", "Helvetica", true, false, false, false},
    {"Helvetica-BoldOblique", "Helvetica", true, true, false, false},
    {"Helvetica-Oblique", "Helvetica", false, true, false, false},
    {"Times-Roman", "Times", false, false, false, true},
    {"Times-Bold", "Times", true, false, false, true},
    {"Times-BoldItalic", "Times", true, true, false, true},
    {"Times-Italic", "Times", false, true, false, true},
    {"Symbol", "Symbol", false, false, false, false},
    {"ZapfDingbats", "Dingbats", false, false, false, false},
};

}  // namespace

FontPtr FontRegistry::LoadFace(const FontFileRef& file)
{
    const auto key = std::make_pair(file.path, file.index);
    if (auto it = m_faces.find(key); it != m_faces.end())
        return it->second;
    std::shared_ptr<FontProgram> program = FontProgram::Open(file.path, file.index);
    if (!program)
        return nullptr;
    FontPtr font = std::make_shared<SystemFont>(std::move(program));
    m_faces.emplace(key, font);
    return font;
}

FontPtr FontRegistry::LoadSystemFont(const SystemFontQuery& query)
{
    const std::optional<FontFileRef> file = SystemFontLocator::Find(query);
    return file ? LoadFace(*file) : nullptr;
}

FontPtr FontRegistry::LoadRequestedFont(const PD_FontRequest& request)
{
    SystemFontQuery query;
    query.family = request.faceName ? request.faceName : "";
    query.weight = std::clamp(request.weight > 0 ? request.weight : 400, 100, 900);
    query.italic = request.italic != 0;
    query.monospace = (request.pitchAndFamily & 0x03) == 1 || (request.pitchAndFamily & 0xF0) == 0x30;
    query.serif = (request.pitchAndFamily & 0xF0) == 0x10;
    query.language = SystemFontLocator::LanguageForCharset(request.charSet);
    // A face named for a script (a Chinese face asked for with GB2312) must cover that script,
    // whatever fontconfig substitutes for a name it does not know.
    if (query.language == "zh-cn" || query.language == "zh-tw")
        query.mustCover = U'\u4E2D';
    else if (query.language == "ja")
        query.mustCover = U'\u3042';
    else if (query.language == "ko")
        query.mustCover = U'\uAC00';
    return LoadSystemFont(query);
}

FontPtr FontRegistry::LoadStandardFont(const std::string& standardName)
{
    const auto it = std::find_if(std::begin(kStandardFaces), std::end(kStandardFaces),
                                 [&](const StandardFace& face) { return SameName(face.name, standardName); });
    if (it == std::end(kStandardFaces))
        return nullptr;
    SystemFontQuery query;
    query.family = it->family;
    query.weight = it->bold ? 700 : 400;
    query.italic = it->italic;
    query.monospace = it->monospace;
    query.serif = it->serif;
    return LoadSystemFont(query);
}

FontPtr FontRegistry::DocumentFontFor(fz_context* ctx, pdf_document* doc, pdf_obj* fontDict, pdf_obj* resources)
{
    if (pdf_is_indirect(ctx, fontDict)) {
        const int number = pdf_to_num(ctx, fontDict);
        if (auto it = m_documentFonts.find(number); it != m_documentFonts.end())
            return it->second;
        FontPtr font = DocumentFont::Load(ctx, doc, fontDict, resources);
        if (!font)
            return nullptr;
        m_documentFonts.emplace(number, font);
        return font;
    }
    const pdf_obj* key = pdf_resolve_indirect(ctx, fontDict);
    if (auto it = m_directFonts.find(key); it != m_directFonts.end())
        return it->second;
    FontPtr font = DocumentFont::Load(ctx, doc, fontDict, resources);
    if (!font)
        return nullptr;
    m_directFonts.emplace(key, font);
    return font;
}

FontPtr FontRegistry::FallbackFor(char32_t character, FontImpl* like)
{
    SystemFontQuery query;
    query.language = SystemFontLocator::LanguageFor(character);
    query.weight = like && like->IsBold() ? 700 : 400;
    query.italic = like && like->IsItalic();
    if (like && query.language.empty() && SystemFontLocator::HasFamily(like->GetFamilyName()))
        query.family = like->GetFamilyName();
    if (const FontProgram* program = like ? like->Program() : nullptr) {
        query.monospace = program->Metrics().fixedPitch;
        query.serif = program->Metrics().serif;
    }
    // A face found before for the same question serves again when it has the character.
    for (const Fallback& fallback : m_fallbacks) {
        const SystemFontQuery& q = fallback.query;
        if (q.family == query.family && q.language == query.language && q.weight == query.weight &&
            q.italic == query.italic && q.monospace == query.monospace && q.serif == query.serif &&
            fallback.font->HasGlyph(static_cast<int>(character)))
            return fallback.font;
    }
    SystemFontQuery covering = query;
    covering.mustCover = character;
    FontPtr font = LoadSystemFont(covering);
    if (font)
        m_fallbacks.push_back(Fallback{query, font});
    return font;
}

FontPtr FontRegistry::StyleVariant(FontImpl& font, bool bold, bool italic)
{
    const std::string family = font.GetFamilyName();
    if (!SystemFontLocator::HasFamily(family))
        return nullptr;
    SystemFontQuery query;
    query.family = family;
    query.weight = bold ? 700 : 400;
    query.italic = italic;
    FontPtr variant = LoadSystemFont(query);
    if (!variant || !SameName(variant->GetFamilyName(), family) || (variant->IsBold() != 0) != bold ||
        (variant->IsItalic() != 0) != italic)
        return nullptr;
    return variant;
}

EmbeddedFace& FontRegistry::EmbeddingOf(const SystemFont& font)
{
    return m_embedded[&font];
}

void FontRegistry::RecordEmbeddedObject(const std::shared_ptr<SystemFont>& font, int objectNumber)
{
    m_embedded[font.get()].objectNumber = objectNumber;
    m_documentFonts[objectNumber] = font;
}

void FontRegistry::ForgetEmbedding(const SystemFont& font)
{
    EmbeddedFace& state = m_embedded[&font];
    const auto known = m_documentFonts.find(state.objectNumber);
    if (known != m_documentFonts.end() && known->second.get() == &font)
        m_documentFonts.erase(known);
    state = EmbeddedFace{};
}

std::set<int> FontRegistry::EmbeddedObjects() const
{
    std::set<int> numbers;
    for (const auto& [face, embedding] : m_embedded)
        if (embedding.objectNumber > 0)
            numbers.insert(embedding.objectNumber);
    return numbers;
}

}  // namespace orvend::engine
