#include "engine/fapiao/FapiaoText.h"

#include "engine/fapiao/FapiaoFields.h"

namespace orvend::engine::fapiao {

const std::array<std::string FapiaoFields::*, 10>& FapiaoFields::Members()
{
    static const std::array<std::string FapiaoFields::*, 10> members = {
        &FapiaoFields::issueDate,  &FapiaoFields::code,       &FapiaoFields::number,      &FapiaoFields::buyerName,
        &FapiaoFields::buyerTaxId, &FapiaoFields::sellerName, &FapiaoFields::sellerTaxId, &FapiaoFields::itemName,
        &FapiaoFields::amount,     &FapiaoFields::total};
    return members;
}

void FapiaoFields::FillGapsFrom(const FapiaoFields& other)
{
    for (std::string FapiaoFields::* member : Members())
        if ((this->*member).empty())
            this->*member = other.*member;
}

std::u32string ToU32(const std::string& utf8)
{
    std::u32string out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= utf8.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(utf8[i + k]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? extra + 1 : 1;
    }
    return out;
}

std::string ToUtf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool IsCjk(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool IsSpace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0x3000 || c == 0xA0;
}

size_t LastBlank(const std::u32string& text)
{
    for (size_t i = text.size(); i-- > 0;)
        if (IsSpace(text[i]))
            return i;
    return std::u32string::npos;
}

char32_t FoldWidth(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFEE0;
    return c;
}

std::u32string TidyName(const std::u32string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsSpace(c)) {
            // Keep one blank only between two non-CJK characters ("ABC Ltd"), or where the
            // page draws one.
            size_t next = i;
            bool drawn = false;
            for (; next < text.size() && IsSpace(text[next]); ++next)
                drawn = drawn || text[next] == kDrawnBlank;
            if (!out.empty() && next < text.size() && (drawn || (!IsCjk(out.back()) && !IsCjk(text[next]))))
                out.push_back(U' ');
            i = next - 1;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

static bool IsDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Reads an amount at text[i...]: optional sign, digits with optional thousands commas, optional
// point and up to two decimals. Returns the normal form, or empty.
static std::string ReadMoneyAt(const std::u32string& text, size_t i)
{
    std::string sign;
    if (i < text.size() && (text[i] == U'-' || text[i] == 0x2212)) {
        sign = "-";
        ++i;
    }
    std::string whole;
    while (i < text.size() && (IsDigit(FoldWidth(text[i])) || (text[i] == U',' && !whole.empty()))) {
        if (text[i] != U',')
            whole.push_back(static_cast<char>(FoldWidth(text[i])));
        ++i;
    }
    if (whole.empty())
        return {};
    std::string cents;
    if (i < text.size() && FoldWidth(text[i]) == U'.') {
        ++i;
        while (i < text.size() && IsDigit(FoldWidth(text[i]))) {
            cents.push_back(static_cast<char>(FoldWidth(text[i])));
            ++i;
        }
    }
    if (cents.size() > 2)
        return {};
    while (cents.size() < 2)
        cents.push_back('0');
    size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? "0" : whole.substr(lead);
    if (whole == "0" && cents == "00")
        sign.clear();
    return sign + whole + "." + cents;
}

std::string NormaliseMoney(const std::u32string& text)
{
    std::u32string compact;
    for (char32_t c : text)
        if (!IsSpace(c) && c != U'¥' && c != 0xFFE5)
            compact.push_back(c);
    if (compact.empty())
        return {};
    std::string money = ReadMoneyAt(compact, 0);
    // The whole text must be the amount.
    size_t digits = 0;
    for (char32_t c : compact)
        if (IsDigit(FoldWidth(c)) || FoldWidth(c) == U'.' || c == U',' || c == U'-' || c == 0x2212)
            ++digits;
    return digits == compact.size() ? money : std::string();
}

std::string FindMoney(const std::u32string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = FoldWidth(text[i]);
        bool start = IsDigit(c) || ((c == U'-' || c == 0x2212) && i + 1 < text.size() && IsDigit(FoldWidth(text[i + 1])));
        if (!start)
            continue;
        std::u32string rest;
        size_t j = i;
        while (j < text.size() && (IsDigit(FoldWidth(text[j])) || FoldWidth(text[j]) == U'.' || text[j] == U',' ||
                                   (j == i && (c == U'-' || c == 0x2212)))) {
            rest.push_back(text[j]);
            ++j;
        }
        return ReadMoneyAt(rest, 0);
    }
    return {};
}

static bool ValidDate(int year, int month, int day)
{
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1990 || year > 2199 || month < 1 || month > 12 || day < 1)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int limit = month == 2 && !leap ? 28 : days[month - 1];
    return day <= limit;
}

std::string NormaliseDate(const std::u32string& text)
{
    // Gather up to three digit groups (a run of eight digits is yyyymmdd).
    std::string groups[3];
    int count = 0;
    std::string run;
    auto flush = [&]() {
        if (!run.empty() && count < 3)
            groups[count++] = run;
        run.clear();
    };
    for (char32_t c : text) {
        c = FoldWidth(c);
        if (IsDigit(c))
            run.push_back(static_cast<char>(c));
        else if (!IsSpace(c))
            flush();
    }
    flush();
    if (count >= 1 && groups[0].size() == 8) {
        groups[2] = groups[0].substr(6, 2);
        groups[1] = groups[0].substr(4, 2);
        groups[0] = groups[0].substr(0, 4);
        count = 3;
    }
    if (count < 3 || groups[0].size() != 4 || groups[1].size() > 2 || groups[2].size() > 2)
        return {};
    int year = std::stoi(groups[0]);
    int month = std::stoi(groups[1]);
    int day = std::stoi(groups[2]);
    if (!ValidDate(year, month, day))
        return {};
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%04d", year);
    std::string out = buffer;
    snprintf(buffer, sizeof buffer, "%02d", month);
    out += "\u5E74" + std::string(buffer);
    snprintf(buffer, sizeof buffer, "%02d", day);
    out += "\u6708" + std::string(buffer) + "\u65E5";
    return out;
}

std::string FirstDigits(const std::u32string& text)
{
    std::string digits;
    for (char32_t c : text) {
        c = FoldWidth(c);
        if (IsDigit(c))
            digits.push_back(static_cast<char>(c));
        else if (!digits.empty() && !IsSpace(c))
            break;
    }
    return digits;
}

std::string FindTaxId(const std::u32string& text)
{
    std::string run;
    for (size_t i = 0; i <= text.size(); ++i) {
        char32_t c = i < text.size() ? FoldWidth(text[i]) : U'\0';
        if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z')) {
            run.push_back(static_cast<char>(c));
            continue;
        }
        if (run.size() >= 15 && run.size() <= 20)
            return run;
        run.clear();
    }
    return {};
}

}  // namespace orvend::engine::fapiao
