#pragma once
// Internal to the engine: the optimiser's font pass. A TrueType, OpenType or CFF program
// (FontFile2; FontFile3 /OpenType with TrueType outlines, or with CFF outlines in a simple font;
// bare CFF in FontFile3 /Type1C and /CIDFontType0C, CID-keyed or not) is cut down to the glyphs
// the document shows with it, through the engine's one subsetter. A Type 1 program (FontFile) of
// a simple font becomes a bare CFF program of the glyphs shown (FontFile3 /Type1C, Type1ToCff),
// or, when it cannot, is cut as Type 1 (Type1Cutter). Glyph ids stay (HarfBuzz's
// retained glyph ids), so no content stream changes; the cmap keeps the entries of the glyphs
// kept, the post table or the CFF charset its glyph names, so a reader finds each code's glyph
// as before; the fonts are named with a six-letter subset tag unless they have one. After the
// cut every font using the program is loaded again and must find, for every code shown, the
// very glyph it found before with the same outline and advance, or the program is put back as
// it was. A program already cut to what the document shows comes out no smaller and stays.
//
// Fonts the resources of read streams list but no text shows are dropped from those resources,
// and with them, when nothing else refers to them, their programs.
//
// Left whole: fonts the form's fields use (the default resources, and the appearances of fields
// that take new text), Type3 and non-embedded fonts, Type 1 programs of Type0 fonts, OpenType
// CFF outlines in Type0 fonts, fonts of vertical writing, fonts some resources hold directly
// rather than as an object, programs a font the collector did not follow also uses, and
// everything when the collector is unsure.
#include <hb.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/optimize/FontUseCollector.h"

namespace orvend::engine::optimize {

class FontSubsetter {
public:
    // step(done, total) is called before each page is read and before each program is cut;
    // false stops the pass.
    using Step = std::function<bool(int done, int total)>;

    FontSubsetter(fz_context* ctx, pdf_document* doc);

    // Returns false when step asked to stop (programs cut so far stay cut, each one whole and
    // checked). Throws content::MuPdfError when the document cannot be read.
    bool Run(const Step& step);

private:
    struct Program {
        pdf_obj* stream = nullptr;  // the FontFile2 or FontFile3 reference
        pdf_obj* descriptor = nullptr;
        std::vector<pdf_obj*> fonts;  // font dictionaries (a Type0 font, not its descendant) using it
        bool blocked = false;
        bool tagged = false;  // named as a subset already: the names stay
        bool type1 = false;  // FontFile: glyphs found by name, numbered in CharStrings order
    };
    // A Type 1 program's /Length1, /Length2 and /Length3.
    struct Lengths {
        size_t cleartext = 0, encrypted = 0, trailer = 0;
    };

    void DropUnusedFonts(const FontUseCollector& uses);
    void FindPrograms(FontUseCollector& uses);
    void NoteFont(pdf_obj* font, const FontUseCollector& uses);
    void BlockUnfollowed(const FontUseCollector& uses);
    // A program's new bytes; a Type 1 program's either cut (with its three lengths) or made CFF.
    struct Cut {
        std::string bytes;
        Lengths lengths;
        bool cff = false;
    };

    // Whether the program was cut (and checked); false leaves it as it was.
    bool CutProgram(Program& program, const FontUseCollector& uses);
    // Puts the cut in place, tagged, when it is smaller and every glyph shown stays the same.
    bool TryCut(const Program& program, const FontUseCollector& uses, const std::string& original,
                const std::set<unsigned>& glyphs, const Cut& cut);
    std::string CutOutlines(const Program& program, const FontUseCollector& uses, const std::string& original,
                            const std::set<unsigned>& glyphs) const;
    bool Type1Names(const Program& program, const FontUseCollector& uses, std::set<std::string>* names) const;
    Lengths LengthsOf(const Program& program) const;
    std::set<unsigned> GlyphsShown(const Program& program, const FontUseCollector& uses) const;
    bool CanCut(const Program& program, hb_face_t* face) const;
    void Rename(const Program& program, const std::vector<std::string>& names);
    bool SameGlyphs(const Program& program, const FontUseCollector& uses);
    void Replace(const Program& program, const std::string& bytes, const Lengths& lengths, bool cff);

    fz_context* m_ctx;
    pdf_document* m_doc;
    std::map<int, Program> m_programs;  // by the program stream's object number
};

}  // namespace orvend::engine::optimize
