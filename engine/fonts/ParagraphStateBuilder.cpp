/*
 * Turns a run of page text lines into an editable paragraph state, or starts an empty one at a
 * point. The page builder records each character's place in a geometry object and decides, for
 * each line end, whether it would become a space, nothing or a hard break. Those decisions stay
 * dormant while the state keeps the page's places. LayOutAnew later carries them out, drops the
 * geometry and answers a map from old to new caret positions. KeepPageLines instead hands the
 * geometry on as the page lines of an edited paragraph.
 */
#include "engine/fonts/ParagraphStateBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/fonts/ParagraphGrouper.h"
#include "engine/fonts/TextProperties.h"

namespace orvend::engine {
namespace {

constexpr float kWrapTolerance = 0.5f;  // points added to the widest line as the wrap width

bool IsHyphenOrSoftHyphen(int c)
{
    return c == '-' || c == 0x2010 || c == 0x2013 || c == 0xAD;
}

TextStyle StyleOf(const CharSource& source)
{
    TextStyle style;
    style.font = source.font;
    style.size = source.size > 0 ? source.size : 12;
    style.argb = source.argb;
    // Fill-and-stroke text becomes plain fill, and the boldness its stroke gave is kept by the
    // bold flag below.
    style.mode = source.mode == RenderMode::FillStroke ? RenderMode::Fill : source.mode;
    style.hscale = source.d != 0 ? source.a / source.d : 1;
    // The slant is relative to the vertical scale: c = 2.4 with d = 12 gives 0.2, which is above
    // 0.1 and so counts as italic even when the font is upright.
    style.skew = std::fabs(source.c) > 0.01f && source.d != 0 ? source.c / source.d : 0;
    style.bold = (source.font && source.font->IsBold()) || source.mode == RenderMode::FillStroke;
    style.italic = (source.font && source.font->IsItalic()) || style.skew > 0.1f;
    if (std::fabs(style.hscale - 1) < 0.001f)
        style.hscale = 1;
    return style;
}

// Decides how a line end joins its two lines once they are laid out anew.
LineJoin JoinOf(const TextLayout& layout, const TextLine& line, const TextLine& next, float frameRight)
{
    // A line MuPDF cut at a wide gap goes on after a space.
    if (OnSameLine(line, next))
        return LineJoin::Space;
    const int last = layout.chars[static_cast<size_t>(line.last)].code;
    const int first = layout.chars[static_cast<size_t>(next.first)].code;
    // The next line's first word, with a space before it, would have fitted: the line was ended on
    // purpose.
    int wordEnd = next.first;
    // Stops at the last character before a space, or at the first CJK character, since a line may
    // break after that one.
    while (wordEnd < next.last && !IsSpaceCharacter(layout.chars[static_cast<size_t>(wordEnd + 1)].code) &&
           !IsCjkCharacter(layout.chars[static_cast<size_t>(wordEnd)].code))
        ++wordEnd;
    const FloatRect& lastBox = layout.chars[static_cast<size_t>(line.last)].box;
    const float word =
        layout.chars[static_cast<size_t>(wordEnd)].box.right - layout.chars[static_cast<size_t>(next.first)].box.left;
    const float space = lastBox.Height() * 0.3f;
    // With 40 points free, a word of 25 and a 12 point high last character, 40 > 25 + 3.6 + 0.5,
    // so the break is kept. This test comes before the hyphen test, so a short line that ends in a
    // hyphen is a hard break too.
    if (frameRight - line.box.right > word + space + kWrapTolerance)
        return LineJoin::HardBreak;
    // The hyphen stays in the text, so "well-" and "known" join as "well-known"; a space here
    // would split the word.
    if (IsHyphenOrSoftHyphen(last) || IsCjkCharacter(last) || IsCjkCharacter(first) || IsSpaceCharacter(last))
        return LineJoin::Nothing;
    return LineJoin::Space;
}

// Compares line edges with the frame, within 1.5 points. The last line is left out of rightFlush
// because a justified paragraph usually ends short. Justify needs three lines, as with two only a
// single line would vouch for the right edge. The order of the tests matters: lines flush on both
// sides, the last one included, come out as Left.
Alignment DetectAlignment(const std::vector<PlacedLine>& lines, float left, float right)
{
    if (lines.size() < 2)
        return Alignment::Left;
    const float tolerance = 1.5f;
    bool leftFlush = true, rightFlush = true, centred = true;
    const float centre = (left + right) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const FloatRect& box = lines[i].box;
        const bool last = i + 1 == lines.size();
        // A first-line indent does not make a paragraph ragged.
        leftFlush = leftFlush && (i == 0 || std::fabs(box.left - left) < tolerance);
        if (!last)
            rightFlush = rightFlush && std::fabs(box.right - right) < tolerance;
        centred = centred && std::fabs((box.left + box.right) / 2 - centre) < tolerance;
    }
    const bool lastRightFlush = std::fabs(lines.back().box.right - right) < tolerance;
    if (leftFlush && rightFlush && lines.size() >= 3 && !lastRightFlush)
        return Alignment::Justify;
    if (leftFlush)
        return Alignment::Left;
    if (rightFlush && lastRightFlush)
        return Alignment::Right;
    if (centred)
        return Alignment::Centre;
    return Alignment::Left;
}

}  // namespace

