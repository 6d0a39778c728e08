#include "engine/TextSearch.h"

#include "engine/UnicodeText.h"

namespace orvend::engine {
namespace {

constexpr int kSpace = ' ';

int Key(int code, bool matchCase)
{
    if (IsWhitespace(code))
        return kSpace;
    return matchCase ? code : FoldCase(code);
}

// The pattern's comparison keys, each run of white space reduced to one space.
std::vector<int> PatternKeys(const std::vector<int>& pattern, bool matchCase)
{
    std::vector<int> keys;
    for (int code : pattern) {
        const int key = Key(code, matchCase);
        if (key == kSpace && !keys.empty() && keys.back() == kSpace)
            continue;
        keys.push_back(key);
    }
    return keys;
}

// The index just after a match of keys starting at start, or -1.
int MatchAt(const std::vector<int>& text, const std::vector<int>& keys, int start)
{
    const int size = static_cast<int>(text.size());
    int i = start;
    for (int key : keys) {
        if (i >= size || text[i] != key)
            return -1;
        ++i;
        if (key == kSpace) {
            while (i < size && text[i] == kSpace)
                ++i;
        }
    }
    return i;
}

}  // namespace

std::vector<TextMatch> FindMatches(const TextLayout& layout, const std::vector<int>& pattern, bool matchCase,
                                   bool wholeWords)
{
    std::vector<TextMatch> matches;
    const std::vector<int> keys = PatternKeys(pattern, matchCase);
    if (keys.empty())
        return matches;
    std::vector<int> codes, text;
    codes.reserve(layout.chars.size());
    text.reserve(layout.chars.size());
    for (const TextChar& ch : layout.chars) {
        codes.push_back(ch.code);
        text.push_back(Key(ch.code, matchCase));
    }
    const int size = static_cast<int>(text.size());
    int start = 0;
    while (start < size) {
        const int end = MatchAt(text, keys, start);
        const bool found =
            end > start && (!wholeWords || (IsWordBoundaryAt(codes, start) && IsWordBoundaryAt(codes, end)));
        if (found) {
            matches.push_back(TextMatch{start, end - 1});
            start = end;
        } else {
            ++start;
        }
    }
    return matches;
}

}  // namespace orvend::engine
