#include "engine/fonts/LineBreaking.h"

#include "engine/UnicodeText.h"
#include "engine/fonts/TextProperties.h"

namespace orvend::engine {
namespace {

bool IsHyphen(int c)
{
    return c == '-' || c == 0x2010 || c == 0x2013;
}

bool IsLetterOrDigit(int c)
{
    return ClassifyForWords(c) == WordClass::Letter;
}

}  // namespace

bool CanBreakAfter(const std::vector<int>& codes, size_t i)
{
    if (i + 1 >= codes.size())
        return false;
    const int here = codes[i], next = codes[i + 1];
    if (IsSpaceCharacter(next) && next != 0xA0)
        return false;  // the spaces stay with the line they end
    if (here == 0xA0 || next == 0xA0 || here == 0x202F || next == 0x202F)
        return false;  // no-break spaces
    if (IsSpaceCharacter(here))
        return true;
    if (IsNoBreakBefore(next) || IsNoBreakAfter(here))
        return false;
    if (IsHyphen(here))
        return i > 0 && IsLetterOrDigit(codes[i - 1]) && IsLetterOrDigit(next);
    return IsCjkCharacter(here) || IsCjkCharacter(next);
}

}  // namespace orvend::engine
