#pragma once
// Internal to the engine: the parts of an embedded Type 1 font program (FontFile: cleartext,
// eexec-encrypted part, trailer) a CFF program is made of: the font's name, matrix, box and
// built-in encoding, the private dictionary's hint values, and the subroutines and charstrings
// decrypted. Numbers are kept as written, so nothing is rounded on the way.
#include <map>
#include <string>
#include <vector>

namespace orvend::engine::optimize {

class Type1Program {
public:
    // Reads a program as a PDF embeds it, split by the stream's /Length1 and /Length2; false
    // when it is laid out otherwise (a PFB file, a hexadecimal encrypted part, a painted
    // outline, a font that is not of type 1, or parts missing).
    bool Read(const std::string& program, size_t cleartext, size_t encrypted);

    std::string fontName;
    std::vector<std::string> fontMatrix;  // six numbers
    std::vector<std::string> fontBBox;  // four numbers
    bool standardEncoding = false;
    std::map<int, std::string> encoding;  // code → glyph name, when not the standard encoding
    // Private dictionary values: arrays as their numbers, single values as one.
    std::map<std::string, std::vector<std::string>> hints;
    std::vector<std::string> subrs;  // decrypted, leading bytes removed
    std::map<std::string, std::string> charStrings;  // decrypted, leading bytes removed

private:
    bool ReadCleartext(const std::string& text);
    void ReadHints(const std::string& text);
    bool ReadSubrs(const std::string& text, size_t* end);
    bool ReadCharStrings(const std::string& text, size_t from);
    std::string Plain(const std::string& charString) const;

    int m_lenIV = 4;
};

}  // namespace orvend::engine::optimize