ParagraphState BuildPageParagraphState(const TextLayout& layout, const std::vector<CharSource>& sources, int firstLine,
                                       int lastLine)
{
    ParagraphState state;
    auto geometry = std::make_shared<OriginalGeometry>();
    const int first = layout.lines[static_cast<size_t>(firstLine)].first;
    const int last = layout.lines[static_cast<size_t>(lastLine)].last;
    // The frame must span all the lines before the character loop starts, because JoinOf measures
    // each line's free room against frameRight.
    float frameRight = -1e30f, frameLeft = 1e30f;
    for (int l = firstLine; l <= lastLine; ++l) {
        frameLeft = std::min(frameLeft, layout.lines[static_cast<size_t>(l)].box.left);
        frameRight = std::max(frameRight, layout.lines[static_cast<size_t>(l)].box.right);
    }
    for (int i = first; i <= last; ++i) {
        const TextChar& ch = layout.chars[static_cast<size_t>(i)];
        const CharSource& source = sources[static_cast<size_t>(i)];
        RichChar rich;
        PlacedChar placed;
        placed.box = ch.box;
        if (ch.lineEnd) {
            const TextLine& line = layout.lines[static_cast<size_t>(ch.line)];
            rich.code = ' ';
            rich.pageLineEnd = true;
            // Reads the line after this one, so a line end character must have a following line in
            // the layout.
            rich.join = JoinOf(layout, line, layout.lines[static_cast<size_t>(ch.line) + 1], frameRight);
            // A line end takes the style of the character before it, so it adds no style of its
            // own; at the very start it falls back to index 0.
            rich.style = state.chars.empty() ? 0 : state.chars.back().style;
            placed.origin =
                PointF{ch.box.right, geometry->chars.empty() ? ch.box.bottom : geometry->chars.back().origin.y};
        } else {
            rich.code = static_cast<char32_t>(ch.code);
            rich.style = state.Intern(StyleOf(source));
            rich.originalGlyph = source.glyph;
            rich.joined = source.joined;
            placed.origin = source.origin;
        }
        // Read before the push below, so it is the index this character's place is about to get.
        rich.placed = static_cast<int>(geometry->chars.size());
        state.chars.push_back(rich);
        geometry->chars.push_back(placed);
    }
    if (state.styles.empty())
        state.styles.push_back(TextStyle{});
    // The lines as the page shows them: pieces of one line that MuPDF cut at a wide gap are one.
    for (int l = firstLine; l <= lastLine; ++l) {
        const TextLine& line = layout.lines[static_cast<size_t>(l)];
        if (l > firstLine && OnSameLine(layout.lines[static_cast<size_t>(l - 1)], line)) {
            PlacedLine& joined = geometry->lines.back();
            // Line bounds are stored relative to the paragraph's first character, to index
            // geometry->chars and not the layout.
            joined.last = line.last - first;
            joined.box = UniteRects(joined.box, line.box);
        } else {
            geometry->lines.push_back(PlacedLine{line.first - first, line.last - first, line.box});
        }
        geometry->box = UniteRects(geometry->box, line.box);
    }

    state.left = frameLeft;
    // The added tolerance keeps the widest line from wrapping through rounding when it is laid out
    // again.
    state.width = frameRight - frameLeft + kWrapTolerance;
    state.baseline = geometry->chars.empty() ? geometry->box.bottom : geometry->chars.front().origin.y;
    const float size = state.styles[static_cast<size_t>(state.chars.empty() ? 0 : state.chars.front().style)].size;
    if (geometry->lines.size() >= 2 && size > 0) {
        const float next = geometry->chars[static_cast<size_t>(geometry->lines[1].first)].origin.y;
        // Spacing is a multiple of the first character's size: baselines at 700 and 685.6 with
        // size 12 give 1.2. The clamp keeps odd first lines from giving collapsed or huge spacing.
        state.lineSpacing = std::clamp((state.baseline - next) / size, 0.8f, 3.0f);
    }
    state.alignments.assign(1, DetectAlignment(geometry->lines, frameLeft, frameRight));
    // Moved last, since the baseline, spacing and alignment above still read the geometry.
    state.original = std::move(geometry);
    return state;
}

