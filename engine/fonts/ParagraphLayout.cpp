/*
 * Turns a paragraph state into lines with caret places, glyph runs and underline rules. The
 * constructor takes one of three routes: original page text keeps the page's places, edited page
 * text keeps the page lines that are still whole and reflows the others, and other text is wrapped
 * and placed from its widths. The three share ShapeRuns, which gives the advance and glyphs of the
 * characters, and they fill m_lines, m_fragment and m_frame. The caret and selection queries at
 * the end read m_lines alone, so they work alike after each route. Page y grows upwards, so a
 * lower line has a smaller baseline.
 */
#include "engine/fonts/ParagraphLayout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/TextLayout.h"
#include "engine/fonts/LineBreaking.h"
#include "engine/fonts/TextProperties.h"

namespace orvend::engine {
namespace {

// Super- and subscripts: 62% of the size, raised by 36% or lowered by 16% of the full size.
constexpr float kScriptScale = 0.62f;
// In a 10 point style a superscript is drawn at 6.2 points with its baseline 3.6 points above the
// line's; a subscript sits 1.6 points below it.
constexpr float kSuperscriptRise = 0.36f;
constexpr float kSubscriptRise = -0.16f;
// Synthesised italics lean by 12 degrees; synthesised bold strokes the outline 3% of the size wide.
constexpr float kSyntheticSkew = 0.2126f;
constexpr float kSyntheticBoldWidth = 0.03f;
// Lines may run over the wrap width by this much (rounding of the page's own widths).
constexpr float kFitTolerance = 0.01f;
// Justified lines laid out anew among the page's may close their spaces up by this share of a
// space to keep a word on the line, as the typesetters that justify pages do (TeX's text fonts
// allow a quarter or so): a line the page set tight still takes a word a little wider than the
// one it replaces, instead of pushing a word down through the paragraph.
constexpr float kSpaceShrink = 0.25f;

// Both kinds of break take an index in the character list, but they are not shaped and draw
// nothing.
bool IsBreakChar(const RichChar& ch)
{
    return ch.hardBreak || ch.pageLineEnd;
}

// Height above the line's baseline in points; font values are thousandths of the size. An ascent
// of 800 at 10 points gives 8, and as a superscript 800 * 6.2 / 1000 + 3.6 = 8.56, so a
// superscript can make its line taller.
float Ascent(const TextStyle& style)
{
    const float ascent = style.font ? style.font->GetAscent() : 800;
    return std::max(0.0f, ascent * EffectiveSize(style) / 1000 + ScriptRise(style));
}

// Depth below the baseline as a positive number, although the font's value is negative. With -200
// at 10 points it is 2, for a subscript 1.24 + 1.6 = 2.84, and for a superscript, whose bottom
// lies above the baseline, it is cut to 0.
float Descent(const TextStyle& style)
{
    const float descent = style.font ? style.font->GetDescent() : -200;
    return std::max(0.0f, -descent * EffectiveSize(style) / 1000 - ScriptRise(style));
}

// The style a line without characters is measured with: its break's, else the one before it.
const TextStyle& StyleAround(const ParagraphState& state, int position)
{
    if (position < state.Count())
        return state.StyleOf(position);
    if (position > 0)
        return state.StyleOf(position - 1);
    // Reached for an empty paragraph, which therefore must still have one style.
    return state.styles.front();
}

// A skew set in the style wins. The synthetic lean is added only when the font is not italic
// itself, or a true italic would lean twice.
float TextSkew(const TextStyle& style)
{
    if (style.skew != 0)
        return style.skew;
    return style.italic && style.font && !style.font->IsItalic() ? kSyntheticSkew : 0;
}

// Begins a run whose glyph places will be measured from origin. The horizontal scale goes into the
// matrix and not into the size, so glyphs narrow without losing height.
void StartRun(GlyphRun& run, const TextStyle& style, PointF origin)
{
    // The callers reuse one run object after moving it into the fragment, so it has to be reset in
    // full, glyphs included.
    run = GlyphRun{};
    run.font = style.font;
    run.size = EffectiveSize(style);
    run.a = style.hscale;
    run.c = TextSkew(style);
    run.origin = origin;
    run.argb = style.argb;
    run.mode = style.mode;
    // Bold is synthesised for plainly filled text alone; the other rendering modes stay as the
    // style has them.
    if (style.mode == RenderMode::Fill && style.bold && style.font && !style.font->IsBold())
        run.mode = RenderMode::FillStroke;
    // At 12 points the stroke is 0.36 wide. Text stroked by its own mode gets this width as well.
    if (run.mode == RenderMode::FillStroke || run.mode == RenderMode::Stroke)
        run.lineWidth = run.size * kSyntheticBoldWidth;
}

}  // namespace

// The size glyphs are drawn at. Line distances use style.size instead, so a superscript does not
// pull its line closer to the one above.
float EffectiveSize(const TextStyle& style)
{
    return style.script != 0 ? style.size * kScriptScale : style.size;
}

// Offset of the run's baseline from the line's, positive upwards, taken from the full size and not
// from the reduced one.
float ScriptRise(const TextStyle& style)
{
    if (style.script == 1)
        return style.size * kSuperscriptRise;
    if (style.script == 2)
        return style.size * kSubscriptRise;
    return 0;
}

// What shaping found for one character. No glyphs means that it is a break, that its style has no
// font, or that a glyph of an earlier character draws it.
struct ParagraphLayout::CharMetrics {
    struct Glyph {
        GlyphCode code;
        float dx = 0, dy = 0;  // from the character's pen position
        bool visible = true;
    };
    // A character shows one glyph nearly always: the first is held in place, so that laying out
    // a paragraph does not allocate once for every character.
    class Glyphs {
    public:
        // Once a second glyph comes, the first is copied into the vector too, so that begin() to
        // end() is one contiguous range; from the third on only the new glyph is added.
        void push_back(const Glyph& glyph)
        {
            if (m_count == 0) {
                m_one = glyph;
            } else {
                if (m_count == 1)
                    m_more.push_back(m_one);
                m_more.push_back(glyph);
            }
            ++m_count;
        }
        bool empty() const { return m_count == 0; }
        // The pointer is worked out on each call and never stored, so it stays right when the
        // metrics are copied or moved.
        const Glyph* begin() const { return m_count > 1 ? m_more.data() : &m_one; }
        const Glyph* end() const { return begin() + m_count; }

