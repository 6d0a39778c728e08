#pragma once
// Internal to the engine: the fonts of one document. Installed faces and document fonts are
// loaded once and shared by every paragraph; the registry also remembers which installed faces
// it has embedded, under which object, and with which glyphs, so that later edits extend the
// same subset instead of embedding the face again.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/IPD_Font.h"
#include "engine/fonts/FontImpl.h"
#include "engine/fonts/SystemFontLocator.h"

namespace orvend::engine {

class SystemFont;

// What has been written of an installed face into the document.
struct EmbeddedFace {
    int objectNumber = 0;  // the Type0 font dictionary
    std::map<unsigned, std::u32string> glyphs;  // glyph id and the text it stands for
};

class FontRegistry {
public:
    // An installed face by fontconfig query; null when nothing usable is installed.
    FontPtr LoadSystemFont(const SystemFontQuery& query);
    // The font for a font-list request (family, character set, weight, italic, pitch).
    FontPtr LoadRequestedFont(const PD_FontRequest& request);
    // One of the 14 standard PDF fonts ("Helvetica-Bold"), as the installed face that stands in
    // for it (a metric-compatible one where installed); null for another name.
    FontPtr LoadStandardFont(const std::string& standardName);
    // The font of a font dictionary of the document (the installed face itself when the
    // dictionary is a subset this registry wrote); null when MuPDF cannot read it.
    FontPtr DocumentFontFor(fz_context* ctx, pdf_document* doc, pdf_obj* fontDict, pdf_obj* resources);

    // An installed face that shows the character, as close to `like` (family, weight, slant) as
    // the system has; a CJK face for CJK characters. Null when no installed face has it.
    FontPtr FallbackFor(char32_t character, FontImpl* like);
    // The same family in another weight or slant when it is installed; null otherwise.
    FontPtr StyleVariant(FontImpl& font, bool bold, bool italic);

    // Embedding state of an installed face (created empty on first use).
    EmbeddedFace& EmbeddingOf(const SystemFont& font);
    // Called when the font object of an embedded face was written, so that page text read back in
    // that font is matched with the face.
    void RecordEmbeddedObject(const std::shared_ptr<SystemFont>& font, int objectNumber);
    // Called when the font object written for a face is gone from the document (a save dropped
    // it as unused and the document was taken up from that file): the face is embedded afresh
    // next time.
    void ForgetEmbedding(const SystemFont& font);
    // The object numbers of the Type0 font dictionaries written for installed faces.
    std::set<int> EmbeddedObjects() const;

private:
    FontPtr LoadFace(const FontFileRef& file);

    std::map<std::pair<std::string, int>, FontPtr> m_faces;
    std::map<int, FontPtr> m_documentFonts;  // by font dictionary object number
    std::map<const void*, FontPtr> m_directFonts;  // font dictionaries held directly in resources
    struct Fallback {
        SystemFontQuery query;  // mustCover left out
        FontPtr font;
    };
    std::vector<Fallback> m_fallbacks;
    std::map<const SystemFont*, EmbeddedFace> m_embedded;
};

}  // namespace orvend::engine