ParagraphState BuildNewParagraphState(PointF topLeft, float minWidth, const FontPtr& font, float size)
{
    ParagraphState state;
    TextStyle style;
    style.font = font;
    style.size = size > 0 ? size : 12;
    state.styles.push_back(style);
    state.alignments.assign(1, Alignment::Left);
    state.left = topLeft.x;
    const float ascent = font ? font->GetAscent() : 800;
    // The ascent is in thousandths of the size: 800 at size 12 puts the baseline 9.6 points below
    // the top.
    state.baseline = topLeft.y - ascent * style.size / 1000;
    state.width = std::max(1.0f, minWidth);
    state.autoWidth = true;
    return state;
}

// Does nothing unless the state is original, so page lines kept by an earlier call are not
// overwritten.
void KeepPageLines(ParagraphState& state)
{
    if (!state.IsOriginal())
        return;
    state.pageLines = std::move(state.original);
    state.original.reset();
}

// The map has one entry more than there are characters, for the caret after the last one. A
// dropped line end shares its new position with the character after it: "ab-", line end, "cd"
// gives 0, 1, 2, 3, 3, 4, 5. The state must have at least one alignment.
std::vector<int> LayOutAnew(ParagraphState& state)
{
    std::vector<int> map(static_cast<size_t>(state.Count()) + 1);
    std::vector<RichChar> chars;
    chars.reserve(state.chars.size());
    // Line ends that broke the text on purpose open line groups of the alignment they were in.
    std::vector<Alignment> alignments;
    int segment = 0;
    alignments.push_back(state.alignments.front());
    for (int i = 0; i < state.Count(); ++i) {
        map[static_cast<size_t>(i)] = static_cast<int>(chars.size());
        RichChar ch = state.chars[static_cast<size_t>(i)];
        ch.placed = -1;
        if (ch.hardBreak) {
            ++segment;
            // segment counts only the hard breaks that were there before, so it indexes the old
            // alignments; the new list may already be longer through converted line ends. The last
            // old entry serves when there are too few.
            alignments.push_back(state.alignments[static_cast<size_t>(
                std::min(segment, static_cast<int>(state.alignments.size()) - 1))]);
        }
        if (!ch.pageLineEnd) {
            chars.push_back(ch);
            continue;
        }
        ch.pageLineEnd = false;
        if (ch.join == LineJoin::Nothing)
            continue;
        if (ch.join == LineJoin::HardBreak) {
            ch.code = '\n';
            ch.hardBreak = true;
            alignments.push_back(alignments.back());
        } else {
            ch.code = ' ';
        }
        chars.push_back(ch);
    }
    map.back() = static_cast<int>(chars.size());
    state.chars = std::move(chars);
    state.alignments = std::move(alignments);
    // The move offset is folded into the position and then cleared, so that it is not applied
    // twice.
    state.left += state.dx;
    state.baseline += state.dy;
    state.dx = state.dy = 0;
    state.original.reset();
    state.pageLines.reset();
    // Clamped first, because editPosition is used as an index into the map.
    state.editPosition = map[static_cast<size_t>(std::clamp(state.editPosition, 0, static_cast<int>(map.size()) - 1))];
    return map;
}

}  // namespace orvend::engine
