#include "service/WordFonts.h"

#include <algorithm>
#include <cctype>

namespace WordFonts {

namespace {

const char kSerif[] = "Times New Roman";
const char kSans[] = "Arial";
const char kFixed[] = "Courier New";

bool Names(const std::string& lower, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return lower.find(word) != std::string::npos; });
}

} // namespace

std::string LatinFace(const std::string& family, bool fixedPitch) {
    std::string lower = family;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (fixedPitch || Names(lower, {"mono", "courier", "typewriter", "consol", "code", "fixed", "lucidatypewriter"}))
        return kFixed;
    if (Names(lower, {"sans", "arial", "helvet", "gothic", "calibri", "verdana", "tahoma", "segoe", "univers", "futura",
                      "frutiger", "myriad", "trebuchet", "franklin", "grotesk", "gill", "candara", "corbel", "lato",
                      "roboto", "open sans", "opensans", "source sans", "noto sans", "dejavu sans", "liberation sans"}))
        return kSans;
    // Text faces are serif for the most part (Times, Caslon, Garamond, Cambria, Computer Modern).
    return kSerif;
}

} // namespace WordFonts
