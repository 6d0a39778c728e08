#pragma once
// Internal to the engine: one Type 1 charstring (decrypted) turned into a Type 2 charstring, as
// a CFF program holds it, with the same outline and advance: the Type 1 program is run
// (Type1Interpreter) and what it draws written in Type 2's operators (Type2Writer). The side
// bearing of hsbw/sbw lands in the first move, closepath goes (a Type 2 path closes itself),
// flex becomes the flex operator, a changed set of hints a hintmask, hstem3/vstem3 three stems
// each, and an accented glyph built with seac its two parts' outlines (Type 2's seac-like
// endchar would have readers draw the accent first).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvend::engine::optimize {

class Type1CharString {
public:
    struct Type2 {
        std::string code;  // the Type 2 charstring without its width
        size_t widthAt = 0;  // where the width goes when it is not the default width
        int64_t width = 0;  // advance, 16.16
    };

    // False when the charstring does something that has no Type 2 form here (an unknown
    // OtherSubr, a stack or subroutine misuse, a number out of range).
    // glyphs: the font's charstrings by name, for the parts of accented glyphs.
    static bool Convert(const std::string& charString, const std::vector<std::string>& subrs,
                        const std::map<std::string, std::string>& glyphs, Type2* out);

    // A Type 2 number (16.16 fixed) as the charstring encodes it.
    static std::string Number(int64_t fixed);
};

}  // namespace orvend::engine::optimize
