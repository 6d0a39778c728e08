#pragma once
// Internal to the engine: which lines of a page's text make one paragraph.
#include <utility>
#include <vector>

#include "engine/TextLayout.h"

namespace orvend::engine {

// Paragraphs as (first line, last line), in reading order. MuPDF's text blocks are split where a
// block runs on across what reads as separate paragraphs: a change of direction, of text size
// (headings above body text), a line that does not overlap the one before it sideways or sits
// on the same baseline (table cells), or a gap of more than two lines.
std::vector<std::pair<int, int>> GroupLinesIntoParagraphs(const TextLayout& layout);

}  // namespace orvend::engine
