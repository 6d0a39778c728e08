/*
 * Picks an installed face through fontconfig. Find turns the query into a pattern with
 * MakePattern, has fontconfig sort the installed faces by closeness to it, and returns the first
 * that passes Usable. HasFamily lists faces by name without substitution, and the two language
 * functions give tags that fit the query's language field.
 */
#include "engine/fonts/SystemFontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>

namespace orvend::engine {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* s) const { FcCharSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

const char* StringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    // Reads the first value only. The string belongs to the pattern and is valid no longer than
    // it, so callers that keep it must copy it.
    return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch ? reinterpret_cast<const char*>(value)
                                                                           : nullptr;
}

// A face new text can be embedded with: scalable TrueType outlines that cover the character.
bool Usable(FcPattern* font, char32_t mustCover)
{
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
        return false;
    const char* format = StringOf(font, FC_FONTFORMAT);
    // OpenType faces with CFF outlines report another format and are turned away. The file name is
    // checked here so that Find can build its path without a null test.
    if (!format || std::strcmp(format, "TrueType") != 0 || !StringOf(font, FC_FILE))
        return false;
    if (mustCover == 0)
        return true;
    // The set still belongs to the font's pattern and must not be destroyed here.
    FcCharSet* charSet = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &charSet) == FcResultMatch &&
        FcCharSetHasChar(charSet, static_cast<FcChar32>(mustCover));
}

PatternPtr MakePattern(const SystemFontQuery& query)
{
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    // Used only when no family is given; monospace wins over serif when both are set.
    const char* generic = query.monospace ? "monospace" : query.serif ? "serif" : "sans-serif";
    const std::string family = query.family.empty() ? std::string(generic) : query.family;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(query.weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!query.language.empty())
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(query.language.c_str()));
    if (query.mustCover != 0) {
        std::unique_ptr<FcCharSet, CharSetDeleter> charSet(FcCharSetCreate());
        FcCharSetAddChar(charSet.get(), static_cast<FcChar32>(query.mustCover));
        // The pattern holds its own reference to the set, so ours can be released at the end of
        // the block.
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, charSet.get());
    }
    // Both calls must come before sorting: the first applies the configuration's rules, such as
    // family substitutes, and the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

}  // namespace

std::optional<FontFileRef> SystemFontLocator::Find(const SystemFontQuery& query)
{
    PatternPtr pattern = MakePattern(query);
    if (!pattern)
        return std::nullopt;
    FcResult result = FcResultNoMatch;
    // Sorted without trimming. Trimming drops faces that add no characters to those before them,
    // and so could lose a usable TrueType face behind one that Usable turns away.
    std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted)
        return std::nullopt;
    for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        if (!Usable(font, query.mustCover))
            continue;
        // Stays 0 when the pattern has no index. A value of 0x10002 gives face 2.
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // The low 16 bits are the face within a collection; the rest names a named instance.
        return FontFileRef{StringOf(font, FC_FILE), index & 0xFFFF};
    }
    return std::nullopt;
}

bool SystemFontLocator::HasFamily(const std::string& family)
{
    if (family.empty())
        return false;
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // Listing returns only faces that match the family, so an unknown name gives an empty set,
    // where sorting would still offer substitutes.
    std::unique_ptr<FcFontSet, FontSetDeleter> list(FcFontList(nullptr, pattern.get(), objects));
    FcObjectSetDestroy(objects);
    return list && list->nfont > 0;
}

std::string SystemFontLocator::LanguageFor(char32_t c)
{
    // The ranges of the tests in this function do not overlap, so their order does not affect the
    // answer.
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
        return "ja";
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F))
        return "ko";
    // Chinese, Japanese and Korean share the Han characters, so U+4E2D gives "zh-cn" even inside
    // Japanese text. CJK punctuation and full-width forms are treated the same way.
    if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x3200 && c <= 0x9FFF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF65) ||
        (c >= 0xFFE0 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF))
        return "zh-cn";
    if (c >= 0x0E00 && c <= 0x0E7F)
        return "th";
    return {};
}

std::string SystemFontLocator::LanguageForCharset(int charSet)
{
    // A character set says more than a single character: 136 (Big5) gives "zh-tw", which
    // LanguageFor never returns.
    switch (charSet) {
    case 128: return "ja";
    case 129: return "ko";
    case 134: return "zh-cn";
    case 136: return "zh-tw";
    case 222: return "th";
    case 161: return "el";
    case 204: return "ru";
    // With an empty language MakePattern adds no language to the pattern.
    default: return {};
    }
}

}  // namespace orvend::engine
