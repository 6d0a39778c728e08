#pragma once
// Internal to the engine: where the glyphs of one text-showing operation land, computed the way
// MuPDF's interpreter places them (advances from the font's widths, character and word
// spacing, horizontal scaling, rise, TJ numbers, vertical writing), and removing glyphs from an
// operation without moving the glyphs that stay.
#include <mupdf/fitz.h>

#include <cstddef>
#include <functional>
#include <utility>

#include "engine/content/ContentState.h"

namespace orvend::engine::content {

struct GlyphPlacement {
    size_t item = 0;  // index of the TJ item holding the code
    size_t offset = 0;  // byte offset of the code in that item
    int length = 0;  // bytes of the code
    unsigned code = 0;
    int cid = -1;  // -1: the font's encoding has no glyph for the code (nothing is drawn)
    int unicode = 0;  // the first Unicode character the code stands for (0xFFFD when unknown)
    // Glyph space (1 unit = the em) to text space after the text matrix: the glyph's origin is
    // (0, 0) under it. Apply the CTM for user-to-page space.
    fz_matrix trm = fz_identity;
    float advance = 0;  // the glyph's width in em units (vertical writing: its height)
    bool vertical = false;
    // How far the text matrix moves (in text space, before it) after this code: the advance
    // with character spacing, word spacing and scaling; along y in vertical writing.
    float move = 0;
};

// Lays out show with params; calls glyph (when given) for every code in order and returns the
// text matrix after the operation. Codes the font cannot encode are reported with cid -1.
fz_matrix LayoutShow(const TextParams& params, const TextShow& show,
                     const std::function<void(const GlyphPlacement&)>& glyph = {});

// The box of one glyph in user space (ctm applied): its advance across, the font's descender to
// ascender up (vertical writing: the advance down, the em across).
fz_rect GlyphBox(const TextParams& params, const GlyphPlacement& glyph, const fz_matrix& ctm);

// The user-space bounds (ctm applied) of all glyphs of show; empty when it has none.
fz_rect ShowBounds(const TextParams& params, const TextShow& show, const fz_matrix& ctm);

// The number of glyph codes of show (codes with cid -1 included).
int CountCodes(const TextParams& params, const TextShow& show);

// Removes the codes first … first + count - 1 (in the order LayoutShow reports them) from show,
// putting in their place a TJ number that moves the following glyphs as far as the removed ones
// did, so that nothing else moves. False (show unchanged) for a range outside the show or a
// font size or scaling of 0, which no number can make up for.
bool RemoveCodes(const TextParams& params, TextShow& show, int first, int count);

// True when show draws nothing (no codes left).
bool ShowIsEmpty(const TextShow& show);

}  // namespace orvend::engine::content
