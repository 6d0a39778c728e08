#pragma once
// Internal to the engine: cuts a bare CFF program that HarfBuzz cannot read (CID-keyed programs
// HarfBuzz 6 declines) by emptying the charstrings of the glyphs nobody shows. Glyph ids, the
// charset (a CID font's map from CID to glyph), the encoding, the font dictionaries and the
// subroutines stay as they were, so every glyph kept draws from the very same bytes; only the
// CharStrings index shrinks, and the offsets that pointed past it move.
#include <set>
#include <string>

namespace orvend::engine::optimize {

class CffCutter {
public:
    // The program with only the given glyphs' charstrings (and glyph 0's); empty when the
    // program is not laid out as this cutter expects (then it stays whole).
    static std::string KeepGlyphs(const std::string& cff, const std::set<unsigned>& glyphs);
    // Whether the program's encoding is its own (not the standard or the expert one, nor none).
    static bool HasOwnEncoding(const std::string& cff);
};

}  // namespace orvend::engine::optimize
