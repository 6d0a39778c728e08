#include "engine/optimize/Type1ToCff.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/optimize/CffWriter.h"
#include "engine/optimize/Type1CharString.h"
#include "engine/optimize/Type1Program.h"

namespace orvend::engine::optimize {
namespace {

constexpr int64_t kFixedOne = 65536;

bool IsDefaultMatrix(const std::vector<std::string>& matrix)
{
    const double expected[6] = {0.001, 0, 0, 0.001, 0, 0};
    for (size_t i = 0; i < 6; ++i) {
        if (std::strtod(matrix[i].c_str(), nullptr) != expected[i])
            return false;
    }
    return true;
}

// The glyphs to keep, converted: those named and .notdef.
bool ConvertGlyphs(const Type1Program& font, std::set<std::string> names,
                   std::map<std::string, Type1CharString::Type2>* glyphs)
{
    names.insert(".notdef");
    for (const std::string& name : names) {
        const auto it = font.charStrings.find(name);
        Type1CharString::Type2 glyph;
        if (it == font.charStrings.end())
            continue;
        if (!Type1CharString::Convert(it->second, font.subrs, font.charStrings, &glyph))
            return false;
        glyphs->emplace(name, glyph);
    }
    return true;
}

// Glyph order: .notdef, the glyphs the built-in encoding reaches (by their first code, as a
// CFF encoding numbers them), then the others by name.
std::vector<std::string> GlyphOrder(const Type1Program& font, const std::map<std::string, Type1CharString::Type2>& glyphs)
{
    std::vector<std::string> order{".notdef"};
    std::set<std::string> placed{".notdef"};
    if (!font.standardEncoding) {
        for (const auto& [code, name] : font.encoding) {
            if (glyphs.count(name) && placed.insert(name).second)
                order.push_back(name);
        }
    }
    for (const auto& entry : glyphs) {
        if (placed.insert(entry.first).second)
            order.push_back(entry.first);
    }
    return order;
}

// The most common whole advance is the default one, given by no charstring.
long DefaultWidth(const std::map<std::string, Type1CharString::Type2>& glyphs)
{
    std::map<int64_t, int> counts;
    for (const auto& entry : glyphs) {
        if (entry.second.width % kFixedOne == 0)
            ++counts[entry.second.width];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0 : static_cast<long>(most->first / kFixedOne);
}

}  // namespace

std::string Type1ToCff::Convert(const std::string& program, const std::set<std::string>& names, const std::set<int>& codes,
                                size_t cleartext, size_t encrypted)
{
    Type1Program font;
    std::map<std::string, Type1CharString::Type2> glyphs;
    if (!font.Read(program, cleartext, encrypted) || !ConvertGlyphs(font, names, &glyphs))
        return {};
    CffWriter::Font cff;
    cff.name = font.fontName;
    if (!IsDefaultMatrix(font.fontMatrix))
        cff.fontMatrix = font.fontMatrix;
    cff.fontBBox = font.fontBBox;
    cff.hints = font.hints;
    cff.defaultWidth = cff.nominalWidth = DefaultWidth(glyphs);
    cff.glyphNames = GlyphOrder(font, glyphs);
    std::map<std::string, int> ids;
    for (const std::string& name : cff.glyphNames) {
        const Type1CharString::Type2& glyph = glyphs.at(name);
        std::string code = glyph.code;
        if (glyph.width != cff.defaultWidth * kFixedOne)
            code.insert(glyph.widthAt, Type1CharString::Number(glyph.width - cff.nominalWidth * kFixedOne));
        ids[name] = static_cast<int>(cff.charStrings.size());
        cff.charStrings.push_back(code);
    }
    cff.standardEncoding = font.standardEncoding;
    for (const auto& [code, name] : font.encoding) {
        if (ids.count(name))
            cff.encoding[code] = ids.at(name);
    }
    // A Type 1 font's own encoding leaves a code it does not list on .notdef; in a CFF encoding
    // Poppler gives such a code the standard encoding's glyph.
    if (!cff.standardEncoding)
        cff.notdefCodes = codes;
    return CffWriter::Write(cff);
}

}  // namespace orvend::engine::optimize