    private:
        Glyph m_one;
        size_t m_count = 0;
        std::vector<Glyph> m_more;
    };
    // Pen movement in points, horizontal scale included; 0 for breaks and for characters that an
    // earlier glyph draws.
    float advance = 0;
    Glyphs glyphs;
};

// The order of the tests matters, as does what they promise: LayOutOriginal dereferences
// state.original and LayOutKeepingLines dereferences state.pageLines, neither with a check of its
// own.
ParagraphLayout::ParagraphLayout(const ParagraphState& state)
{
    if (state.IsOriginal())
        LayOutOriginal(state);
    else if (state.KeepsPageLines())
        LayOutKeepingLines(state);
    else
        LayOut(state);
}

namespace {

// Shapes each run of one style; every character gets its advance and its glyphs.
template <typename Metrics>
void ShapeRuns(const ParagraphState& state, std::vector<Metrics>& metrics)
{
    const int count = state.Count();
    // The metrics are parallel to state.chars. Breaks keep the default entry, which has no width
    // and no glyphs, so later loops can index by character without a special case.
    metrics.assign(static_cast<size_t>(count), Metrics{});
    std::vector<ShapeInput> input;
    std::vector<ShapedGlyph> shaped;
    int i = 0;
    while (i < count) {
        if (IsBreakChar(state.chars[static_cast<size_t>(i)])) {
            ++i;
            continue;
        }
        const int style = state.chars[static_cast<size_t>(i)].style;
        int j = i;
        input.clear();
        // A run stops at a break or at a change of style, so the font never forms a ligature
        // across either.
        while (j < count && !IsBreakChar(state.chars[static_cast<size_t>(j)]) &&
               state.chars[static_cast<size_t>(j)].style == style) {
            const RichChar& ch = state.chars[static_cast<size_t>(j)];
            input.push_back(ShapeInput{ch.code, ch.originalGlyph, ch.joined});
            ++j;
        }
        const TextStyle& textStyle = state.styles[static_cast<size_t>(style)];
        const float size = EffectiveSize(textStyle);
        // Font units are thousandths of the size. An advance of 500 at 10 points with a horizontal
        // scale of 0.8 moves the pen 4 points; vertical offsets leave the horizontal scale out.
        const float scale = size / 1000 * textStyle.hscale;
        shaped.clear();
        if (textStyle.font)
            textStyle.font->Shape(input, shaped);
        for (const ShapedGlyph& glyph : shaped) {
            // Glyph indices count from the start of the run, hence the i added. The offset is
            // taken before the advance grows: when one character has glyphs of 300 and 200 units
            // at 10 points, the second starts at 3 and the character ends up 5 wide.
            Metrics& m = metrics[static_cast<size_t>(i + glyph.charIndex)];
            m.glyphs.push_back(
                {glyph.code, m.advance + glyph.xOffset * scale, glyph.yOffset * size / 1000, glyph.visible});
            m.advance += glyph.advance * scale;
        }
        i = j;
    }
}

}  // namespace

// Works in passes that build on each other: line breaks first, then horizontal places, which need
// the final line ends, then baselines, and last the glyphs, which need both coordinates.
void ParagraphLayout::LayOut(const ParagraphState& state)
{
    std::vector<CharMetrics> metrics;
    ShapeRuns(state, metrics);
    const int count = state.Count();
    std::vector<int> codes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        codes[static_cast<size_t>(i)] = static_cast<int>(state.chars[static_cast<size_t>(i)].code);
    // With an infinite width the overflow test below cannot hold, so an automatically wide
    // paragraph is broken at its hard breaks alone.
    const float wrapWidth = state.autoWidth ? std::numeric_limits<float>::infinity() : state.width;
    const auto advance = [&](int i) { return metrics[static_cast<size_t>(i)].advance; };
    const auto isSpace = [&](int i) { return IsSpaceCharacter(codes[static_cast<size_t>(i)]); };

    // Line breaking, segment by segment.
    int segmentStart = 0;
    // One turn for each segment between hard breaks.
    while (true) {
        int segmentEnd = segmentStart;
        while (segmentEnd < count && !state.chars[static_cast<size_t>(segmentEnd)].hardBreak)
            ++segmentEnd;
        int lineStart = segmentStart;
        // Runs at least once, so an empty segment, such as the one between two breaks in a row,
        // still gets a line. An empty paragraph gets its single line here too, which
        // m_lines.front() below relies on.
        do {
            // Two widths are kept because spaces at a line's end may hang over the edge: width
            // counts them, inkWidth stops at the last character that is not a space.
            float width = 0, inkWidth = 0;
            int lastBreak = -1;
            int lineEnd = segmentEnd;
            bool wrapped = false;
            for (int k = lineStart; k < segmentEnd; ++k) {
                width += advance(k);
                if (!isSpace(k))
                    inkWidth = width;
                // The first character of a line is accepted however wide it is; otherwise a frame
                // narrower than one character would loop forever. With advances of 5 and a width
                // of 22, "aaa bbb" overflows at its first b (25), and the line goes back to the
                // break after the space, keeping 15 points of ink.
                if (inkWidth > wrapWidth + kFitTolerance && k > lineStart) {
                    // Without a place to break on this line the word is cut before the character
                    // that did not fit.
                    lineEnd = lastBreak >= lineStart ? lastBreak + 1 : k;
                    // A character never leaves the glyph that draws it.
                    while (lineEnd > lineStart + 1 && state.chars[static_cast<size_t>(lineEnd)].joined)
                        --lineEnd;
                    wrapped = true;
                    break;
                }
                if (CanBreakAfter(codes, static_cast<size_t>(k)) && k + 1 < segmentEnd)
                    lastBreak = k;
            }
            LaidOutLine line;
            line.first = lineStart;
            line.contentEnd = lineEnd;
            // The last line of a segment takes its hard break into end but not into contentEnd. A
            // wrapped line has the two equal, which is how PositionOnLine tells a place shared by
            // two lines.
            line.end = lineEnd == segmentEnd && segmentEnd < count ? segmentEnd + 1 : lineEnd;
            line.wrapped = wrapped;
            m_lines.push_back(line);
            lineStart = lineEnd;
        } while (lineStart < segmentEnd);
        if (segmentEnd >= count)
            break;
        segmentStart = segmentEnd + 1;
        if (segmentStart == count) {
            // A break at the very end opens an empty last line.
            LaidOutLine last;
            last.first = last.contentEnd = last.end = count;
            m_lines.push_back(last);
            break;
        }
    }

    // Horizontal places: alignment, justification, caret positions.
    std::vector<float> inkWidths;
    float widest = 0;
    // Ink widths have to be known for the whole paragraph first, because the widest one is the
    // frame of an automatically wide paragraph.
    for (const LaidOutLine& line : m_lines) {
        float width = 0, ink = 0;
        for (int k = line.first; k < line.contentEnd; ++k) {
            width += advance(k);
            if (!isSpace(k))
                ink = width;
        }
        inkWidths.push_back(ink);
        widest = std::max(widest, ink);
    }
    const float frameWidth = state.autoWidth ? widest : state.width;
    // Left edge of each character by its index in the paragraph. Breaks keep the initial value,
    // which is not read, as the loops over a line stop at contentEnd.
    std::vector<float> charX(static_cast<size_t>(count) + 1, state.left);
    for (size_t l = 0; l < m_lines.size(); ++l) {
        LaidOutLine& line = m_lines[l];
        // Alignment belongs to the segment, not to the line. Segments past the end of the list
        // take its last entry, so the list must not be empty.
        const int segment = state.SegmentOf(line.first);
        const Alignment alignment =
            state
                .alignments[static_cast<size_t>(std::min<int>(segment, static_cast<int>(state.alignments.size()) - 1))];
        // Cut at 0, so a line that runs over, such as one character wider than the frame, starts
        // at the left edge instead of being shifted out to the left.
        const float slack = std::max(0.0f, frameWidth - inkWidths[l]);
        float x = state.left;
        float perSpace = 0, perGap = 0;
        // One past the last character with ink. Spaces after it are neither counted nor widened,
        // or the visible text would stop short of the right edge.
        int lastInk = line.first;
        for (int k = line.first; k < line.contentEnd; ++k) {
            if (!isSpace(k))
                lastInk = k + 1;
        }
        if (alignment == Alignment::Centre)
            x += slack / 2;
        else if (alignment == Alignment::Right)
            x += slack;
        else if (alignment == Alignment::Justify && line.wrapped) {
            // Spaces take the slack if there are some: 12 points over 3 spaces widen each by 4. A
            // line without spaces spreads it between characters: 6 characters have 5 gaps, so 10
            // points give 2 each. Joined characters make no gap, since one glyph draws them
            // together. The last line of a segment is not wrapped and stays at its natural width.
            int spaces = 0, gaps = 0;
            for (int k = line.first; k < lastInk; ++k) {
                if (isSpace(k))
                    ++spaces;
                else if (k > line.first && !state.chars[static_cast<size_t>(k)].joined)
                    ++gaps;
            }
            if (spaces > 0)
                perSpace = slack / static_cast<float>(spaces);
            else if (gaps > 0)
                perGap = slack / static_cast<float>(gaps);
        }
        for (int k = line.first; k < line.contentEnd; ++k) {
            // A gap goes in before the character's place is noted, but a space's widening after
            // it, so the caret in front of a widened space stays next to the word.
            if (perGap > 0 && k > line.first && k < lastInk && !state.chars[static_cast<size_t>(k)].joined)
                x += perGap;
            charX[static_cast<size_t>(k)] = x;
            x += advance(k);
            if (k < lastInk && isSpace(k))
                x += perSpace;
        }
        // One entry more than the line has characters: the last is the place after the final one,
        // and the caret queries index up to it.
        line.caretX.reserve(static_cast<size_t>(line.contentEnd - line.first) + 1);
        for (int k = line.first; k < line.contentEnd; ++k)
            line.caretX.push_back(charX[static_cast<size_t>(k)]);
        line.caretX.push_back(x);
    }

    // Vertical places.
    float previousDescent = 0;
    for (size_t l = 0; l < m_lines.size(); ++l) {
        LaidOutLine& line = m_lines[l];
        float size = 0;
        // Takes in the line's own hard break, and runs once even for a line without characters,
        // whose height then comes from StyleAround. That function accepts an index equal to count.
        for (int k = line.first; k < std::max(line.end, line.first + 1) && k <= count; ++k) {
            const TextStyle& style = StyleAround(state, k);
            line.ascent = std::max(line.ascent, Ascent(style));
            line.descent = std::max(line.descent, Descent(style));
            size = std::max(size, style.size);
            if (k >= line.end)
                break;
        }
        // The distance is the line spacing, unless the lines would then overlap. With spacing 0.9
        // at 10 points, a descent of 2 above and an ascent of 8 below, the step is 10 and not 9.
        if (l == 0)
            line.baseline = state.baseline;
        else
            line.baseline = m_lines[l - 1].baseline - std::max(state.lineSpacing * size, previousDescent + line.ascent);
        previousDescent = line.descent;
    }
    const LaidOutLine& first = m_lines.front();
    const LaidOutLine& last = m_lines.back();
    // The frame reaches from the descent of the last line to the ascent of the first.
    m_frame =
        FloatRect{state.left, last.baseline - last.descent, state.left + frameWidth, first.baseline + first.ascent};

    for (const LaidOutLine& line : m_lines)
        AddLineGlyphs(state, line, metrics, charX);
}

// Draws a line from the places in charX, all on one baseline but for script rises. The caller must
// have set the line's baseline first. hidden is null when no page hyphens can need hiding.
void ParagraphLayout::AddLineGlyphs(const ParagraphState& state, const LaidOutLine& line,
                                    const std::vector<CharMetrics>& metrics, const std::vector<float>& charX,
                                    const std::vector<char>* hidden)
{
    GlyphRun run;
    int runStyle = -1;
    // Hands the run over if it drew something and marks that none is open. It is called at each
    // change of style and once after the loop, or the last run would be lost.
    const auto flush = [&] {
        if (runStyle >= 0 && !run.glyphs.empty())
            m_fragment.runs.push_back(std::move(run));
        runStyle = -1;
    };
    RunGlyph* lastGlyph = nullptr;
    for (int k = line.first; k < line.contentEnd; ++k) {
        const RichChar& ch = state.chars[static_cast<size_t>(k)];
        // Page line ends that now lie inside a line, and the hyphens that only wrapped there.
        if (IsBreakChar(ch) || (hidden && (*hidden)[static_cast<size_t>(k)]))
            continue;
        const TextStyle& style = state.styles[static_cast<size_t>(ch.style)];
        if (ch.style != runStyle) {
            flush();
            // The origin is the first character's place with its script rise applied; the glyphs
            // are stored relative to it. A run begun at 60 holds a glyph of a character at 72 with
            // x = 12 plus the glyph's own offset.
            StartRun(run, style, PointF{charX[static_cast<size_t>(k)], line.baseline + ScriptRise(style)});
            runStyle = ch.style;
            // Cleared so that a character without glyphs at the start of this run does not add its
            // text to a glyph of the run before.
            lastGlyph = nullptr;
        }
        const CharMetrics& m = metrics[static_cast<size_t>(k)];
        // For a ligature drawn for f and i, the glyph belongs to f, and i arrives here without
        // one; the glyph's text becomes "fi", so the run still carries both characters.
        if (m.glyphs.empty() && lastGlyph) {
            // Drawn by the glyph before it: that glyph stands for this character too.
            lastGlyph->text += ch.code;
            continue;
        }
        bool firstOfChar = true;
        for (const CharMetrics::Glyph& glyph : m.glyphs) {
            RunGlyph placed;
            placed.code = glyph.code;
            placed.x = charX[static_cast<size_t>(k)] - run.origin.x + glyph.dx;
            placed.rise = glyph.dy;
            placed.visible = glyph.visible;
            // Only the first glyph of a character carries its text; otherwise a letter drawn as
            // base and accent would read as two letters.
            if (firstOfChar)
                placed.text = std::u32string(1, ch.code);
            firstOfChar = false;
            run.glyphs.push_back(placed);
            // Taken anew after each push, because growing the vector may move its elements.
            lastGlyph = &run.glyphs.back();
        }
    }
    flush();

    // Underlines: one rule for each stretch of underlined ink in one colour.
    int k = line.first;
    // Underlines end with the ink, so spaces that hang at the line's end are not underlined, while
    // spaces between words are.
    int lastInk = line.first;
    for (int i = line.first; i < line.contentEnd; ++i) {
        if (!IsSpaceCharacter(static_cast<int>(state.chars[static_cast<size_t>(i)].code)))
            lastInk = i + 1;
    }
    while (k < lastInk) {
        const TextStyle& style = state.StyleOf(k);
        if (!style.underline || IsBreakChar(state.chars[static_cast<size_t>(k)])) {
            ++k;
            continue;
        }
        int end = k + 1;
        // A stretch goes on over changes of font or size as long as underline and colour stay the
        // same. Its height and thickness come from the style of its first character, which keeps
        // the rule straight.
        while (end < lastInk && state.StyleOf(end).underline && state.StyleOf(end).argb == style.argb &&
               !IsBreakChar(state.chars[static_cast<size_t>(end)]))
            ++end;
        const float size = EffectiveSize(style);
        const float position = style.font ? style.font->UnderlinePosition() : -100;
        // Never thinner than half a point: 50 units at 8 points would be 0.4 and become 0.5.
        const float thickness = std::max(0.5f, (style.font ? style.font->UnderlineThickness() : 50) * size / 1000);
        // Measured from the line's baseline without the script rise, so the rule keeps its level
        // under a superscript.
        const float y = line.baseline + position * size / 1000;
        const float right = charX[static_cast<size_t>(end - 1)] + metrics[static_cast<size_t>(end - 1)].advance;
        m_fragment.rules.push_back(FilledRect{
            FloatRect{charX[static_cast<size_t>(k)], y - thickness / 2, right, y + thickness / 2}, style.argb});
        k = end;
    }
}

// Takes lines, carets and frame from the page's geometry, shifted by dx and dy, with no breaking
// or measuring. Line indices serve for both state.chars and geometry.chars, so the two must run in
// parallel, page line ends included.
void ParagraphLayout::LayOutOriginal(const ParagraphState& state)
{
    const OriginalGeometry& geometry = *state.original;
    const int count = state.Count();
    for (const PlacedLine& placed : geometry.lines) {
        LaidOutLine line;
        line.first = placed.first;
        line.contentEnd = placed.last + 1;
        // The page line end behind the text belongs to the line but not to its content, just as a
        // hard break does in LayOut.
        line.end = line.contentEnd < count && state.chars[static_cast<size_t>(line.contentEnd)].pageLineEnd
            ? line.contentEnd + 1
            : line.contentEnd;
        line.baseline = geometry.chars[static_cast<size_t>(placed.first)].origin.y + state.dy;
        // Height and depth come from the line's box on the page and not from the font, and are cut
        // at 0 should the baseline lie outside the box.
        line.ascent = std::max(0.0f, placed.box.top + state.dy - line.baseline);
        line.descent = std::max(0.0f, line.baseline - placed.box.bottom - state.dy);
        // Carets stand at the left edges of the character boxes, and the last one at the right
        // edge of the last box, which keeps any uneven spacing of the page.
        for (int k = line.first; k < line.contentEnd; ++k)
            line.caretX.push_back(geometry.chars[static_cast<size_t>(k)].box.left + state.dx);
        line.caretX.push_back(geometry.chars[static_cast<size_t>(placed.last)].box.right + state.dx);
        // Here a wrapped line has a character of its own at its end, so the position after its
        // text and the start of the next line differ by one, and the atWrappedEnd flag is not
        // needed.
        line.wrapped = line.end != line.contentEnd;
        m_lines.push_back(std::move(line));
    }
    m_frame = FloatRect{geometry.box.left + state.dx, geometry.box.bottom + state.dy, geometry.box.right + state.dx,
                        geometry.box.top + state.dy};
    AddOriginalGlyphs(state);
}

// Shaping supplies the glyph codes and the offsets within a character; its advances do not move
// one character from the next, as the page's origins decide that.
void ParagraphLayout::AddOriginalGlyphs(const ParagraphState& state)
{
    const OriginalGeometry& geometry = *state.original;
    std::vector<CharMetrics> metrics;
    ShapeRuns(state, metrics);
    const auto placeOf = [&](int k) -> const PlacedChar& { return geometry.chars[static_cast<size_t>(k)]; };
    for (const LaidOutLine& line : m_lines)
        AddGlyphsAtPlaces(state, line, metrics, placeOf);
}

// The glyphs and underlines of a line whose characters keep the places placeOf gives (page text
// that the edits did not touch), in runs that break where the style changes.
void ParagraphLayout::AddGlyphsAtPlaces(const ParagraphState& state, const LaidOutLine& line,
                                        const std::vector<CharMetrics>& metrics,
                                        const std::function<const PlacedChar&(int)>& placeOf)
{
    // Follows the same rules for runs and ligature text as AddLineGlyphs, but each character has
    // an origin of its own in place of a shared baseline.
    GlyphRun run;
    int runStyle = -1;
    RunGlyph* lastGlyph = nullptr;
    const auto flush = [&] {
        if (runStyle >= 0 && !run.glyphs.empty())
            m_fragment.runs.push_back(std::move(run));
        runStyle = -1;
    };
    for (int k = line.first; k < line.contentEnd; ++k) {
        const RichChar& ch = state.chars[static_cast<size_t>(k)];
        if (IsBreakChar(ch))
            continue;  // where MuPDF cut the line at a wide gap: no glyph
        // The page's origin is used as it stands, with no script rise added.
        const PointF origin{placeOf(k).origin.x + state.dx, placeOf(k).origin.y + state.dy};
        if (ch.style != runStyle) {
            flush();
            StartRun(run, state.styles[static_cast<size_t>(ch.style)], origin);
            runStyle = ch.style;
            lastGlyph = nullptr;
        }
        const CharMetrics& m = metrics[static_cast<size_t>(k)];
        if (m.glyphs.empty() && lastGlyph) {
            lastGlyph->text += ch.code;
            continue;
        }
        bool firstOfChar = true;
        for (const CharMetrics::Glyph& glyph : m.glyphs) {
            RunGlyph placedGlyph;
            placedGlyph.code = glyph.code;
            placedGlyph.x = origin.x - run.origin.x + glyph.dx;
            // The difference in height goes into the glyph, so characters of one style at
            // different heights can share a run: with the run's origin at 700 and a character at
            // 703, the rise is 3 plus the glyph's offset.
            placedGlyph.rise = origin.y - run.origin.y + glyph.dy;
            placedGlyph.visible = glyph.visible;
            if (firstOfChar)
                placedGlyph.text = std::u32string(1, ch.code);
            firstOfChar = false;
            run.glyphs.push_back(placedGlyph);
            lastGlyph = &run.glyphs.back();
        }
    }
    flush();
    // Underlines are drawn character by character, as wide as the page's boxes and at each
    // character's own height, since the characters need not share a baseline. Spaces get none.
    for (int k = line.first; k < line.contentEnd; ++k) {
        const TextStyle& style = state.StyleOf(k);
        if (!style.underline || IsSpaceCharacter(static_cast<int>(state.chars[static_cast<size_t>(k)].code)))
            continue;
        const float size = EffectiveSize(style);
        const float y = placeOf(k).origin.y + state.dy +
            (style.font ? style.font->UnderlinePosition() : -100) * size / 1000;
        const float thickness = std::max(0.5f, (style.font ? style.font->UnderlineThickness() : 50) * size / 1000);
        const FloatRect& box = placeOf(k).box;
        m_fragment.rules.push_back(FilledRect{
            FloatRect{box.left + state.dx, y - thickness / 2, box.right + state.dx, y + thickness / 2}, style.argb});
    }
}

namespace {

// The ASCII hyphen, the Unicode hyphen U+2010 and the soft hyphen U+00AD.
bool IsHyphenCode(char32_t c)
{
    return c == '-' || c == 0x2010 || c == 0xAD;
}

// A hyphen the page put at a line end that only wrapped: shown only while a line ends there.
bool IsWrapHyphen(const ParagraphState& state, int k)
{
    // The join of the line end decides. For "exam-", a line end joined with Nothing and "ple", the
    // hyphen is left out when the word stands within a line; with another join it is an ordinary
    // character and stays visible.
    return k + 1 < state.Count() && IsHyphenCode(state.chars[static_cast<size_t>(k)].code) &&
        state.chars[static_cast<size_t>(k + 1)].pageLineEnd &&
        state.chars[static_cast<size_t>(k + 1)].join == LineJoin::Nothing;
}

// Places where a line must end whatever its width. A page line end counts only when it was read as
// a hard break; otherwise text may flow across it.
bool EndsLine(const RichChar& ch)
{
    return ch.hardBreak || (ch.pageLineEnd && ch.join == LineJoin::HardBreak);
}

// Blank for measuring a line's ink: spaces and the page's line ends.
bool IsBlank(const ParagraphState& state, int k)
{
    const RichChar& ch = state.chars[static_cast<size_t>(k)];
    return ch.pageLineEnd || IsSpaceCharacter(static_cast<int>(ch.code));
}

// A space that justification may widen: a space, or a line end that became one.
bool IsStretchable(const ParagraphState& state, int k)
{
    // A no-break space (0xA0) keeps its width. Line ends joined with nothing have no width to
    // stretch.
    const RichChar& ch = state.chars[static_cast<size_t>(k)];
    if (ch.pageLineEnd)
        return ch.join == LineJoin::Space;
    return IsSpaceCharacter(static_cast<int>(ch.code)) && ch.code != 0xA0;
}

float SpaceWidth(const TextStyle& style)
{
    // Written as a negation so that a width that is not a number takes the default as well as 0
    // does. A width of 250 at 12 points gives 3.
    float width = style.font ? style.font->GetCharWidth(' ') : 0;
    if (!(width > 0))
        width = DefaultSpaceWidth(' ');
    return width * EffectiveSize(style) / 1000 * style.hscale;
}

}  // namespace

// Lays out edited page text while moving as little of it as possible. It finds the page lines the
// edits left whole, puts those back unchanged and reflows the text between them.
void ParagraphLayout::LayOutKeepingLines(const ParagraphState& state)
{
    const OriginalGeometry& page = *state.pageLines;
    const int count = state.Count();
    std::vector<CharMetrics> metrics;
    ShapeRuns(state, metrics);
    std::vector<int> codes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const RichChar& ch = state.chars[static_cast<size_t>(i)];
        // Breaking sees a page line end as a space, whatever code the character holds.
        codes[static_cast<size_t>(i)] = ch.pageLineEnd ? ' ' : static_cast<int>(ch.code);
    }
    // Where each page character is now, and which page lines are still whole where they were:
    // all their characters and their line end in a row, right after the line end before them.
    std::vector<int> at(page.chars.size(), -1);
    // Turns the mapping round, from page index to present index. Deleted page characters stay at
    // -1, and characters with a negative placed value, which have no place on the page, are
    // skipped.
    for (int k = 0; k < count; ++k) {
        const int placed = state.chars[static_cast<size_t>(k)].placed;
        if (placed >= 0 && placed < static_cast<int>(at.size()))
            at[static_cast<size_t>(placed)] = k;
    }
    const int pageLineCount = static_cast<int>(page.lines.size());
    std::vector<int> keptAt(static_cast<size_t>(pageLineCount), -1);
    for (int l = 0; l < pageLineCount; ++l) {
        const PlacedLine& placed = page.lines[static_cast<size_t>(l)];
        const bool lastLine = l + 1 == pageLineCount;
        // The last page line has no line end behind it to look for.
        const int through = lastLine ? placed.last : placed.last + 1;
        const int start = at[static_cast<size_t>(placed.first)];
        bool whole = start >= 0 && through < static_cast<int>(at.size());
        // Compares distances and not absolute indices, so text inserted further up does not spoil
        // a line. If 3 characters were added above, page characters 10 to 20 must now stand at 13
        // to 23; one more typed inside the line moves the rest by 4, and the test fails.
        for (int g = placed.first; whole && g <= through; ++g)
            whole = at[static_cast<size_t>(g)] == start + (g - placed.first);
        // Text typed after the last page line belongs to that line, so the line must also end the
        // paragraph to count as whole.
        if (whole && lastLine)
            whole = start + (through - placed.first) == count - 1;
        // The line end of the previous page line has to come right before. Text typed at the start
        // of this line would otherwise go unnoticed, since the line's own characters still follow
        // one another.
        if (whole && l > 0)
            whole = start > 0 &&
                state.chars[static_cast<size_t>(start - 1)].placed == page.lines[static_cast<size_t>(l - 1)].last + 1;
        else if (whole)
            whole = start == 0;
        if (whole)
            keptAt[static_cast<size_t>(l)] = start;
    }

