#include "engine/UnicodeText.h"

#include <mupdf/fitz.h>
#include <mupdf/ucdn.h>

namespace orvend::engine {
namespace {

constexpr int kReplacement = 0xFFFD;

// Length of the UTF-8 sequence led by byte b, 0 for a byte that cannot lead one.
int SequenceLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

std::vector<int> DecodeUtf8(const char* text)
{
    std::vector<int> codes;
    if (!text)
        return codes;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const int length = SequenceLength(*p);
        if (length == 0) {
            codes.push_back(kReplacement);
            ++p;
            continue;
        }
        int code = length == 1 ? *p : (*p & (0x7F >> length));
        int i = 1;
        for (; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                break;
            code = (code << 6) | (p[i] & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        if (i < length || overlong || surrogate || code > 0x10FFFF) {
            codes.push_back(kReplacement);
            p += i;  // resynchronise at the first byte that did not continue the sequence
            continue;
        }
        codes.push_back(code);
        p += length;
    }
    return codes;
}

void AppendUtf8(std::string& out, int c)
{
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int FoldCase(int c)
{
    return fz_tolower(fz_toupper(c));
}

bool IsWhitespace(int c)
{
    if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
        return true;
    const int category = ucdn_get_general_category(static_cast<uint32_t>(c));
    return category == UCDN_GENERAL_CATEGORY_ZS || category == UCDN_GENERAL_CATEGORY_ZL ||
        category == UCDN_GENERAL_CATEGORY_ZP;
}

WordClass ClassifyForWords(int c)
{
    if (IsWhitespace(c))
        return WordClass::Space;
    const auto code = static_cast<uint32_t>(c);
    switch (ucdn_get_general_category(code)) {
    case UCDN_GENERAL_CATEGORY_LL:
    case UCDN_GENERAL_CATEGORY_LM:
    case UCDN_GENERAL_CATEGORY_LO:
    case UCDN_GENERAL_CATEGORY_LT:
    case UCDN_GENERAL_CATEGORY_LU:
    case UCDN_GENERAL_CATEGORY_MC:
    case UCDN_GENERAL_CATEGORY_ME:
    case UCDN_GENERAL_CATEGORY_MN:
    case UCDN_GENERAL_CATEGORY_ND:
    case UCDN_GENERAL_CATEGORY_NL:
    case UCDN_GENERAL_CATEGORY_NO:
    case UCDN_GENERAL_CATEGORY_PC: break;
    default: return WordClass::Other;
    }
    switch (ucdn_get_script(code)) {
    case UCDN_SCRIPT_HAN:
    case UCDN_SCRIPT_HIRAGANA: return WordClass::Ideograph;
    case UCDN_SCRIPT_KATAKANA: return WordClass::Katakana;
    default: return WordClass::Letter;
    }
}

bool IsInWordApostrophe(int c)
{
    return c == '\'' || c == 0x2019;
}

namespace {

bool IsLetterAt(const std::vector<int>& codes, size_t i)
{
    return i < codes.size() && ClassifyForWords(codes[i]) == WordClass::Letter;
}

}  // namespace

bool IsWordBoundaryAt(const std::vector<int>& codes, size_t i)
{
    if (i == 0 || i >= codes.size())
        return true;
    const int before = codes[i - 1], after = codes[i];
    // An apostrophe between two letters belongs to the word on both sides.
    if (IsInWordApostrophe(after) && IsLetterAt(codes, i - 1) && IsLetterAt(codes, i + 1))
        return false;
    if (IsInWordApostrophe(before) && i >= 2 && IsLetterAt(codes, i - 2) && IsLetterAt(codes, i))
        return false;
    const WordClass a = ClassifyForWords(before);
    const WordClass b = ClassifyForWords(after);
    if (a != b)
        return true;
    return a == WordClass::Ideograph || a == WordClass::Other || a == WordClass::Space;
}

bool IsFullWidthTerminator(int c)
{
    return c == 0x3002 || c == 0xFF01 || c == 0xFF1F;
}

bool IsSentenceTerminator(int c)
{
    return c == '.' || c == '!' || c == '?' || IsFullWidthTerminator(c);
}

bool IsSentenceCloser(int c)
{
    switch (c) {
    case '"':
    case '\'':
    case ')':
    case ']':
    case 0x2019:  // right single quotation mark
    case 0x201D:  // right double quotation mark
    case 0x300D:  // right corner bracket
    case 0x300F:  // right white corner bracket
    case 0xFF09:  // full-width right parenthesis
        return true;
    default: return false;
    }
}

}  // namespace orvend::engine
