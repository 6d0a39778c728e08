#include "engine/design/DesignTokens.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace orvend::engine::design {
namespace {

constexpr std::array<const char*, 21> kDateFormats = {
    "m/d",      "m/d/yy",   "m/d/yyyy", "mm/dd/yy",   "mm/dd/yyyy", "d/m/yy",     "d/m/yyyy",
    "dd/mm/yy", "dd/mm/yyyy", "mm/yy",  "mm/yyyy",    "m.d.yy",     "m.d.yyyy",   "mm.dd.yy",
    "mm.dd.yyyy", "mm.yy",  "d.m.yyyy", "dd.mm.yy",   "dd.mm.yyyy", "yy-mm-dd",   "yyyy-mm-dd"};

bool IsDateFormat(const std::string& token)
{
    for (const char* format : kDateFormats)
        if (token == format)
            return true;
    return false;
}

std::string Number(int64_t value, int width)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

// The page-number forms: "1", "1 of n", "1/n", "Page 1", "Page 1 of n", and the short "n"
// (page number) and "m" (page count).
bool ExpandPageToken(const std::string& token, const TokenValues& v, std::string* out)
{
    const std::string n = std::to_string(v.pageNumber), m = std::to_string(v.pageCount);
    if (token == "1" || token == "n")
        *out = n;
    else if (token == "m")
        *out = m;
    else if (token == "1 of n")
        *out = n + " of " + m;
    else if (token == "1/n")
        *out = n + "/" + m;
    else if (token == "Page 1")
        *out = "Page " + n;
    else if (token == "Page 1 of n")
        *out = "Page " + n + " of " + m;
    else
        return false;
    return true;
}

bool ExpandToken(const std::string& token, const TokenValues& values, std::string* out)
{
    if (IsDateFormat(token)) {
        *out = FormatDate(token, values.year, values.month, values.day);
        return true;
    }
    if (ExpandPageToken(token, values, out))
        return true;
    if (token.rfind("Bates Number", 0) == 0) {
        BatesFormat format = values.bates;
        ParseBatesToken(token, &format);
        *out = FormatBates(format, values.batesOrdinal);
        return true;
    }
    return false;
}

}  // namespace

bool ParseBatesToken(const std::string& text, BatesFormat* out)
{
    static const std::string kKey = "Bates Number#";
    const size_t at = text.find(kKey);
    if (text.empty() || at == std::string::npos)
        return false;
    std::string rest = text.substr(at + kKey.size());
    // Each field runs to the next '#'; it counts only when that '#' is there, except the suffix.
    size_t hash = rest.find('#');
    if (hash == std::string::npos)
        return true;
    out->digits = std::atoi(rest.substr(0, hash).c_str());
    rest = rest.substr(hash + 1);
    hash = rest.find('#');
    if (hash == std::string::npos) {
        // The start field closed by the token's end: the dialog drops empty trailing fields.
        const size_t close = rest.find('>');
        out->start = std::strtoll(rest.substr(0, close).c_str(), nullptr, 10);
        return true;
    }
    out->start = std::strtoll(rest.substr(0, hash).c_str(), nullptr, 10);
    rest = rest.substr(hash + 1);
    hash = rest.find('#');
    if (hash == std::string::npos) {
        const size_t close = rest.find(">>");
        out->prefix = rest.substr(0, close);
        return true;
    }
    out->prefix = rest.substr(0, hash);
    rest = rest.substr(hash + 1);
    const size_t close = rest.rfind(">>");
    out->suffix = close != std::string::npos && close >= 1 ? rest.substr(0, close) : rest;
    return true;
}

std::string FormatDate(const std::string& format, int year, int month, int day)
{
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == 'y')
            out += run >= 4 ? Number(year, 4) : Number(year % 100, 2);
        else if (c == 'm')
            out += run >= 2 ? Number(month, 2) : std::to_string(month);
        else if (c == 'd')
            out += run >= 2 ? Number(day, 2) : std::to_string(day);
        else
            out.append(run, c);
        i += run;
    }
    return out;
}

std::string FormatBates(const BatesFormat& format, int64_t ordinal)
{
    const int digits = format.digits < 1 ? 1 : (format.digits > 30 ? 30 : format.digits);
    return format.prefix + Number(format.start + ordinal, digits) + format.suffix;
}

std::string ExpandTokens(const std::string& text, const TokenValues& values)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find("<<", i);
        if (open == std::string::npos) {
            out += text.substr(i);
            break;
        }
        // A Bates token's suffix may hold '>'; the token ends at the last ">>" of a run of '>'.
        size_t close = text.find(">>", open + 2);
        while (close != std::string::npos && close + 2 < text.size() && text[close + 2] == '>')
            ++close;
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string token = text.substr(open + 2, close - open - 2);
        std::string expanded;
        if (ExpandToken(token, values, &expanded))
            out += expanded;
        else
            out += text.substr(open, close + 2 - open);
        i = close + 2;
    }
    return out;
}

}  // namespace orvend::engine::design