    // Shared by the calls of ReflowLine and indexed by character of the whole paragraph; each call
    // fills in its own line.
    std::vector<float> charX(static_cast<size_t>(count) + 1, state.left + state.dx);
    std::vector<char> hidden(static_cast<size_t>(count), 0);
    int position = 0;
    int index = 0;
    // index counts the lines made so far. A whole page line is put back only when its number is
    // also index, so it lands at its old height. If an edit above adds a line, the numbers no
    // longer agree and the following lines are reflowed. Both functions return a position beyond
    // the one given while text is left, so the loop ends.
    while (position < count) {
        if (index < pageLineCount && keptAt[static_cast<size_t>(index)] == position)
            position = AddPlacedLine(state, index, position, metrics);
        else
            position = ReflowLine(state, codes, position, index, metrics, charX, hidden);
        ++index;
    }
    // An empty paragraph, or a break at its very end, still has a line for the caret.
    if (m_lines.empty() || EndsLine(state.chars[static_cast<size_t>(count - 1)]))
        ReflowLine(state, codes, count, index, metrics, charX, hidden);

    bool first = true;
    for (const LaidOutLine& line : m_lines) {
        // Each box is widened to the page's own frame, so the frame does not shrink sideways when
        // a deletion shortens the lines.
        const float left = line.caretX.empty() ? state.left + state.dx : line.caretX.front();
        const float right = std::max(left, line.caretX.empty() ? left : line.caretX.back());
        const FloatRect box{std::min(left, page.box.left + state.dx), line.baseline - line.descent,
                            std::max(right, page.box.right + state.dx), line.baseline + line.ascent};
        m_frame = first ? box : UniteRects(m_frame, box);
        first = false;
    }
}

