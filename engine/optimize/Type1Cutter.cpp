#include "engine/optimize/Type1Cutter.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/optimize/Type1Eexec.h"

namespace orvend::engine::optimize {
namespace {

constexpr int kLeadingBytes = 4;  // the random bytes each encryption starts with (lenIV)

constexpr uint16_t kEexecKey = Type1Eexec::kPrivateKey;
constexpr uint16_t kCharStringKey = Type1Eexec::kCharStringKey;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// The two glyphs an accented glyph is built from (seac's base and accent), as StandardEncoding
// codes; none when the charstring is no seac.
std::vector<int> SeacParts(const std::string& charString)
{
    if (charString.size() <= kLeadingBytes)
        return {};
    const std::string ops = Type1Eexec::Decrypt(charString, kCharStringKey).substr(kLeadingBytes);
    std::vector<long> stack;
    for (size_t i = 0; i < ops.size(); ++i) {
        const int v = static_cast<unsigned char>(ops[i]);
        if (v >= 32 && v <= 246) {
            stack.push_back(v - 139);
        } else if (v >= 247 && v <= 250 && i + 1 < ops.size()) {
            stack.push_back((v - 247) * 256 + static_cast<unsigned char>(ops[++i]) + 108);
        } else if (v >= 251 && v <= 254 && i + 1 < ops.size()) {
            stack.push_back(-(v - 251) * 256 - static_cast<unsigned char>(ops[++i]) - 108);
        } else if (v == 255 && i + 4 < ops.size()) {
            uint32_t n = 0;
            for (int k = 0; k < 4; ++k)
                n = (n << 8) | static_cast<unsigned char>(ops[++i]);
            stack.push_back(static_cast<int32_t>(n));
        } else if (v == 12 && i + 1 < ops.size() && static_cast<unsigned char>(ops[i + 1]) == 6) {
            if (stack.size() >= 5)
                return {static_cast<int>(stack[stack.size() - 2]), static_cast<int>(stack[stack.size() - 1])};
            return {};
        } else {
            if (v == 12)
                ++i;
            stack.clear();
        }
    }
    return {};
}

struct PrivateEntry {
    std::string name;
    size_t from = 0, to = 0;  // the whole entry in the decrypted text, up to the next one
    size_t dataFrom = 0, dataLength = 0;  // its charstring
};

// The CharStrings entries of the decrypted part: "/name length RD <bytes> ND".
bool ReadEntries(const std::string& text, size_t at, std::vector<PrivateEntry>* entries, size_t* end)
{
    while (true) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (text.compare(at, 3, "end") == 0) {
            *end = at;
            return true;
        }
        if (at >= text.size() || text[at] != '/')
            return false;
        PrivateEntry entry;
        entry.from = at;
        const size_t nameEnd = text.find_first_of(" \t\r\n", at);
        if (nameEnd == std::string::npos)
            return false;
        entry.name = text.substr(at + 1, nameEnd - at - 1);
        char* after = nullptr;
        const long length = std::strtol(text.c_str() + nameEnd, &after, 10);
        size_t tokenAt = static_cast<size_t>(after - text.c_str());
        while (tokenAt < text.size() && text[tokenAt] == ' ')
            ++tokenAt;
        const size_t tokenEnd = text.find(' ', tokenAt);
        if (length <= 0 || tokenEnd == std::string::npos || tokenEnd + 1 + static_cast<size_t>(length) > text.size())
            return false;
        entry.dataFrom = tokenEnd + 1;
        entry.dataLength = static_cast<size_t>(length);
        // Past the charstring: its closing token (ND or |-) up to the line's end.
        at = text.find_first_of("\r\n", entry.dataFrom + entry.dataLength);
        if (at == std::string::npos)
            return false;
        entry.to = at;
        entries->push_back(entry);
    }
}

}  // namespace

Type1Cutter::Cut Type1Cutter::KeepGlyphs(const std::string& program, const std::set<std::string>& names,
                                         size_t cleartext, size_t encrypted)
{
    // The stream's lengths split the program: a binary encrypted part must not be told from the
    // trailer's zeros by its bytes. A PFB file (segment headers) or a hexadecimal encrypted part
    // stays whole.
    const size_t start = cleartext;
    const size_t trailer = cleartext + encrypted;
    if (program.empty() || static_cast<unsigned char>(program[0]) == 0x80 || encrypted < 8 || trailer > program.size() ||
        program.rfind("eexec", start) == std::string::npos ||
        std::all_of(program.begin() + static_cast<long>(start), program.begin() + static_cast<long>(start) + 4,
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return {};
    const std::string text = Type1Eexec::Decrypt(program.substr(start, trailer - start), kEexecKey);
    if (text.find("/lenIV") != std::string::npos)
        return {};
    const size_t charStrings = text.find("/CharStrings");
    const size_t dict = charStrings == std::string::npos ? std::string::npos : text.find(" dict", charStrings);
    const size_t begin = dict == std::string::npos ? std::string::npos : text.find("begin", dict);
    if (begin == std::string::npos)
        return {};
    std::vector<PrivateEntry> entries;
    size_t end = 0;
    if (!ReadEntries(text, begin + 5, &entries, &end) || entries.empty())
        return {};

    std::set<std::string> keep = names;
    keep.insert(".notdef");
    for (const PrivateEntry& entry : entries) {
        if (!names.count(entry.name))
            continue;
        for (int code : SeacParts(text.substr(entry.dataFrom, entry.dataLength))) {
            if (code >= 0 && code < 256 && fz_glyph_name_from_adobe_standard[code])
                keep.insert(fz_glyph_name_from_adobe_standard[code]);
        }
    }
    std::string kept;
    int count = 0;
    for (const PrivateEntry& entry : entries) {
        if (keep.count(entry.name)) {
            kept += text.substr(entry.from, entry.to - entry.from) + "\n";
            ++count;
        }
    }
    // "/CharStrings N dict dup begin": N becomes the count kept.
    const std::string head = "/CharStrings " + std::to_string(count) + text.substr(dict, begin + 5 - dict) + "\n";
    const std::string plain = text.substr(0, charStrings) + head + kept + text.substr(end);

    Cut cut;
    const std::string sealed = Type1Eexec::Encrypt(plain, kEexecKey);
    cut.program = program.substr(0, start) + sealed + program.substr(trailer);
    cut.cleartext = start;
    cut.encrypted = sealed.size();
    cut.trailer = program.size() - trailer;
    return cut;
}

}  // namespace orvend::engine::optimize
