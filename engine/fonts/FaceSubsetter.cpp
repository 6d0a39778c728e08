#include "engine/fonts/FaceSubsetter.h"

#include <hb-subset.h>

namespace orvend::engine {

std::string SubsetFace(hb_face_t* face, const std::set<unsigned>& glyphs, const std::set<char32_t>& codePoints,
                       const FaceSubsetOptions& options)
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return {};
    const unsigned glyphCount = hb_face_get_glyph_count(face);
    hb_set_t* glyphSet = hb_subset_input_glyph_set(input);
    hb_set_add(glyphSet, 0);
    for (unsigned glyph : glyphs) {
        if (glyph < glyphCount)
            hb_set_add(glyphSet, glyph);
    }
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (char32_t c : codePoints)
        hb_set_add(unicodes, c);
    unsigned flags = HB_SUBSET_FLAGS_RETAIN_GIDS;
    if (!options.keepHinting)
        flags |= HB_SUBSET_FLAGS_NO_HINTING;
    if (options.keepGlyphNames)
        flags |= HB_SUBSET_FLAGS_GLYPH_NAMES;
    hb_subset_input_set_flags(input, flags);
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "EBDT", "EBLC", "EBSC",
                            "CBDT", "CBLC", "sbix", "SVG ", "COLR", "CPAL", "hdmx", "VDMX", "LTSH", "DSIG",
                            "vhea", "vmtx", "VORG", "gasp", "PCLT", "morx", "kerx", "STAT", "meta"})
        hb_set_add(dropped, hb_tag_from_string(tag, 4));
    if (options.keepHinting)
        hb_set_del(dropped, hb_tag_from_string("gasp", 4));

    hb_face_t* subset = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    if (!subset)
        return {};
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string bytes = data ? std::string(data, length) : std::string();
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return bytes;
}

}  // namespace orvend::engine
