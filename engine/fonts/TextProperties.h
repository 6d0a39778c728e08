#pragma once
// Internal to the engine: character properties that paragraph layout and font choice need.
namespace orvend::engine {

// Space characters that show no ink (U+0020, no-break space, the en/em spaces, ideographic space).
bool IsSpaceCharacter(int codePoint);
// The advance of a space character a font has no glyph for, thousandths of the size.
float DefaultSpaceWidth(int codePoint);

// Characters of the CJK scripts that lines may break before and after (ideographs, kana, Hangul
// syllables, full-width forms and CJK punctuation).
bool IsCjkCharacter(int codePoint);
// Characters a line must not begin with (closing brackets, CJK full stops and commas, small kana).
bool IsNoBreakBefore(int codePoint);
// Characters a line must not end with (opening brackets and quotes).
bool IsNoBreakAfter(int codePoint);

// Letters of scripts written right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko).
bool IsRightToLeft(int codePoint);

// The Windows character set a character belongs to, as the font boxes sort faces: 0 Western
// (ASCII), 128 Japanese, 129 Korean, 134 Simplified Chinese, 136 Traditional Chinese, 161 Greek,
// 162 Turkish, 163 Vietnamese, 177 Hebrew, 178 Arabic, 204 Cyrillic, 222 Thai, 238 Central
// European, 1 any other. Han characters count as hanCharset (134 unless the text's font says otherwise).
int CharsetOfCharacter(int codePoint, int hanCharset = 134);

}  // namespace orvend::engine
