#include "engine/optimize/Type1Program.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "engine/optimize/Type1Eexec.h"

namespace orvend::engine::optimize {
namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

size_t SkipSpace(const std::string& text, size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// The next token (a run of non-space bytes) from at; at moves past it.
std::string Token(const std::string& text, size_t* at)
{
    const size_t from = SkipSpace(text, *at);
    size_t to = from;
    while (to < text.size() && !IsSpace(text[to]))
        ++to;
    *at = to;
    return text.substr(from, to - from);
}

std::vector<std::string> Numbers(const std::string& list)
{
    std::istringstream in(list);
    std::vector<std::string> numbers;
    for (std::string number; in >> number;)
        numbers.push_back(number);
    return numbers;
}

// "name length RD <length bytes> ND": the bytes, at moving past the closing token; false when
// the entry is cut short.
bool Binary(const std::string& text, size_t* at, std::string* bytes)
{
    char* after = nullptr;
    const long length = std::strtol(text.c_str() + *at, &after, 10);
    size_t cursor = static_cast<size_t>(after - text.c_str());
    Token(text, &cursor);  // RD or -|
    ++cursor;  // the one space before the bytes
    if (length < 0 || cursor + static_cast<size_t>(length) > text.size())
        return false;
    *bytes = text.substr(cursor, static_cast<size_t>(length));
    cursor += static_cast<size_t>(length);
    Token(text, &cursor);  // ND, NP, |- or |
    *at = cursor;
    return true;
}

}  // namespace

bool Type1Program::Read(const std::string& program, size_t cleartext, size_t encrypted)
{
    if (program.empty() || static_cast<unsigned char>(program[0]) == 0x80 || encrypted < 8 ||
        cleartext + encrypted > program.size() || program.rfind("eexec", cleartext) == std::string::npos ||
        std::all_of(program.begin() + static_cast<long>(cleartext), program.begin() + static_cast<long>(cleartext) + 4,
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    if (!ReadCleartext(program.substr(0, cleartext)))
        return false;
    const std::string text = Type1Eexec::Decrypt(program.substr(cleartext, encrypted), Type1Eexec::kPrivateKey);
    ReadHints(text);
    size_t subrsEnd = 0;
    return ReadSubrs(text, &subrsEnd) && ReadCharStrings(text, subrsEnd);
}

bool Type1Program::ReadCleartext(const std::string& text)
{
    std::smatch match;
    const auto find = [&](const char* pattern) { return std::regex_search(text, match, std::regex(pattern)); };
    if (find("/FontType\\s+(\\d+)") && match[1] != "1")
        return false;
    if (find("/PaintType\\s+(\\d+)") && match[1] != "0")
        return false;
    if (!find("/FontName\\s*/([^\\s/\\[\\]{}()<>]+)"))
        return false;
    fontName = match[1];
    if (!find("/FontMatrix\\s*[\\[{]([^\\]}]*)[\\]}]") || (fontMatrix = Numbers(match[1])).size() != 6)
        return false;
    if (!find("/FontBBox\\s*[\\[{]([^\\]}]*)[\\]}]") || (fontBBox = Numbers(match[1])).size() != 4)
        return false;
    standardEncoding = find("/Encoding\\s+StandardEncoding\\s+def");
    if (standardEncoding)
        return true;
    const std::regex entry("dup\\s+(\\d+)\\s*/([^\\s/\\[\\]{}()<>]+)\\s+put");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
        const int code = std::atoi((*it)[1].str().c_str());
        if (code >= 0 && code < 256 && (*it)[2] != ".notdef")
            encoding[code] = (*it)[2];
    }
    return true;
}

// The private dictionary's values come before its subroutines (binary data past them could
// look like anything).
void Type1Program::ReadHints(const std::string& text)
{
    const size_t end = std::min(text.find("/Subrs"), text.find("/CharStrings"));
    const std::string head = text.substr(0, end == std::string::npos ? text.size() : end);
    const std::regex arrays("/(BlueValues|OtherBlues|FamilyBlues|FamilyOtherBlues|StemSnapH|StemSnapV|StdHW|StdVW)"
                            "\\s*[\\[{]([^\\]}]*)[\\]}]");
    for (auto it = std::sregex_iterator(head.begin(), head.end(), arrays); it != std::sregex_iterator(); ++it)
        hints[(*it)[1]] = Numbers((*it)[2]);
    const std::regex values("/(BlueScale|BlueShift|BlueFuzz|LanguageGroup|ExpansionFactor|lenIV|ForceBold)"
                            "\\s+(true|false|[-+0-9.eE]+)");
    for (auto it = std::sregex_iterator(head.begin(), head.end(), values); it != std::sregex_iterator(); ++it)
        hints[(*it)[1]] = {(*it)[2]};
    if (const auto lenIV = hints.find("lenIV"); lenIV != hints.end()) {
        m_lenIV = std::atoi(lenIV->second.front().c_str());
        hints.erase(lenIV);
    }
}

// "/Subrs N array" then "dup i length RD <bytes> NP" per subroutine; a font may have none.
bool Type1Program::ReadSubrs(const std::string& text, size_t* end)
{
    const size_t at = text.find("/Subrs");
    const size_t charStrings = text.find("/CharStrings");
    if (at == std::string::npos || (charStrings != std::string::npos && charStrings < at)) {
        *end = 0;
        return true;
    }
    size_t cursor = at + 6;
    const long count = std::strtol(Token(text, &cursor).c_str(), nullptr, 10);
    if (count < 0 || count > 65536 || Token(text, &cursor) != "array")
        return false;
    subrs.assign(static_cast<size_t>(count), std::string());
    while (true) {
        size_t next = cursor;
        if (Token(text, &next) != "dup")
            break;
        const long index = std::strtol(Token(text, &next).c_str(), nullptr, 10);
        std::string bytes;
        if (index < 0 || index >= count || !Binary(text, &next, &bytes))
            return false;
        subrs[static_cast<size_t>(index)] = Plain(bytes);
        cursor = next;
    }
    *end = cursor;
    return true;
}

// "/CharStrings N dict dup begin" then "/name length RD <bytes> ND" per glyph, up to "end".
bool Type1Program::ReadCharStrings(const std::string& text, size_t from)
{
    const size_t at = text.find("/CharStrings", from);
    const size_t begin = at == std::string::npos ? std::string::npos : text.find("begin", at);
    if (begin == std::string::npos)
        return false;
    size_t cursor = begin + 5;
    while (true) {
        cursor = SkipSpace(text, cursor);
        if (text.compare(cursor, 3, "end") == 0)
            return charStrings.count(".notdef") > 0;
        if (cursor >= text.size() || text[cursor] != '/')
            return false;
        size_t next = cursor + 1;
        const std::string name = Token(text, &next);
        std::string bytes;
        if (name.empty() || !Binary(text, &next, &bytes))
            return false;
        charStrings[name] = Plain(bytes);
        cursor = next;
    }
}

// A charstring decrypted, without its leading random bytes (lenIV -1: stored in the clear).
std::string Type1Program::Plain(const std::string& charString) const
{
    if (m_lenIV < 0)
        return charString;
    const std::string plain = Type1Eexec::Decrypt(charString, Type1Eexec::kCharStringKey);
    return plain.size() < static_cast<size_t>(m_lenIV) ? std::string() : plain.substr(static_cast<size_t>(m_lenIV));
}

}  // namespace orvend::engine::optimize
