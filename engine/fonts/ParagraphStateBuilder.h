#pragma once
// Internal to the engine: the rich-text state of a paragraph read from the page, and of a new one.
#include <vector>

#include "engine/TextLayout.h"
#include "engine/fonts/PageTextReader.h"
#include "engine/fonts/RichText.h"

namespace orvend::engine {

// The state of the characters of lines firstLine..lastLine: styles from the page's fonts, sizes,
// colours and text matrices; the frame, line spacing and alignment the lines show; for each line
// end whether it wrapped (it becomes a space, or nothing after a hyphen or between CJK
// characters) or broke the text on purpose (the next line's first word would have fitted).
ParagraphState BuildPageParagraphState(const TextLayout& layout, const std::vector<CharSource>& sources, int firstLine,
                                       int lastLine);

// An empty paragraph whose first line's top-left corner is at the point; lines break only at
// line breaks (its width follows its text, at least minWidth).
ParagraphState BuildNewParagraphState(PointF topLeft, float minWidth, const FontPtr& font, float size);

// Leaves the original form keeping the page's lines (see ParagraphState::pageLines); positions
// stay as they are.
void KeepPageLines(ParagraphState& state);

// Turns an original or line-keeping state into a laid-out one; the result maps every caret position of the old
// state (0..count) to the new one.
std::vector<int> LayOutAnew(ParagraphState& state);

}  // namespace orvend::engine
