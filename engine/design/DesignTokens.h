#pragma once
// Internal to the engine: the tokens of header, footer and Bates texts ("<<" format ">>") and
// their expansion for one page.
#include <cstdint>
#include <string>

namespace orvend::engine::design {

struct BatesFormat {
    int digits = 6;
    int64_t start = 1;
    std::string prefix, suffix;
};

// What the tokens of one page expand to.
struct TokenValues {
    int year = 1970, month = 1, day = 1;
    int pageNumber = 1;  // shown number of the page
    int pageCount = 1;
    int64_t batesOrdinal = 0;  // how many pages of the element's range come before this one
    BatesFormat bates;  // the element's format, for a token without fields
};

// Reads "Bates Number#digits#start#prefix#suffix" (with or without the angle brackets); fields
// that are not there keep what out holds. False when the text holds no Bates token.
bool ParseBatesToken(const std::string& text, BatesFormat* out);

// The date in a format of the date-format table ("m/d", "yyyy-mm-dd" …): d, dd, m, mm, yy, yyyy.
std::string FormatDate(const std::string& format, int year, int month, int day);

// The Bates number of the ordinal-th page: prefix, start + ordinal with at least digits digits,
// suffix.
std::string FormatBates(const BatesFormat& format, int64_t ordinal);

// The text with every known token replaced; unknown tokens stay as they are.
std::string ExpandTokens(const std::string& text, const TokenValues& values);

}  // namespace orvend::engine::design
