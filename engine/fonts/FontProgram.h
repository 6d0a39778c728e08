#pragma once
// Internal to the engine: one installed TrueType face (a file, or one face of a collection) read
// through HarfBuzz: glyph lookup, advances, metrics, names, and subsetting for embedding.
#include <hb.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace orvend::engine {

// The face-wide measures, in font units.
struct FontProgramMetrics {
    int unitsPerEm = 1000;
    int ascent = 800, descent = -200;  // typographic, descent negative
    int capHeight = 700, xHeight = 500;
    int underlinePosition = -100, underlineThickness = 50;
    int bboxLeft = 0, bboxBottom = -200, bboxRight = 1000, bboxTop = 800;
    int weight = 400;  // OS/2 weight class
    float italicAngle = 0;  // degrees, negative for a right-leaning face
    bool italic = false;
    bool fixedPitch = false;
    bool serif = false;
};

class FontProgram {
public:
    // The face at index of the file, shared with every other user of the same face; null when
    // the file cannot be read or is no TrueType face (OpenType CFF faces are refused: new text is
    // embedded as TrueType CID fonts).
    static std::shared_ptr<FontProgram> Open(const std::string& path, int index);

    ~FontProgram();
    FontProgram(const FontProgram&) = delete;
    FontProgram& operator=(const FontProgram&) = delete;

    const std::string& Path() const { return m_path; }
    int Index() const { return m_index; }
    hb_face_t* Face() const { return m_face; }
    // A HarfBuzz font scaled to font units.
    hb_font_t* Font() const { return m_font; }
    const FontProgramMetrics& Metrics() const { return m_metrics; }

    const std::string& PostScriptName() const { return m_postScriptName; }
    const std::string& FamilyName() const { return m_familyName; }
    const std::string& FullName() const { return m_fullName; }

    // The glyph of the character through the face's cmap; 0 when it has none.
    unsigned GlyphOf(char32_t codePoint) const;
    // The advance of a glyph in font units.
    int Advance(unsigned glyph) const;

    // A TrueType font program holding the given glyphs (glyph 0 always), glyph ids unchanged so
    // that text written earlier with this face stays valid when more glyphs are added later;
    // hinting and layout tables are left out. Empty when HarfBuzz fails.
    std::string Subset(const std::set<unsigned>& glyphs, const std::set<char32_t>& codePoints) const;

private:
    FontProgram(std::string path, int index, hb_blob_t* blob);
    bool ReadFace();
    void ReadMetrics();
    void ReadNames();

    std::string m_path;
    int m_index;
    hb_blob_t* m_blob;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    unsigned m_glyphCount = 0;
    FontProgramMetrics m_metrics;
    std::string m_postScriptName, m_familyName, m_fullName;
};

}  // namespace orvend::engine