// Builds, places and draws the one line that starts at from, and returns where the next one
// starts. from may equal the character count, which makes an empty line for the caret.
int ParagraphLayout::ReflowLine(const ParagraphState& state, const std::vector<int>& codes, int from, int lineIndex,
                                const std::vector<CharMetrics>& metrics, std::vector<float>& charX,
                                std::vector<char>& hidden)
{
    const OriginalGeometry& page = *state.pageLines;
    const int count = state.Count();
    const float frameLeft = page.box.left + state.dx;
    const float frameRight = page.box.right + state.dx;
    const int segment = state.SegmentOf(from);
    const Alignment alignment =
        state.alignments[static_cast<size_t>(std::min<int>(segment, static_cast<int>(state.alignments.size()) - 1))];
    // The paragraph's first line keeps the page's first-line indent.
    float left = frameLeft;
    if (lineIndex == 0 && !page.lines.empty() && (alignment == Alignment::Left || alignment == Alignment::Justify))
        left = page.lines.front().box.left + state.dx;
    const float wrapWidth = frameRight - left;
    // Width of a character while the line's end is still unknown. A line end that became a space
    // is as wide as one, and other page line ends take nothing.
    const auto advance = [&](int k) {
        const RichChar& ch = state.chars[static_cast<size_t>(k)];
        if (ch.pageLineEnd)
            return ch.join == LineJoin::Space ? SpaceWidth(state.StyleOf(k)) : 0.0f;
        if (IsWrapHyphen(state, k))
            return 0.0f;  // counted only where the line ends after it
        return metrics[static_cast<size_t>(k)].advance;
    };

    // Greedy breaking, as for laid-out paragraphs; a page line end is a place to break.
    int end = count;
    // forced means the line ended at a break character, which it swallows; wrapped means it ran
    // out of room. Neither is set when the text simply ends.
    bool forced = false, wrapped = false;
    float width = 0, ink = 0;
    float shrink = 0;  // how much the spaces so far may close up
    int lastBreak = -1;
    for (int k = from; k < count; ++k) {
        const RichChar& ch = state.chars[static_cast<size_t>(k)];
        if (EndsLine(ch)) {
            end = k;
            forced = true;
            break;
        }
        // Ink grows only at characters that are not blank, while each stretchable space of
        // justified text adds a quarter of its width to shrink. With 302 points of ink, a width of
        // 300 and 9 spaces of 3 points, shrink is 6.75 and the line still fits, as 295.25 is below
        // 300.
        width += advance(k);
        if (!IsBlank(state, k))
            ink = width;
        else if (alignment == Alignment::Justify && IsStretchable(state, k))
            shrink += advance(k) * kSpaceShrink;
        if (ink - shrink > wrapWidth + kFitTolerance && k > from) {
            // Back to the last place to break, or before this character if the line had none, and
            // then further back if that would split the characters of one glyph.
            end = lastBreak >= from ? lastBreak + 1 : k;
            while (end > from + 1 && state.chars[static_cast<size_t>(end)].joined)
                --end;
            wrapped = true;
            break;
        }
        // A break after the last character would only open a needless line.
        if (k + 1 >= count)
            continue;
        if (ch.pageLineEnd) {
            // Ending here shows the hyphen the page wrapped at: it must fit as well.
            if (ch.join != LineJoin::Nothing || k == from || !IsWrapHyphen(state, k - 1) ||
                ink - shrink + metrics[static_cast<size_t>(k - 1)].advance <= wrapWidth + kFitTolerance)
                lastBreak = k;
        } else if (CanBreakAfter(codes, static_cast<size_t>(k))) {
            lastBreak = k;
        }
    }
    LaidOutLine line;
    line.first = from;
    line.contentEnd = end;
    // The next line starts here: past a forced break, or right at the first character that was not
    // taken.
    line.end = forced ? end + 1 : end;
    line.wrapped = wrapped;
    // Broken right after a page line end: that line end stays past the line's end, as on the page.
    if (wrapped && end > from + 1 && state.chars[static_cast<size_t>(end - 1)].pageLineEnd)
        line.contentEnd = end - 1;
    // A page hyphen stays visible only where this line ends at the hyphen's own line end; then
    // contentEnd was set just before that line end. Within the line the hyphen is hidden and the
    // word closes up.
    for (int k = from; k < line.contentEnd; ++k) {
        hidden[static_cast<size_t>(k)] =
            IsWrapHyphen(state, k) && !(line.contentEnd != line.end && k + 1 == line.contentEnd) ? 1 : 0;
    }

    // Horizontal places: alignment within the frame, justification of wrapped lines.
    const auto shown = [&](int k) {
        // Width as finally drawn. It differs from advance in the hyphen shown at the line's end,
        // which takes its real width now that the end is known.
        if (hidden[static_cast<size_t>(k)])
            return 0.0f;
        return IsWrapHyphen(state, k) ? metrics[static_cast<size_t>(k)].advance : advance(k);
    };
    // Measured again, since the breaking loop also counted characters that went to the next line
    // and left out the hyphen.
    float lineWidth = 0, lineInk = 0;
    int lastInk = from;
    for (int k = from; k < line.contentEnd; ++k) {
        lineWidth += shown(k);
        if (!IsBlank(state, k)) {
            lineInk = lineWidth;
            lastInk = k + 1;
        }
    }
    const float slack = std::max(0.0f, frameRight - left - lineInk);
    // A justified line that fits only with its spaces closed up (the breaking allowed it).
    const bool tight = alignment == Alignment::Justify && frameRight - left - lineInk < 0;
    float x = left;
    float perSpace = 0, perGap = 0;
    if (alignment == Alignment::Centre) {
        x += slack / 2;
    } else if (alignment == Alignment::Right) {
        x += slack;
    } else if (alignment == Alignment::Justify && (wrapped || tight)) {
        // Also done for a tight line that is not wrapped, such as the paragraph's last, which
        // would otherwise run over the edge it was accepted against.
        int spaces = 0, gaps = 0;
        for (int k = from; k < lastInk; ++k) {
            if (IsStretchable(state, k))
                ++spaces;
            else if (k > from && !state.chars[static_cast<size_t>(k)].joined && !hidden[static_cast<size_t>(k)] &&
                     !state.chars[static_cast<size_t>(k)].pageLineEnd)
                ++gaps;
        }
        // Negative for a tight line: 2 points too many over 9 spaces take about 0.22 from each.
        const float room = tight ? frameRight - left - lineInk : slack;
        // Characters are spread apart when there are no spaces, but never pushed together, hence
        // the test for tight.
        if (spaces > 0)
            perSpace = room / static_cast<float>(spaces);
        else if (gaps > 0 && !tight)
            perGap = slack / static_cast<float>(gaps);
    }
    for (int k = from; k < line.contentEnd; ++k) {
        const RichChar& ch = state.chars[static_cast<size_t>(k)];
        if (perGap > 0 && k > from && k < lastInk && !ch.joined && !hidden[static_cast<size_t>(k)] && !ch.pageLineEnd)
            x += perGap;
        // Stored by paragraph index because AddLineGlyphs reads charX, while the caret queries use
        // the copy kept in the line.
        charX[static_cast<size_t>(k)] = x;
        x += shown(k);
        if (k < lastInk && IsStretchable(state, k))
            x += perSpace;
    }
    line.caretX.reserve(static_cast<size_t>(line.contentEnd - from) + 1);
    for (int k = from; k < line.contentEnd; ++k)
        line.caretX.push_back(charX[static_cast<size_t>(k)]);
    line.caretX.push_back(x);

    // Vertical place: the baseline of the page's line of the same number, or one line below the
    // last when the text grew.
    float size = 0;
    for (int k = from; k <= std::min(line.end, count); ++k) {
        const TextStyle& style = StyleAround(state, k);
        line.ascent = std::max(line.ascent, Ascent(style));
        line.descent = std::max(line.descent, Descent(style));
        size = std::max(size, style.size);
        if (k >= line.end)
            break;
    }
    // A line takes the baseline of the page line with its number even if its text changed, so
    // lines below an edit keep their heights. Lines beyond the page's follow at the line spacing,
    // or further down when the descent above and the ascent below need more.
    if (lineIndex < static_cast<int>(page.lines.size())) {
        const PlacedLine& placed = page.lines[static_cast<size_t>(lineIndex)];
        line.baseline = page.chars[static_cast<size_t>(placed.first)].origin.y + state.dy;
    } else if (!m_lines.empty()) {
        const LaidOutLine& before = m_lines.back();
        line.baseline = before.baseline - std::max(state.lineSpacing * size, before.descent + line.ascent);
    } else {
        line.baseline = state.baseline + state.dy;
    }
    m_lines.push_back(std::move(line));
    // Uses the stored line, as the local one has been moved from.
    AddLineGlyphs(state, m_lines.back(), metrics, charX, &hidden);
    return m_lines.back().end;
}

