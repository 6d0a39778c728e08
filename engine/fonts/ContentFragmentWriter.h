#pragma once
// Internal to the engine: turns a text fragment into content-stream operators and makes sure the
// fonts it names exist in the document and in a resource dictionary.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/fonts/TextFragment.h"

namespace orvend::engine {

class FontRegistry;

class ContentFragmentWriter {
public:
    // Resource name of a run's font (without the slash).
    using FontNamer = std::function<std::string(const FontImpl&)>;

    // The fragment as content-stream operators, wrapped in q ... Q so that it leaves the
    // graphics state as it found it: each run as BT, Tf, Tm, TJ (codes as hex strings, the gaps
    // between the fonts' own advances and the laid-out positions as TJ numbers), ET, with its
    // colour (rg, and RG/w/Tr for outlined or synthesised bold text); underlines as filled
    // rectangles.
    static std::string Write(const TextFragment& fragment, const FontNamer& fontName);

    // Gives every font of the fragment a font object in the document that holds the glyphs the
    // fragment uses (installed faces are embedded as subsets, or their subset is extended) and
    // an entry in the resource dictionary's /Font (an existing entry for the same object is
    // reused; new ones are named "OrvF1", "OrvF2" ... avoiding names in use). Returns the name
    // of each font, or an empty map when a font cannot be written (the resource dictionary is
    // then unchanged, though subsets made on the way stay in the document unused).
    static std::map<const FontImpl*, std::string> BindFonts(fz_context* ctx, pdf_document* doc, FontRegistry& registry,
                                                            pdf_obj* resources, const TextFragment& fragment);

    // The font object of every font of the fragment, holding the glyphs the fragment uses
    // (installed faces are embedded as subsets, or their subset is extended): new references for
    // the caller to drop, in the order the runs first name them; empty when a font cannot be
    // written.
    static std::vector<std::pair<FontPtr, pdf_obj*>> FontObjects(fz_context* ctx, pdf_document* doc,
                                                                 FontRegistry& registry, const TextFragment& fragment);
};

}  // namespace orvend::engine
