#pragma once
// Text whose font maps its glyphs to Unicode with the bytes of each character swapped: some
// producers write the map's UTF-16 low byte first, so "Black" reads "䈀氀愀挀欀". A character is
// read swapped only when the font's own Unicode table gives its glyph for the swapped character
// and not for the written one, so that text really in the characters U+xx00 (CJK among them)
// stays as written.
#include <mupdf/fitz.h>

namespace orvend::engine {

// A copy of text with such characters swapped back; null when none is (the text is right).
// Throws MuPDF errors.
fz_text* UnswappedText(fz_context* ctx, const fz_text* text);

// Makes the structured-text device read such characters swapped back: every text of the page is
// read through it, for copying, finding and converting alike.
void ReadUnswapped(fz_device* stextDevice);

}  // namespace orvend::engine
