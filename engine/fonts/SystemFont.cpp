/*
 * Gives the metrics of a loaded font program and shapes text with it, in thousandths of the em as
 * PDF counts widths. Shape walks the characters: joined ones are passed over, those with an
 * earlier glyph keep it, and each run of new ones goes to ShapeNewText, where HarfBuzz picks and
 * places the glyphs. Both paths build their codes with CodeOfGlyph, so a written code is the glyph
 * id itself.
 */
#include "engine/fonts/SystemFont.h"

#include <cmath>

#include "engine/fonts/TextProperties.h"

namespace orvend::engine {

SystemFont::SystemFont(std::shared_ptr<FontProgram> program) : m_program(std::move(program))
{
}

int SystemFont::IsItalic()
{
    // A slant angle is enough even when the italic flag is not set.
    return m_program->Metrics().italic || m_program->Metrics().italicAngle != 0 ? 1 : 0;
}

int SystemFont::IsBold()
{
    // A semi-bold face (600) counts as bold, a medium one (500) does not.
    return m_program->Metrics().weight >= 600 ? 1 : 0;
}

int SystemFont::HasGlyph(int codePoint)
{
    if (codePoint < 0)
        return 0;
    // Spaces need no glyph: they are written as a gap when the face has none.
    return m_program->GlyphOf(static_cast<char32_t>(codePoint)) != 0 || IsSpaceCharacter(codePoint) ? 1 : 0;
}

float SystemFont::ToThousandths(int fontUnits) const
{
    // With 2048 units per em, 1024 units give 500.
    return static_cast<float>(fontUnits) * 1000.0f / static_cast<float>(m_program->Metrics().unitsPerEm);
}

float SystemFont::GetAscent()
{
    return ToThousandths(m_program->Metrics().ascent);
}

float SystemFont::GetDescent()
{
    return ToThousandths(m_program->Metrics().descent);
}

float SystemFont::GetCharWidth(int codePoint)
{
    if (codePoint < 0)
        return 0;
    const unsigned glyph = m_program->GlyphOf(static_cast<char32_t>(codePoint));
    // Glyph 0 means the face lacks the character. A space then gets the same default width as in
    // ShapeNewText; anything else gets 0, not the width of the .notdef glyph.
    if (glyph == 0)
        return IsSpaceCharacter(codePoint) ? DefaultSpaceWidth(codePoint) : 0;
    return ToThousandths(m_program->Advance(glyph));
}

GlyphCode SystemFont::CodeOfGlyph(unsigned glyph) const
{
    GlyphCode code;
    code.code = glyph;
    code.bytes = 2;
    code.glyph = glyph;
    // Rounded to a whole number: 1139 units of 2048 give 556.15, kept as 556. Advances from
    // ShapeNewText are not rounded, so the two can differ slightly even without kerning.
    code.width = std::round(ToThousandths(m_program->Advance(glyph)));
    return code;
}

float SystemFont::CodeWidth(const GlyphCode& code)
{
    return CodeOfGlyph(code.glyph).width;
}

float SystemFont::UnderlinePosition()
{
    return ToThousandths(m_program->Metrics().underlinePosition);
}

float SystemFont::UnderlineThickness()
{
    return ToThousandths(m_program->Metrics().underlineThickness);
}

void SystemFont::Shape(const std::vector<ShapeInput>& chars, std::vector<ShapedGlyph>& out)
{
    size_t i = 0;
    while (i < chars.size()) {
        const ShapeInput& in = chars[i];
        // The glyph of the character before already draws this one.
        if (in.joined) {
            ++i;
            continue;
        }
        if (in.originalGlyph >= 0) {
            // Text this engine wrote earlier with the same face: the glyph stays as it was.
            ShapedGlyph glyph;
            glyph.code = CodeOfGlyph(static_cast<unsigned>(in.originalGlyph));
            glyph.charIndex = static_cast<int>(i);
            glyph.advance = glyph.code.width;
            out.push_back(glyph);
            ++i;
            continue;
        }
        size_t end = i + 1;
        // The run is made as long as possible because HarfBuzz kerns only within one buffer. A
        // kept glyph or a joined character ends it, so there is no kerning across that border.
        while (end < chars.size() && chars[end].originalGlyph < 0 && !chars[end].joined)
            ++end;
        ShapeNewText(chars, i, end, out);
        i = end;
    }
}

void SystemFont::ShapeNewText(const std::vector<ShapeInput>& chars, size_t first, size_t end,
                              std::vector<ShapedGlyph>& out)
{
    std::u32string text;
    for (size_t i = first; i < end; ++i)
        text += chars[i].code;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    // Text runs left to right only; ligatures are kept apart so that every letter has its own caret
    // position and glyph, while kerning and mark placement stay on.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    const hb_feature_t features[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
                                     {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    hb_shape(m_program->Font(), buffer, features, 2);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph glyph;
        // Clusters count from the start of the buffer: with first 5, cluster 2 is character 7.
        // Several glyphs can share a cluster, such as a letter and its mark, and then carry the
        // same charIndex.
        const int charIndex = static_cast<int>(first + infos[g].cluster);
        glyph.charIndex = charIndex;
        glyph.code = CodeOfGlyph(infos[g].codepoint);
        // This advance includes kerning, while code.width stays the plain width of the glyph.
        glyph.advance = ToThousandths(positions[g].x_advance);
        glyph.xOffset = ToThousandths(positions[g].x_offset);
        glyph.yOffset = ToThousandths(positions[g].y_offset);
        const char32_t c = chars[static_cast<size_t>(charIndex)].code;
        // Without this a space the face lacks would show the .notdef glyph; hidden and given a
        // default width, it leaves just a gap. Other missing characters keep glyph 0 and stay
        // visible.
        if (infos[g].codepoint == 0 && IsSpaceCharacter(static_cast<int>(c))) {
            glyph.visible = false;
            glyph.advance = DefaultSpaceWidth(static_cast<int>(c));
        }
        out.push_back(glyph);
    }
    hb_buffer_destroy(buffer);
}

}  // namespace orvend::engine
