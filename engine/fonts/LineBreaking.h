#pragma once
// Internal to the engine: where a line of paragraph text may end.
#include <cstddef>
#include <vector>

namespace orvend::engine {

// True when a line may end after codes[i] (i < codes.size() - 1): after a run of spaces, after a
// hyphen between letters, and before or after CJK characters, except before closing punctuation
// (、。」 and the like, small kana) and after opening punctuation.
bool CanBreakAfter(const std::vector<int>& codes, size_t i);

}  // namespace orvend::engine
