#include "engine/optimize/Type1Program.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/optimize/Type1Eexec.h"

namespace orvend::engine::optimize {
namespace {

bool IsPostScriptSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

size_t SkipSpace(const std::string& text, size_t at)
{
    while (at < text.size() && IsPostScriptSpace(text[at]))
        ++at;
    return at;
}

// The next token (a run of non-space bytes) from at; at moves past it.
std::string Token(const std::string& text, size_t* at)
{
    const size_t from = SkipSpace(text, *at);
    size_t to = from;
    while (to < text.size() && !IsPostScriptSpace(text[to]))
        ++to;
    *at = to;
    return text.substr(from, to - from);
}

bool IsDelimiter(char c)
{
    return c == '/' || c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == ')' || c == '<' || c == '>';
}

// Where the key (a name, "/FontMatrix") is named, from `from`: just past it, or npos.
size_t KeyEnd(const std::string& text, const std::string& key, size_t from = 0)
{
    for (size_t at = text.find(key, from); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t end = at + key.size();
        if (end < text.size() && (IsPostScriptSpace(text[end]) || IsDelimiter(text[end])))
            return end;
    }
    return std::string::npos;
}

// The value the key is defined with ("/FontName /C059-Roman def": "/C059-Roman"; "0.039625",
// "true"); empty when the key is not defined. Places that only use the key ("/FontType get")
// are passed over.
std::string ValueOf(const std::string& text, const std::string& key)
{
    for (size_t at = KeyEnd(text, key); at != std::string::npos; at = KeyEnd(text, key, at)) {
        const size_t from = SkipSpace(text, at);
        size_t end = from + 1;
        while (end < text.size() && !IsPostScriptSpace(text[end]) && !IsDelimiter(text[end]))
            ++end;
        size_t next = end;
        const std::string after = Token(text, &next);
        for (const char* definer : {"def", "readonly", "noaccess", "ND", "|-"}) {
            if (from < text.size() && after.compare(0, std::strlen(definer), definer) == 0)
                return text.substr(from, end - from);
        }
    }
    return {};
}

// The numbers of the array or procedure after the key ("[0.001 0 0 0.001 0 0]", "{-168 -218
// 1000 898}"); empty when the key is missing.
std::vector<std::string> ArrayOf(const std::string& text, const std::string& key)
{
    size_t at = KeyEnd(text, key);
    while (at != std::string::npos && (at = SkipSpace(text, at)) < text.size() && text[at] != '[' && text[at] != '{')
        at = KeyEnd(text, key, at);
    if (at == std::string::npos || at >= text.size())
        return {};
    const size_t end = text.find_first_of("]}", at);
    if (end == std::string::npos)
        return {};
    std::istringstream in(text.substr(at + 1, end - at - 1));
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
    const std::string type = ValueOf(text, "/FontType");
    const std::string paint = ValueOf(text, "/PaintType");
    fontName = ValueOf(text, "/FontName");
    fontMatrix = ArrayOf(text, "/FontMatrix");
    fontBBox = ArrayOf(text, "/FontBBox");
    if ((!type.empty() && type != "1") || (!paint.empty() && paint != "0") || fontName.size() < 2 || fontName[0] != '/' ||
        fontMatrix.size() != 6 || fontBBox.size() != 4)
        return false;
    fontName.erase(0, 1);
    standardEncoding = ValueOf(text, "/Encoding") == "StandardEncoding";
    if (standardEncoding)
        return true;
    // "dup code /name put" per encoded code.
    for (size_t at = text.find("dup "); at != std::string::npos; at = text.find("dup ", at + 4)) {
        size_t cursor = at + 4;
        char* end = nullptr;
        const long code = std::strtol(text.c_str() + cursor, &end, 10);
        cursor = static_cast<size_t>(end - text.c_str());
        cursor = SkipSpace(text, cursor);
        if (cursor >= text.size() || text[cursor] != '/')
            continue;
        size_t nameEnd = cursor + 1;
        while (nameEnd < text.size() && !IsPostScriptSpace(text[nameEnd]) && !IsDelimiter(text[nameEnd]))
            ++nameEnd;
        const std::string name = text.substr(cursor + 1, nameEnd - cursor - 1);
        size_t next = nameEnd;
        if (code >= 0 && code < 256 && !name.empty() && name != ".notdef" && Token(text, &next) == "put")
            encoding[static_cast<int>(code)] = name;
    }
    return true;
}

// The private dictionary's values come before its subroutines (binary data past them could
// look like anything).
void Type1Program::ReadHints(const std::string& text)
{
    const size_t end = std::min(text.find("/Subrs"), text.find("/CharStrings"));
    const std::string head = text.substr(0, end == std::string::npos ? text.size() : end);
    for (const char* key : {"BlueValues", "OtherBlues", "FamilyBlues", "FamilyOtherBlues", "StemSnapH", "StemSnapV",
                            "StdHW", "StdVW"}) {
        std::vector<std::string> numbers = ArrayOf(head, std::string("/") + key);
        if (!numbers.empty())
            hints[key] = numbers;
    }
    for (const char* key : {"BlueScale", "BlueShift", "BlueFuzz", "LanguageGroup", "ExpansionFactor", "ForceBold"}) {
        const std::string value = ValueOf(head, std::string("/") + key);
        if (!value.empty())
            hints[key] = {value};
    }
    const std::string lenIV = ValueOf(head, "/lenIV");
    if (!lenIV.empty())
        m_lenIV = std::atoi(lenIV.c_str());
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
