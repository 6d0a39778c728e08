#pragma once
// Internal to the engine: finds a pattern in a page's characters with the options of the
// find commands. MuPDF's own search knows neither match case nor whole words, so the matcher
// runs over the extracted characters itself.
#include <vector>

#include "engine/TextLayout.h"

namespace orvend::engine {

struct TextMatch {
    int first = 0;  // first character of the match
    int last = 0;  // last character, inclusive
};

// Every match of pattern (code points) in reading order, each search going on after the end
// of the previous match. White space in the pattern matches any run of white space on the
// page, line ends included, so a phrase is found where the page breaks its line. Without
// matchCase letters compare by simple case folding; with wholeWords a match must begin and
// end at word boundaries.
std::vector<TextMatch> FindMatches(const TextLayout& layout, const std::vector<int>& pattern, bool matchCase,
                                   bool wholeWords);

}  // namespace orvend::engine