// Puts a whole page line back. pageLine is its number on the page and from its present start,
// which differs from placed.first when the edits above changed the length of the text.
int ParagraphLayout::AddPlacedLine(const ParagraphState& state, int pageLine, int from,
                                   const std::vector<CharMetrics>& metrics)
{
    const OriginalGeometry& page = *state.pageLines;
    const PlacedLine& placed = page.lines[static_cast<size_t>(pageLine)];
    const int count = state.Count();
    LaidOutLine line;
    line.first = from;
    // The line has kept its length: page characters 40 to 49 now starting at 43 give a contentEnd
    // of 53.
    line.contentEnd = from + (placed.last - placed.first) + 1;
    line.end = line.contentEnd < count && state.chars[static_cast<size_t>(line.contentEnd)].pageLineEnd
        ? line.contentEnd + 1
        : line.contentEnd;
    // Goes through the character's own page index, as present indices may have shifted. This works
    // because the caller checked that the line's characters all come from the page.
    const auto placeOf = [&](int k) -> const PlacedChar& {
        return page.chars[static_cast<size_t>(state.chars[static_cast<size_t>(k)].placed)];
    };
    line.baseline = placeOf(from).origin.y + state.dy;
    line.ascent = std::max(0.0f, placed.box.top + state.dy - line.baseline);
    line.descent = std::max(0.0f, line.baseline - placed.box.bottom - state.dy);
    for (int k = line.first; k < line.contentEnd; ++k)
        line.caretX.push_back(placeOf(k).box.left + state.dx);
    line.caretX.push_back(placeOf(line.contentEnd - 1).box.right + state.dx);
    line.wrapped = line.end != line.contentEnd;

    // The page's glyphs at the page's places (a colour or underline given since shows).
    AddGlyphsAtPlaces(state, line, metrics, placeOf);
    m_lines.push_back(std::move(line));
    return m_lines.back().end;
}

