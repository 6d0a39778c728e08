#include "engine/optimize/CffWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/optimize/CffStandardStrings.h"

namespace orvend::engine::optimize {
namespace {

constexpr int kEscape = 0x0c00;

std::string Card16(unsigned value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string Offset(size_t value, int size)
{
    std::string bytes;
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift);
    return bytes;
}

std::string Index(const std::vector<std::string>& items)
{
    if (items.empty())
        return Card16(0);
    size_t total = 1;
    for (const std::string& item : items)
        total += item.size();
    const int size = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
    std::string bytes = Card16(static_cast<unsigned>(items.size())) + static_cast<char>(size);
    size_t at = 1;
    bytes += Offset(at, size);
    for (const std::string& item : items)
        bytes += Offset(at += item.size(), size);
    for (const std::string& item : items)
        bytes += item;
    return bytes;
}

std::string Operator(int op)
{
    if (op & kEscape)
        return {'\x0c', static_cast<char>(op & 0xff)};
    return std::string(1, static_cast<char>(op));
}

// An offset written always in five bytes.
std::string LongInteger(size_t value)
{
    return '\x1d' + Offset(value, 4);
}

bool IsInteger(const std::string& literal)
{
    if (literal.empty())
        return false;
    char* end = nullptr;
    std::strtol(literal.c_str(), &end, 10);
    return *end == '\0';
}

// Arrays of the private DICT are written as the differences between neighbours.
std::string DeltaArray(const std::vector<std::string>& numbers)
{
    std::string bytes;
    bool integers = true;
    for (const std::string& n : numbers)
        integers = integers && IsInteger(n);
    double last = 0;
    for (const std::string& n : numbers) {
        const double value = std::strtod(n.c_str(), nullptr);
        if (integers) {
            bytes += CffWriter::DictInteger(std::lround(value - last));
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%.8g", value - last);
            bytes += CffWriter::DictNumber(text);
        }
        last = value;
    }
    return bytes;
}

std::string PrivateDict(const CffWriter::Font& font)
{
    static const std::map<std::string, std::pair<int, bool>> kOperators = {
        {"BlueValues", {6, true}},          {"OtherBlues", {7, true}},
        {"FamilyBlues", {8, true}},         {"FamilyOtherBlues", {9, true}},
        {"StdHW", {10, false}},             {"StdVW", {11, false}},
        {"BlueScale", {kEscape | 9, false}}, {"BlueShift", {kEscape | 10, false}},
        {"BlueFuzz", {kEscape | 11, false}}, {"StemSnapH", {kEscape | 12, true}},
        {"StemSnapV", {kEscape | 13, true}}, {"ForceBold", {kEscape | 14, false}},
        {"LanguageGroup", {kEscape | 17, false}}, {"ExpansionFactor", {kEscape | 18, false}},
    };
    std::string dict;
    for (const auto& [name, numbers] : font.hints) {
        const auto op = kOperators.find(name);
        if (op == kOperators.end() || numbers.empty())
            continue;
        if (op->second.second) {
            dict += DeltaArray(numbers) + Operator(op->second.first);
        } else if (name == "ForceBold") {
            if (numbers.front() == "true")
                dict += CffWriter::DictInteger(1) + Operator(op->second.first);
        } else {
            dict += CffWriter::DictNumber(numbers.front()) + Operator(op->second.first);
        }
    }
    dict += CffWriter::DictInteger(font.defaultWidth) + Operator(20);
    dict += CffWriter::DictInteger(font.nominalWidth) + Operator(21);
    return dict;
}

// Format 0, with supplements for codes of glyphs that have a code already; glyph ids
// 1 … n must be the glyphs with codes.
bool Encoding(const CffWriter::Font& font, const std::vector<unsigned>& sids, std::string* bytes)
{
    std::map<int, int> first;  // glyph id → its first code
    std::vector<std::pair<int, int>> more;  // code, glyph id
    for (const auto& [code, glyph] : font.encoding) {
        if (!first.emplace(glyph, code).second)
            more.emplace_back(code, glyph);
    }
    for (int code : font.notdefCodes) {
        if (!font.encoding.count(code) && code >= 0 && code < 256)
            more.emplace_back(code, 0);
    }
    int expected = 1;
    for (const auto& [glyph, code] : first) {
        if (glyph != expected++)
            return false;
    }
    if (first.size() > 255 || more.size() > 255)
        return false;
    *bytes = std::string(1, static_cast<char>(more.empty() ? 0 : 0x80)) + static_cast<char>(first.size());
    for (const auto& [glyph, code] : first)
        *bytes += static_cast<char>(code);
    if (!more.empty()) {
        *bytes += static_cast<char>(more.size());
        for (const auto& [code, glyph] : more)
            *bytes += static_cast<char>(code) + Card16(sids[static_cast<size_t>(glyph)]);
    }
    return true;
}

}  // namespace

std::string CffWriter::DictInteger(long value)
{
    if (value >= -107 && value <= 107)
        return std::string(1, static_cast<char>(value + 139));
    if (value >= 108 && value <= 1131)
        return {static_cast<char>((value - 108) / 256 + 247), static_cast<char>((value - 108) % 256)};
    if (value >= -1131 && value <= -108)
        return {static_cast<char>((-value - 108) / 256 + 251), static_cast<char>((-value - 108) % 256)};
    if (value >= -32768 && value <= 32767)
        return '\x1c' + Card16(static_cast<unsigned>(value) & 0xffff);
    return '\x1d' + Offset(static_cast<size_t>(value) & 0xffffffff, 4);
}

// Integers as integers; any other number in the DICT's decimal nibbles, digit for digit.
std::string CffWriter::DictNumber(const std::string& literal)
{
    if (IsInteger(literal))
        return DictInteger(std::strtol(literal.c_str(), nullptr, 10));
    std::vector<int> nibbles;
    for (size_t i = 0; i < literal.size(); ++i) {
        const char c = literal[i];
        if (c >= '0' && c <= '9') {
            nibbles.push_back(c - '0');
        } else if (c == '.') {
            nibbles.push_back(0xa);
        } else if (c == '-') {
            nibbles.push_back(0xe);
        } else if (c == 'e' || c == 'E') {
            const bool negative = i + 1 < literal.size() && literal[i + 1] == '-';
            nibbles.push_back(negative ? 0xc : 0xb);
            if (negative || (i + 1 < literal.size() && literal[i + 1] == '+'))
                ++i;
        }
    }
    nibbles.push_back(0xf);
    if (nibbles.size() % 2)
        nibbles.push_back(0xf);
    std::string bytes(1, '\x1e');
    for (size_t i = 0; i < nibbles.size(); i += 2)
        bytes += static_cast<char>(nibbles[i] << 4 | nibbles[i + 1]);
    return bytes;
}

std::string CffWriter::Write(const Font& font)
{
    if (font.glyphNames.size() != font.charStrings.size() || font.glyphNames.empty() || font.glyphNames.size() > 65535)
        return {};
    std::vector<std::string> strings;
    std::vector<unsigned> sids;
    for (const std::string& name : font.glyphNames) {
        const int standard = CffStandardStrings::IdOf(name);
        if (standard >= 0) {
            sids.push_back(static_cast<unsigned>(standard));
        } else {
            sids.push_back(static_cast<unsigned>(CffStandardStrings::kCount + strings.size()));
            strings.push_back(name);
        }
    }
    std::string charset(1, '\0');
    for (size_t glyph = 1; glyph < sids.size(); ++glyph)
        charset += Card16(sids[glyph]);
    std::string encoding;
    if (!font.standardEncoding && !Encoding(font, sids, &encoding))
        return {};
    const std::string charStrings = Index(font.charStrings);
    const std::string privateDict = PrivateDict(font);

    std::string top;
    if (!font.fontMatrix.empty()) {
        for (const std::string& n : font.fontMatrix)
            top += DictNumber(n);
        top += Operator(kEscape | 7);
    }
    for (const std::string& n : font.fontBBox)
        top += DictNumber(n);
    top += Operator(5);
    // The offsets: charset, encoding, CharStrings, Private (size, offset); each five bytes.
    const size_t offsetsSize = 6 + (encoding.empty() ? 0 : 6) + 6 + 11;
    const std::string head = std::string("\x01\x00\x04\x04", 4) + Index({font.name});
    const size_t topIndexSize = Index({top + std::string(offsetsSize, '\0')}).size();
    const std::string rest = Index(strings) + Index({});
    size_t at = head.size() + topIndexSize + rest.size();
    top += LongInteger(at) + Operator(15);
    at += charset.size();
    if (!encoding.empty()) {
        top += LongInteger(at) + Operator(16);
        at += encoding.size();
    }
    top += LongInteger(at) + Operator(17);
    at += charStrings.size();
    top += LongInteger(privateDict.size()) + LongInteger(at) + Operator(18);
    return head + Index({top}) + rest + charset + encoding + charStrings + privateDict;
}

}  // namespace orvend::engine::optimize
