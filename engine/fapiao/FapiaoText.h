#pragma once
// Text helpers of the invoice recogniser: UTF-8 and UTF-32, and the normal forms of the
// invoice's money, date, number and tax-id texts.
#include <string>

namespace orvend::engine::fapiao {

std::u32string ToU32(const std::string& utf8);  // malformed bytes become U+FFFD
std::string ToUtf8(const std::u32string& text);

bool IsCjk(char32_t c);
bool IsSpace(char32_t c);  // blanks, including the ideographic space
// Where the text's last blank (IsSpace) stands; npos when it has none.
size_t LastBlank(const std::u32string& text);
// Full-width ASCII forms (０-９, Ａ-Ｚ, ：) folded to ASCII.
char32_t FoldWidth(char32_t c);
// A blank the page itself draws, told apart from one put for a gap (read as a blank, written
// out as one).
constexpr char32_t kDrawnBlank = 0xA0;

// The text with blanks between two CJK characters removed and outer blanks trimmed (OCR puts
// blanks between Chinese characters); a run of blanks holding one the page draws stays one
// blank wherever it stands ("打印机 热敏").
std::u32string TidyName(const std::u32string& text);

// "1,234.5" / "¥ 1234.50" / "-88" -> "1234.50" / "-88.00"; empty when the text holds no
// amount with at most two decimals. Any number of digits is kept exactly.
std::string NormaliseMoney(const std::u32string& text);
// The first amount that appears in text (after an optional ¥ or ￥), normalised; empty if none.
std::string FindMoney(const std::u32string& text);
// "2024年1月5日", "2024-01-05", "20240105" -> "2024年01月05日"; empty when not a valid date.
std::string NormaliseDate(const std::u32string& text);
// The first run of digits (blanks inside ignored) in text; empty if none.
std::string FirstDigits(const std::u32string& text);
// The first run of upper-case letters and digits of 15 to 20 characters (a tax id); empty if none.
std::string FindTaxId(const std::u32string& text);

}  // namespace orvend::engine::fapiao