int ParagraphLayout::LineOf(int position, bool atWrappedEnd) const
{
    int found = 0;
    for (size_t l = 0; l < m_lines.size(); ++l) {
        if (m_lines[l].first <= position)
            found = static_cast<int>(l);
    }
    // The flag is followed only when the line before really wrapped at this position. After a hard
    // break or a page line end contentEnd lies before it, and the flag has no effect.
    if (atWrappedEnd && found > 0 && m_lines[static_cast<size_t>(found)].first == position &&
        m_lines[static_cast<size_t>(found - 1)].wrapped &&
        m_lines[static_cast<size_t>(found - 1)].contentEnd == position)
        --found;
    return found;
}

// Positions beyond the line's content are clamped to its last caret place.
float ParagraphLayout::CaretX(int position, bool atWrappedEnd) const
{
    const LaidOutLine& line = m_lines[static_cast<size_t>(LineOf(position, atWrappedEnd))];
    const int index = std::clamp(position - line.first, 0, static_cast<int>(line.caretX.size()) - 1);
    return line.caretX[static_cast<size_t>(index)];
}

// Looks at the caret places including the one after the last character, and of equally near ones
// takes the first. lineIndex must be a valid line.
int ParagraphLayout::PositionOnLine(int lineIndex, float x, bool* atWrappedEnd) const
{
    const LaidOutLine& line = m_lines[static_cast<size_t>(lineIndex)];
    int best = line.first;
    float bestDistance = FLT_MAX;
    for (int p = line.first; p <= line.contentEnd; ++p) {
        const float distance = std::fabs(line.caretX[static_cast<size_t>(p - line.first)] - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = p;
        }
    }
    // Set only when the place found is also the start of the next line. The caller has to hand it
    // on with the position, or LineOf puts the caret on the line below.
    if (atWrappedEnd)
        *atWrappedEnd = line.wrapped && best == line.contentEnd && line.end == line.contentEnd;
    return best;
}

