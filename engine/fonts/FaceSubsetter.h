#pragma once
// Internal to the engine: the one place where a TrueType or OpenType program is cut down to some
// of its glyphs (HarfBuzz hb-subset). New text cuts installed faces to the glyphs it writes; the
// optimiser cuts fonts embedded whole to the glyphs the document draws.
#include <hb.h>

#include <set>
#include <string>

namespace orvend::engine {

struct FaceSubsetOptions {
    // Hinting instructions: a reader that hints, or a face whose glyphs are built by their
    // instructions, draws differently without them. New text leaves them out.
    bool keepHinting = false;
    // The post table's glyph names: simple fonts of a document may find their glyphs by name.
    bool keepGlyphNames = false;
};

// The face with the given glyphs (glyph 0 always, and the components of composite glyphs) at
// their own glyph ids, so that codes written for the whole face stay valid, and cmap entries for
// codePoints. Shaping, kerning, bitmap and colour tables are left out: a PDF reader places every
// glyph itself. Empty when HarfBuzz fails.
std::string SubsetFace(hb_face_t* face, const std::set<unsigned>& glyphs, const std::set<char32_t>& codePoints,
                       const FaceSubsetOptions& options = {});

}  // namespace orvend::engine
