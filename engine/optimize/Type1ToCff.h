#pragma once
// Internal to the engine: an embedded Type 1 program (FontFile) made a bare CFF program
// (FontFile3 /Type1C) of the glyphs the document shows, as PDF writers embed Type 1 fonts: the
// charstrings become Type 2 ones (Type1CharString) with the same outlines and advances, the
// font's matrix, box, built-in encoding and hint values go into the CFF's DICTs.
#include <set>
#include <string>

namespace orvend::engine::optimize {

class Type1ToCff {
public:
    // The CFF program holding the named glyphs and .notdef; empty when the program cannot be
    // converted (then it is cut as Type 1). codes: the codes the document shows with the font.
    // cleartext and encrypted are the stream's /Length1 and /Length2.
    static std::string Convert(const std::string& program, const std::set<std::string>& names, const std::set<int>& codes,
                               size_t cleartext, size_t encrypted);
};

}  // namespace orvend::engine::optimize
