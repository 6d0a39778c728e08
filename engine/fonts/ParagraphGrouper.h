#pragma once
// Internal to the engine: which lines of a page's text make one paragraph.
#include <utility>
#include <vector>

#include "engine/TextLayout.h"

namespace orvend::engine {

// Paragraphs as (first line, last line), in reading order. MuPDF's text blocks are split where a
// block runs on across what reads as separate paragraphs: a change of direction, of text size
// (headings above body text), a line that does not overlap the one before it sideways or sits
// on the same baseline (table cells), a gap of more than two lines, or a line indented after one
// that ended short (a first-line indent). Blocks of their own whose first line runs on from a
// full line before it at the same left edge and line distance are one paragraph with it.
std::vector<std::pair<int, int>> GroupLinesIntoParagraphs(const TextLayout& layout);

// True when b is the rest of a's line, which MuPDF cut at a wide gap (the space after a sentence
// in justified text): upright, on the same baseline, right after it.
bool OnSameLine(const TextLine& a, const TextLine& b);

}  // namespace orvend::engine
