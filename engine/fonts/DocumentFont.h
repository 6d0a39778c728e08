#pragma once
// Internal to the engine: a font of the document's own text, read from its font dictionary. Text
// it already shows is rewritten with the codes it was written with; new text is encoded through
// the font's Unicode mapping, as far as the font and its (often subset) program allow.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/fonts/FontImpl.h"

namespace orvend::engine {

class DocumentFont final : public FontImpl {
public:
    // Loads the font dictionary (resources are those it is used with, for Type 3 glyphs); null
    // when MuPDF cannot read it.
    static std::shared_ptr<DocumentFont> Load(fz_context* ctx, pdf_document* doc, pdf_obj* fontDict,
                                              pdf_obj* resources);

    // Takes over the reference to desc.
    DocumentFont(fz_context* ctx, pdf_font_desc* desc, pdf_obj* fontDict);
    ~DocumentFont() override;
    DocumentFont(const DocumentFont&) = delete;
    DocumentFont& operator=(const DocumentFont&) = delete;

    // The font dictionary, for a font held directly in a resource dictionary (else null).
    pdf_obj* DirectDict() const { return m_directDict; }

    int IsEmbedded() override { return m_desc->is_embedded ? 1 : 0; }
    int IsItalic() override { return m_italic ? 1 : 0; }
    int IsBold() override { return m_bold ? 1 : 0; }
    int CanTakeNewText() override;
    int HasGlyph(int codePoint) override;
    const char* GetBaseFontName() override { return m_baseFont.c_str(); }
    const char* GetFamilyName() override { return m_family.c_str(); }
    const char* GetFaceName() override { return m_faceName.c_str(); }
    float GetAscent() override;
    float GetDescent() override;
    float GetCharWidth(int codePoint) override;

    void Shape(const std::vector<ShapeInput>& chars, std::vector<ShapedGlyph>& out) override;
    float CodeWidth(const GlyphCode& code) override;
    float UnderlinePosition() override;
    float UnderlineThickness() override;
    int ObjectNumber() const override { return m_objectNumber; }
    bool IsType3() const override;
    bool IsVertical() const override { return m_desc->wmode != 0; }
    int CollectionCharset() const override { return m_collectionCharset; }

    // The code that draws a glyph of the page's text (the character tells apart codes sharing a
    // glyph); false when no code of the font gives that glyph.
    bool CodeOfGlyph(unsigned glyph, char32_t character, GlyphCode* out);
    // The code for a character of new text; false when the font cannot show it.
    bool CodeOfCharacter(char32_t character, GlyphCode* out);

private:
    bool FindCodeOfGlyph(unsigned glyph, char32_t character, GlyphCode* out);
    bool FindCodeOfCharacter(char32_t character, GlyphCode* out);
    void ReadNames(fz_context* ctx, pdf_obj* fontDict);
    void BuildReverseMaps();
    void AddUnicodeMappings(const pdf_cmap* cmap);
    void AddCodeMappings(const pdf_cmap* cmap);
    struct GlyphPresence {
        bool exists = false;
        bool ink = false;  // has an outline
    };
    bool GlyphIsDrawable(unsigned glyph, char32_t character);
    GlyphPresence ReadGlyph(unsigned glyph) const;
    GlyphCode MakeCode(uint32_t cid);
    char32_t UnicodeOfCid(uint32_t cid) const;

    pdf_font_desc* m_desc;
    int m_objectNumber = 0;
    pdf_obj* m_directDict = nullptr;
    std::string m_baseFont, m_family, m_faceName;
    bool m_bold = false, m_italic = false;
    bool m_identityEncoding = false;
    int m_collectionCharset = -1;

    bool m_reverseBuilt = false;
    std::unordered_map<char32_t, std::vector<uint32_t>> m_cidsOfUnicode;
    std::unordered_map<unsigned, std::vector<uint32_t>> m_cidsOfGlyph;
    std::unordered_map<uint32_t, std::pair<uint32_t, int>> m_codeOfCid;  // code and its byte count
    std::unordered_map<uint32_t, char32_t> m_unicodeOfCid;
    std::unordered_map<unsigned, GlyphPresence> m_drawable;
    struct GlyphKey {
        unsigned glyph;
        char32_t character;
        bool operator==(const GlyphKey& other) const { return glyph == other.glyph && character == other.character; }
    };
    struct GlyphKeyHash {
        size_t operator()(const GlyphKey& key) const { return (size_t(key.glyph) << 21) ^ size_t(key.character); }
    };
    std::unordered_map<GlyphKey, std::optional<GlyphCode>, GlyphKeyHash> m_codeOfGlyph;
    std::unordered_map<char32_t, std::optional<GlyphCode>> m_codeOfCharacter;
};

}  // namespace orvend::engine
