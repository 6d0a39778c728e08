#pragma once
// Internal to the engine: cuts an embedded Type 1 program (FontFile: cleartext, eexec-encrypted
// part, trailer of zeros) down to the glyphs the document shows. The charstrings of the other
// glyphs leave the CharStrings dictionary; the font's dictionaries, encoding and subroutines stay
// as they were, so every glyph kept draws from the very same bytes. Accented glyphs built from
// two others (seac) keep those two.
#include <set>
#include <string>

namespace orvend::engine::optimize {

class Type1Cutter {
public:
    struct Cut {
        std::string program;  // empty when the program is not laid out as expected (it stays whole)
        size_t cleartext = 0;  // /Length1
        size_t encrypted = 0;  // /Length2
        size_t trailer = 0;  // /Length3
    };

    // The program with the charstrings of the named glyphs (and .notdef's); cleartext and
    // encrypted are the stream's /Length1 and /Length2.
    static Cut KeepGlyphs(const std::string& program, const std::set<std::string>& names, size_t cleartext,
                          size_t encrypted);
};

}  // namespace orvend::engine::optimize
