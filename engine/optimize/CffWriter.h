#pragma once
// Internal to the engine: writes a bare CFF program of one name-keyed font (what FontFile3
// /Type1C holds): header, Name INDEX, Top DICT (font matrix, box, charset, encoding,
// CharStrings, Private), String INDEX of the glyph names that are not standard strings, an
// empty Global Subr INDEX, the charset, the encoding (none when it is the standard one), the
// CharStrings INDEX and the Private DICT. Offsets in the Top DICT are written as five-byte
// integers, so its size is known before the offsets are.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvend::engine::optimize {

class CffWriter {
public:
    struct Font {
        std::string name;
        std::vector<std::string> fontMatrix;  // six numbers as written; empty for the default
        std::vector<std::string> fontBBox;  // four numbers
        std::vector<std::string> glyphNames;  // by glyph id; .notdef first
        std::vector<std::string> charStrings;  // Type 2, by glyph id
        bool standardEncoding = true;
        std::map<int, int> encoding;  // code → glyph id, when not the standard encoding
        // Codes shown that the encoding gives no glyph: stated as .notdef's, or some readers
        // would take the standard encoding's glyph for them.
        std::set<int> notdefCodes;
        // Private DICT: the Type 1 private dictionary's names with their numbers as written.
        std::map<std::string, std::vector<std::string>> hints;
        long defaultWidth = 0, nominalWidth = 0;
    };

    // The program; empty when the font cannot be written (a code on no glyph's first place
    // beyond what format 0 encodings hold, or more glyphs than an INDEX takes).
    static std::string Write(const Font& font);

    // A number as a DICT operand, written as given ("0.001", "-12").
    static std::string DictNumber(const std::string& literal);
    static std::string DictInteger(long value);
};

}  // namespace orvend::engine::optimize
