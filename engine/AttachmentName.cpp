// Names from a document made safe to write a file under.
#include <string>
#include <vector>

#include "engine/IPD_AttachmentMgr.h"
#include "engine/UnicodeText.h"

namespace {

constexpr size_t kMaxNameBytes = 255;  // NAME_MAX of Linux file systems
constexpr size_t kMaxKeptExtension = 32;
constexpr const char* kFallback = "attachment";

bool IsControl(int code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Marks that reorder how a name is shown ("report\u202Efdp.exe" shows as "reportexe.pdf").
bool IsBidiControl(int code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
        (code >= 0x2066 && code <= 0x2069);
}

// The codes of the last path part: after the last "/" or "\" (Windows writers use either).
std::vector<int> LastPart(const std::vector<int>& codes)
{
    size_t start = 0;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == '/' || codes[i] == '\\')
            start = i + 1;
    return std::vector<int>(codes.begin() + static_cast<std::ptrdiff_t>(start), codes.end());
}

std::string Encode(const std::vector<int>& codes, size_t first, size_t last)
{
    std::string text;
    for (size_t i = first; i < last; ++i)
        orvend::engine::AppendUtf8(text, codes[i]);
    return text;
}

// At most kMaxNameBytes bytes, cut between characters, keeping a short extension.
std::string Shorten(const std::vector<int>& codes)
{
    const std::string whole = Encode(codes, 0, codes.size());
    if (whole.size() <= kMaxNameBytes)
        return whole;
    size_t dot = codes.size();
    for (size_t i = codes.size(); i-- > 1;)
        if (codes[i] == '.') {
            dot = i;
            break;
        }
    std::string extension = Encode(codes, dot, codes.size());
    if (extension.size() > kMaxKeptExtension) {
        extension.clear();
        dot = codes.size();
    }
    std::string stem;
    for (size_t i = 0; i < dot; ++i) {
        std::string next;
        orvend::engine::AppendUtf8(next, codes[i]);
        if (stem.size() + next.size() + extension.size() > kMaxNameBytes)
            break;
        stem += next;
    }
    return stem + extension;
}

}  // namespace

std::string PDSDK_SafeAttachmentName(const char* name)
{
    if (!name)
        return kFallback;
    std::vector<int> kept;
    for (int code : LastPart(orvend::engine::DecodeUtf8(name))) {
        if (code == 0xFFFD)  // malformed UTF-8
            kept.push_back('_');
        else if (!IsControl(code) && !IsBidiControl(code))
            kept.push_back(code);
    }
    while (!kept.empty() && orvend::engine::IsWhitespace(kept.back()))
        kept.pop_back();
    size_t first = 0;
    while (first < kept.size() && orvend::engine::IsWhitespace(kept[first]))
        ++first;
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(first));
    const std::string text = Shorten(kept);
    if (text.empty() || text == "." || text == "..")
        return kFallback;
    return text;
}
