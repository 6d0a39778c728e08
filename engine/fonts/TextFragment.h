#pragma once
// Internal to the engine: the positioned glyphs of laid-out text, ready to be written into a
// page's content. A committed paragraph becomes one fragment; how the page's content takes it
// (appended, or in place of the paragraph's old text objects) is the page-object model's matter.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/fonts/FontImpl.h"

namespace orvend::engine {

struct RunGlyph {
    GlyphCode code;
    float x = 0;  // pen position along the baseline, points from the run's origin
    float rise = 0;  // points above the baseline (mark placement, not super/subscript)
    bool visible = true;  // false: an advance only (no code is written)
    std::u32string text;  // the characters the glyph stands for (empty for a mark or a later glyph of a cluster)
};

// Text rendering modes written for a run.
enum class RenderMode : int { Fill = 0, Stroke = 1, FillStroke = 2, Invisible = 3 };

// Glyphs in one font, size, colour and text matrix along one baseline.
struct GlyphRun {
    FontPtr font;
    float size = 12;
    // The text matrix without its translation: (1, 0, 0, 1) for upright text; a skew in c for
    // slanted (synthesised italic) text; a horizontal scale in a.
    float a = 1, b = 0, c = 0, d = 1;
    PointF origin;  // baseline start in page space
    uint32_t argb = 0xFF000000;
    RenderMode mode = RenderMode::Fill;
    float lineWidth = 0;  // stroke width in points for the stroking modes (synthesised bold)
    std::vector<RunGlyph> glyphs;
};

// A filled rectangle in page space (an underline).
struct FilledRect {
    FloatRect rect;
    uint32_t argb = 0xFF000000;
};

struct TextFragment {
    std::vector<GlyphRun> runs;
    std::vector<FilledRect> rules;
    bool Empty() const { return runs.empty() && rules.empty(); }
};

}  // namespace orvend::engine
