#include "engine/fonts/TextProperties.h"

#include <algorithm>
#include <iterator>

namespace orvend::engine {
namespace {

struct Range {
    int first, last;
};

template <size_t N>
bool InRanges(int c, const Range (&ranges)[N])
{
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

}  // namespace

bool IsSpaceCharacter(int c)
{
    return c == 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

float DefaultSpaceWidth(int c)
{
    switch (c) {
    case 0x3000: return 1000;
    case 0x2002: return 500;
    case 0x2003: return 1000;
    default: return 250;
    }
}

bool IsCjkCharacter(int c)
{
    static const Range ranges[] = {{0x1100, 0x11FF},  {0x2E80, 0x2FDF}, {0x3000, 0x303F}, {0x3040, 0x30FF},
                                   {0x3130, 0x318F},  {0x31F0, 0x31FF}, {0x3200, 0x4DBF}, {0x4E00, 0x9FFF},
                                   {0xAC00, 0xD7AF},  {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF},
                                   {0x20000, 0x3FFFF}};
    return InRanges(c, ranges);
}

bool IsNoBreakBefore(int c)
{
    static const Range ranges[] = {
        {0x21, 0x21},     {0x29, 0x29},     {0x2C, 0x2C},     {0x2E, 0x2E},     {0x3A, 0x3B},     {0x3F, 0x3F},
        {0x5D, 0x5D},     {0x7D, 0x7D},     {0x2019, 0x2019}, {0x201D, 0x201D}, {0x2026, 0x2026}, {0x3001, 0x3002},
        {0x3005, 0x3005}, {0x3009, 0x3009}, {0x300B, 0x300B}, {0x300D, 0x300D}, {0x300F, 0x300F}, {0x3011, 0x3011},
        {0x3015, 0x3015}, {0x3017, 0x3017}, {0x3019, 0x3019}, {0x301B, 0x301B}, {0x301E, 0x301F}, {0x3041, 0x3041},
        {0x3043, 0x3043}, {0x3045, 0x3045}, {0x3047, 0x3047}, {0x3049, 0x3049}, {0x3063, 0x3063}, {0x3083, 0x3083},
        {0x3085, 0x3085}, {0x3087, 0x3087}, {0x308E, 0x308E}, {0x309B, 0x309E}, {0x30A1, 0x30A1}, {0x30A3, 0x30A3},
        {0x30A5, 0x30A5}, {0x30A7, 0x30A7}, {0x30A9, 0x30A9}, {0x30C3, 0x30C3}, {0x30E3, 0x30E3}, {0x30E5, 0x30E5},
        {0x30E7, 0x30E7}, {0x30EE, 0x30EE}, {0x30F5, 0x30F6}, {0x30FB, 0x30FE}, {0xFF01, 0xFF01}, {0xFF09, 0xFF09},
        {0xFF0C, 0xFF0C}, {0xFF0E, 0xFF0E}, {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF1F}, {0xFF3D, 0xFF3D}, {0xFF5D, 0xFF5D},
        {0xFF60, 0xFF61}, {0xFF63, 0xFF64}};
    return InRanges(c, ranges);
}

bool IsNoBreakAfter(int c)
{
    static const Range ranges[] = {{0x28, 0x28},     {0x5B, 0x5B},     {0x7B, 0x7B},     {0x2018, 0x2018},
                                   {0x201C, 0x201C}, {0x3008, 0x3008}, {0x300A, 0x300A}, {0x300C, 0x300C},
                                   {0x300E, 0x300E}, {0x3010, 0x3010}, {0x3014, 0x3014}, {0x3016, 0x3016},
                                   {0x3018, 0x3018}, {0x301A, 0x301A}, {0x301D, 0x301D}, {0xFF08, 0xFF08},
                                   {0xFF3B, 0xFF3B}, {0xFF5B, 0xFF5B}, {0xFF5F, 0xFF5F}, {0xFF62, 0xFF62}};
    return InRanges(c, ranges);
}

bool IsRightToLeft(int c)
{
    static const Range ranges[] = {
        {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF}};
    return InRanges(c, ranges);
}

int CharsetOfCharacter(int c, int hanCharset)
{
    static const Range han[] = {{11904, 12031}, {12288, 12351},   {12800, 13055},  {13056, 13311},
                                {13312, 19893}, {19968, 40959},   {63744, 64255},  {65072, 65103},
                                {65280, 65374}, {131072, 173782}, {194560, 195103}};
    static const Range japanese[] = {{12352, 12543}, {12784, 12799}, {65375, 65519}};
    static const Range korean[] = {{44032, 55215}, {4352, 4607}, {12592, 12687}, {8361, 8361}};
    static const Range greek[] = {{880, 1023}, {7936, 8191}};
    static const Range arabic[] = {{1536, 1791}, {64336, 65276}};
    static const Range centralEuropean[] = {{256, 285}, {288, 303}, {306, 349}, {352, 591}};
    static const Range turkish[] = {{286, 287}, {304, 305}, {350, 351}};
    if (c < 127)
        return 0;
    if (InRanges(c, han))
        return hanCharset;
    if (InRanges(c, korean))
        return 129;
    if ((c >= 8192 && c <= 8303) || (c >= 59335 && c <= 59379))
        return 134;
    if (InRanges(c, japanese))
        return 128;
    if (c >= 3584 && c <= 3711)
        return 222;
    if (InRanges(c, greek))
        return 161;
    if (InRanges(c, arabic))
        return 178;
    if (c >= 1424 && c <= 1535)
        return 177;
    if (c >= 1024 && c <= 1279)
        return 204;
    if (InRanges(c, centralEuropean))
        return 238;
    if (InRanges(c, turkish))
        return 162;
    if (c >= 7680 && c <= 7935)
        return 163;
    return 1;
}

}  // namespace orvend::engine
