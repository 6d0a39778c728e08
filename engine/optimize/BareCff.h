#pragma once
// Internal to the engine: a bare CFF font program (what FontFile3 /Type1C and /CIDFontType0C
// hold) as HarfBuzz's subsetter takes it, and back. HarfBuzz cuts CFF outlines only inside an
// OpenType file; the optimiser wraps the program in the smallest one that has it (the CFF table
// and the glyph count) and takes the cut CFF table out again.
#include <hb.h>

#include <string>

namespace orvend::engine::optimize {

class BareCff {
public:
    // An OpenType file of the CFF table and a maxp table stating glyphCount.
    static std::string Wrap(const std::string& cff, unsigned glyphCount);
    // The CFF table of a face; empty when it has none.
    static std::string Unwrap(hb_face_t* face);
};

}  // namespace orvend::engine::optimize
