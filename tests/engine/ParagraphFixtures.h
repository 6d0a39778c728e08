#pragma once
// Pages of text in embedded fonts, made with MuPDF from installed faces, for the paragraph
// editing tests.
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "TextPageFixtures.h"

namespace orvend::test {

// One line of fixture text. font 1 is Liberation Sans (a simple WinAnsi font, ASCII text), font 2
// WenQuanYi Micro Hei (Type0, Identity-H, codes are glyph ids; any text it covers), font 3
// Liberation Mono (simple, ASCII; every character 0.6 of the size wide).
struct FixtureLine {
    int font = 1;
    float size = 12;
    float x = 72, y = 700;
    std::string text;  // UTF-8
    std::string matrix;  // a text matrix "a b c d" (the baseline start is x, y); empty: upright
};

// Writes a one-page 612 x 792 PDF with the lines; both faces are embedded whole, as MuPDF does.
// False (with a test failure) when a face is not installed.
bool WriteFontFixture(const std::string& path, const std::vector<FixtureLine>& lines);

// Lines of text in one font with one baseline every `leading` points from y down.
std::vector<FixtureLine> TextLines(int font, const std::vector<std::string>& texts, float x = 72, float y = 700,
                                   float size = 12, float leading = 14);

}  // namespace orvend::test
