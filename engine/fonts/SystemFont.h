#pragma once
// Internal to the engine: an installed TrueType face loaded to write new text with. Its text is
// written as a Type0 font (Identity-H, CIDFontType2), the code of a glyph being its glyph id, so
// that later subsets can add glyphs without touching text written before.
#include <memory>
#include <string>

#include "engine/fonts/FontImpl.h"
#include "engine/fonts/FontProgram.h"

namespace orvend::engine {

class SystemFont final : public FontImpl {
public:
    explicit SystemFont(std::shared_ptr<FontProgram> program);

    int IsEmbedded() override { return 1; }
    int IsItalic() override;
    int IsBold() override;
    int CanTakeNewText() override { return 1; }
    int HasGlyph(int codePoint) override;
    const char* GetBaseFontName() override { return m_program->PostScriptName().c_str(); }
    const char* GetFamilyName() override { return m_program->FamilyName().c_str(); }
    const char* GetFaceName() override { return m_program->FullName().c_str(); }
    float GetAscent() override;
    float GetDescent() override;
    float GetCharWidth(int codePoint) override;

    void Shape(const std::vector<ShapeInput>& chars, std::vector<ShapedGlyph>& out) override;
    float CodeWidth(const GlyphCode& code) override;
    float UnderlinePosition() override;
    float UnderlineThickness() override;
    const FontProgram* Program() const override { return m_program.get(); }

    // The code of a glyph (its id, two bytes) with its PDF width.
    GlyphCode CodeOfGlyph(unsigned glyph) const;

private:
    float ToThousandths(int fontUnits) const;
    void ShapeNewText(const std::vector<ShapeInput>& chars, size_t first, size_t end, std::vector<ShapedGlyph>& out);

    std::shared_ptr<FontProgram> m_program;
};

}  // namespace orvend::engine
