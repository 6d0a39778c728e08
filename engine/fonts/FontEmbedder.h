#pragma once
// Internal to the engine: writes installed faces into a document as Type0 fonts (Identity-H,
// CIDFontType2, CID = glyph id) with a W array, a ToUnicode CMap and the face subset to the glyphs
// used, and extends that subset when later text needs more glyphs.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <map>
#include <memory>
#include <string>

namespace orvend::engine {

class FontRegistry;
struct FontProgramMetrics;
class SystemFont;

class FontEmbedder {
public:
    // The Type0 font dictionary (an indirect reference, to be dropped by the caller) holding at
    // least the given glyphs, each with the text it stands for. The first call for a face in a
    // document writes the font; later calls that bring new glyphs rewrite its font program,
    // widths and ToUnicode map in place, so text written earlier keeps working. Throws MuPDF errors.
    static pdf_obj* Embed(fz_context* ctx, pdf_document* doc, FontRegistry& registry,
                          const std::shared_ptr<SystemFont>& font, const std::map<unsigned, std::u32string>& glyphs);

    // The ToUnicode CMap text for glyph ids (as two-byte codes) and their text.
    static std::string ToUnicodeCMap(const std::map<unsigned, std::u32string>& glyphs);
    // The six capital letters that tag a subset, derived from the face and its glyphs.
    static std::string SubsetTag(const std::string& postScriptName, const std::map<unsigned, std::u32string>& glyphs);
    // Takes the font whose dictionary is that object out of MuPDF's store, so that the next use
    // loads it afresh from a program rewritten in place. Never throws.
    static void ForgetLoadedFont(fz_context* ctx, pdf_document* doc, int objectNumber);

private:
    static pdf_obj* WriteObjects(fz_context* ctx, pdf_document* doc, int existing, const FontProgramMetrics& metrics,
                                 const std::string& baseFont, const std::string& program, const std::string& toUnicode,
                                 const std::map<unsigned, float>& widths);
};

}  // namespace orvend::engine
