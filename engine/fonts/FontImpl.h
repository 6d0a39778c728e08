#pragma once
// Internal to the engine: what layout and writing need of a font beyond IPD_Font.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/IPD_Font.h"

namespace orvend::engine {

class FontProgram;

// The code that shows one glyph: the bytes a content-stream string carries for it.
struct GlyphCode {
    uint32_t code = 0;
    int bytes = 1;  // 1 or 2 (more for unusual CMaps)
    unsigned glyph = 0;  // glyph id in the font program
    float width = 0;  // the PDF width of the code, thousandths of the font size
};

// One character handed to shaping.
struct ShapeInput {
    char32_t code = 0;
    int originalGlyph = -1;  // the glyph the character was drawn with on the page, -1 for new text
    bool joined = false;  // drawn by the glyph of the character before it (a ligature's later letters)
};

// One placed glyph. Advances and offsets are in thousandths of the font size.
struct ShapedGlyph {
    GlyphCode code;
    int charIndex = 0;  // the character (index into the shaping input) the glyph belongs to
    float advance = 0;
    float xOffset = 0, yOffset = 0;
    bool visible = true;  // false: only an advance (a space the font has no glyph for)
};

class FontImpl : public IPD_Font, public std::enable_shared_from_this<FontImpl> {
public:
    // Glyphs for a run of characters in this font, in visual order. Every character that is not
    // joined gets at least an advance; characters the font cannot show get glyph 0 (callers pick
    // fonts with HasGlyph first).
    virtual void Shape(const std::vector<ShapeInput>& chars, std::vector<ShapedGlyph>& out) = 0;

    // The PDF width of a code, thousandths of the font size (what the font's Widths or W say).
    virtual float CodeWidth(const GlyphCode& code) = 0;

    // Underline offset (negative below the baseline) and thickness, thousandths of the size.
    virtual float UnderlinePosition() = 0;
    virtual float UnderlineThickness() = 0;

    // The installed face behind the font (null for a font of the document).
    virtual const FontProgram* Program() const { return nullptr; }
    // Object number of the document's font dictionary; 0 for an installed face and for a font
    // dictionary held directly in a resource dictionary.
    virtual int ObjectNumber() const { return 0; }
    virtual bool IsType3() const { return false; }
    virtual bool IsVertical() const { return false; }
    // The Windows character set of the font's CID collection (134 for Adobe-GB1 ...), -1 when it
    // has none.
    virtual int CollectionCharset() const { return -1; }
};

using FontPtr = std::shared_ptr<FontImpl>;

// The implementation behind an interface pointer (every IPD_Font of this engine is one).
inline FontImpl* FontFrom(IPD_Font* font)
{
    return static_cast<FontImpl*>(font);
}

}  // namespace orvend::engine