// Picks the line first, by vertical distance, then the place on it. A point within a line has
// distance 0, one above the paragraph goes to the first line and one below it to the last; between
// equally near lines the earlier wins.
int ParagraphLayout::PositionAt(const PointF& point, bool* atWrappedEnd) const
{
    int bestLine = 0;
    float bestDistance = FLT_MAX;
    for (size_t l = 0; l < m_lines.size(); ++l) {
        const LaidOutLine& line = m_lines[l];
        const float top = line.baseline + line.ascent, bottom = line.baseline - line.descent;
        const float distance = point.y > top ? point.y - top : point.y < bottom ? bottom - point.y : 0;
        if (distance < bestDistance) {
            bestDistance = distance;
            bestLine = static_cast<int>(l);
        }
    }
    return PositionOnLine(bestLine, point.x, atWrappedEnd);
}

// One rectangle for each line the range touches, as high as the line. The ends may come in either
// order.
std::vector<FloatRect> ParagraphLayout::RangeRects(int from, int to) const
{
    std::vector<FloatRect> rects;
    if (from > to)
        std::swap(from, to);
    for (const LaidOutLine& line : m_lines) {
        // The range is cut to the line's content, so a break character adds no width, and a line
        // without content gives no rectangle.
        const int a = std::max(from, line.first);
        const int b = std::min(to, line.contentEnd);
        if (a >= b)
            continue;
        rects.push_back(FloatRect{line.caretX[static_cast<size_t>(a - line.first)], line.baseline - line.descent,
                                  line.caretX[static_cast<size_t>(b - line.first)], line.baseline + line.ascent});
    }
    return rects;
}

}  // namespace orvend::engine
