#pragma once
// Internal to the engine: the 391 strings a CFF program names by number without storing them
// (glyph names of the standard character sets among them). A name among them must be given by
// its number: readers find the two glyphs of an accented glyph through the standard encoding by
// comparing these numbers.
#include <string>

namespace orvend::engine::optimize {

class CffStandardStrings {
public:
    static constexpr int kCount = 391;
    // The string's number, or -1 when it is not a standard string.
    static int IdOf(const std::string& name);
};

}  // namespace orvend::engine::optimize
