#pragma once
// Internal to the engine: the lines, caret positions and glyphs of a paragraph state. Laid-out
// paragraphs are shaped with their fonts (HarfBuzz for installed faces, the PDF widths for the
// document's fonts) and broken into lines at spaces, hyphens and between CJK characters; original
// paragraphs keep the page's own places, and edited ones the places of the lines no edit touched.
#include <functional>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/fonts/RichText.h"
#include "engine/fonts/TextFragment.h"

namespace orvend::engine {

struct LaidOutLine {
    int first = 0;  // first position on the line
    int end = 0;  // one past its last character (a hard break or page line end included)
    int contentEnd = 0;  // the caret position at the line's end (before a break character)
    float baseline = 0;
    float ascent = 0, descent = 0;  // above and below the baseline, both positive
    std::vector<float> caretX;  // x of positions first..contentEnd
    bool wrapped = false;  // the line ends because the next word did not fit
};

class ParagraphLayout {
public:
    explicit ParagraphLayout(const ParagraphState& state);

    const std::vector<LaidOutLine>& Lines() const { return m_lines; }
    // The paragraph's frame: lower-left, lower-right, upper-right, upper-left.
    FloatRect Frame() const { return m_frame; }
    // The glyphs and underlines to write for the paragraph.
    const TextFragment& Fragment() const { return m_fragment; }

    // The line a caret position lies on; the start of a wrapped line's successor takes its
    // position, unless atWrappedEnd asks for the end of the line before.
    int LineOf(int position, bool atWrappedEnd = false) const;
    float CaretX(int position, bool atWrappedEnd = false) const;
    // The caret position nearest a point (nearest line, then nearest caret); *atWrappedEnd tells
    // whether it is the end of a wrapped line rather than the start of the next.
    int PositionAt(const PointF& point, bool* atWrappedEnd) const;
    // The caret position on a line nearest to x.
    int PositionOnLine(int line, float x, bool* atWrappedEnd) const;
    // One rectangle per line that the characters from..to-1 touch.
    std::vector<FloatRect> RangeRects(int from, int to) const;

private:
    struct CharMetrics;
    void LayOutOriginal(const ParagraphState& state);
    void LayOut(const ParagraphState& state);
    void LayOutKeepingLines(const ParagraphState& state);
    // One line of an edited paragraph: lays out characters from on (of the line at lineIndex)
    // within the frame; answers where the next line starts.
    int ReflowLine(const ParagraphState& state, const std::vector<int>& codes, int from, int lineIndex,
                   const std::vector<CharMetrics>& metrics, std::vector<float>& charX, std::vector<char>& hidden);
    // A line the edits did not touch, at the page's places; answers where the next line starts.
    int AddPlacedLine(const ParagraphState& state, int pageLine, int from, const std::vector<CharMetrics>& metrics);
    void AddOriginalGlyphs(const ParagraphState& state);
    void AddGlyphsAtPlaces(const ParagraphState& state, const LaidOutLine& line, const std::vector<CharMetrics>& metrics,
                           const std::function<const PlacedChar&(int)>& placeOf);
    void AddLineGlyphs(const ParagraphState& state, const LaidOutLine& line, const std::vector<CharMetrics>& metrics,
                       const std::vector<float>& charX, const std::vector<char>* hidden = nullptr);

    std::vector<LaidOutLine> m_lines;
    FloatRect m_frame;
    TextFragment m_fragment;
};

// The text size and baseline shift of super- and subscript text of a style.
float EffectiveSize(const TextStyle& style);
float ScriptRise(const TextStyle& style);

}  // namespace orvend::engine
