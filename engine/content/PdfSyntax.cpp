#include "engine/content/PdfSyntax.h"

#include <charconv>
#include <cmath>

namespace orvend::engine::content {
namespace {

bool IsRegularNameChar(unsigned char c)
{
    if (c <= 32 || c >= 127 || c == '#')
        return false;
    switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%': return false;
    default: return true;
    }
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

void AppendNumber(std::string& out, float value)
{
    if (!std::isfinite(value) || std::fabs(value) < 1e-20f) {
        out += '0';
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        out += '0';
        return;
    }
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    if (text == "-0")
        text = "0";
    out.append(text);
}

void AppendName(std::string& out, std::string_view name)
{
    out += '/';
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsRegularNameChar(c)) {
            out += ch;
        } else {
            out += '#';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

void AppendString(std::string& out, std::string_view bytes)
{
    size_t unprintable = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c >= 127)
            ++unprintable;
    }
    if (unprintable * 3 > bytes.size()) {
        out += '<';
        for (char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        out += '>';
        return;
    }
    out += '(';
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 32 || c >= 127) {
            out += '\\';
            out += static_cast<char>('0' + ((c >> 6) & 7));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        } else {
            out += ch;
        }
    }
    out += ')';
}

}  // namespace orvend::engine::content
