#pragma once
// Internal to the engine: before a save, takes the fonts this engine embedded for new text out of
// the font resources of the pages whose content no longer shows text in them (text typed and then
// undone or deleted), so that the save leaves their programs out instead of carrying them along
// unused. A page whose content cannot be read with certainty keeps its fonts.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace orvend::engine {

class FontRegistry;

class EmbeddedFontPruner {
public:
    // Never throws; returns how many resource entries were taken out.
    static int DropUnused(fz_context* ctx, pdf_document* doc, const FontRegistry& registry);
};

}  // namespace orvend::engine
