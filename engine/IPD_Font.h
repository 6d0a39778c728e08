#pragma once
// A font of an engine document: one its text is set in, or an installed face loaded to write
// new text with.
#include "engine/EngineTypes.h"

// What IPD_Document::LoadFont is asked for: the fields of a font-list entry (the Windows LOGFONT
// the font boxes carry). Names are UTF-8.
struct PD_FontRequest {
    const char* faceName = nullptr;  // installed family name, or a Windows name fontconfig knows
    int charSet = 1;  // Windows character set (0 Western, 128 Japanese, 129 Korean, 134 GB2312, 136 Big5)
    int weight = 400;  // 100 to 900
    int italic = 0;
    int pitchAndFamily = 0;  // low bits 1 fixed pitch; high nibble 1 roman (serif), 3 modern (monospace)
};

// Fonts belong to the document that handed them out (IPD_Document::LoadFont, LoadStandardFont,
// IPD_Paragraph::GetFontAt) and stay valid until that document is closed or released; callers
// never release them. Strings are UTF-8 and live as long as the font.
class IPD_Font {
public:
    // Non-zero when the font program is in the document, or will be as soon as text is written
    // with it (every installed face is embedded, as a subset of the glyphs used).
    virtual int IsEmbedded() = 0;
    virtual int IsItalic() = 0;
    virtual int IsBold() = 0;

    // Non-zero when new text can be written in this font at all. Type 3 fonts, fonts of
    // vertical writing and fonts whose codes cannot be worked out from Unicode answer 0; their
    // text is kept as it is, and typed characters take another font.
    virtual int CanTakeNewText() = 0;
    // Non-zero when new text in this font can show the character (a code point): the font
    // encodes it and its program has the glyph (a subset embedded by another program often
    // lacks glyphs it was never used with).
    virtual int HasGlyph(int codePoint) = 0;

    // The PDF BaseFont name (a six-letter subset prefix included) or the installed face's
    // PostScript name; the family name; the face's full name.
    virtual const char* GetBaseFontName() = 0;
    virtual const char* GetFamilyName() = 0;
    virtual const char* GetFaceName() = 0;

    // In thousandths of the font size: ascent above and descent below the baseline (the descent
    // negative), and the advance of a character (0 when HasGlyph is 0).
    virtual float GetAscent() = 0;
    virtual float GetDescent() = 0;
    virtual float GetCharWidth(int codePoint) = 0;

protected:
    virtual ~IPD_Font() = default;
};
