#pragma once
// Internal to the engine: finds installed faces through fontconfig. Only scalable TrueType faces
// are answered, since those are what new text is embedded with.
#include <optional>
#include <string>

namespace orvend::engine {

struct FontFileRef {
    std::string path;
    int index = 0;
    bool operator==(const FontFileRef&) const = default;
};

struct SystemFontQuery {
    std::string family;  // empty: any family
    int weight = 400;  // 100 to 900 (OpenType weight)
    bool italic = false;
    bool monospace = false;
    bool serif = false;  // asked for when no family is given
    std::string language;  // fontconfig language ("zh-cn", "ja"); empty: none
    char32_t mustCover = 0;  // a character the face must have; 0: none
};

class SystemFontLocator {
public:
    // The installed face fontconfig picks for the query: its own choice when that covers
    // mustCover, else the first of its sorted list that does; none when nothing fits.
    static std::optional<FontFileRef> Find(const SystemFontQuery& query);

    // True when the family is installed under that name (not merely substituted).
    static bool HasFamily(const std::string& family);

    // The fontconfig language to ask for so that a face for this character is the right one for
    // its script (Han is taken as Simplified Chinese, kana as Japanese, Hangul as Korean); empty
    // for other characters.
    static std::string LanguageFor(char32_t codePoint);

    // The fontconfig language that goes with a Windows character set (134 GB2312 gives "zh-cn");
    // empty for Western sets.
    static std::string LanguageForCharset(int charSet);
};

}  // namespace orvend::engine
