#pragma once
// Documents for the page-object tests: hand-written PDFs of the constructs that are hard to
// round-trip, the committed documents of tests/data/content, and a book made by the benchmark
// script; plus rendering and pixel comparison.
#include <cstdint>
#include <string>

#include "engine/PDSDK.h"

namespace orvend::test {

// A page of form XObjects: one form drawn many times at different scales and turns, forms
// inside forms, a turned form (/Matrix), a transparency group and text inside forms.
std::string FormsPdf();

// Two pages (sharing one resource dictionary) with what a content stream can hold beyond plain
// text and paths: clips spanning several objects and nested clips, tiling and shading patterns,
// sh with a clip, Separation and Indexed colour, a soft mask set under one CTM and used under
// another, transparency, inline images (RGB, an image mask, named Indexed and Separation spaces,
// an inline Indexed space, an inverted Decode), text
// clipping (render mode 7), stroked text, character and word spacing, scaling, rise, ' and ",
// a font set by an ExtGState, a Type 3 font, vertical writing with an embedded font, marked
// content (an MCID, a hidden optional-content layer, an artifact), MP and DP, BX/EX, ri and i,
// a transparency-group form; the second page is turned and drawn under a scaling CTM.
std::string HardCasesPdf();

// Pages of optional content a rewrite must keep hidden or shown as it was, under a catalogue whose
// default configuration turns one group OFF and leaves another ON: a black bar with white text in
// the OFF group (as marked content, inside q/Q, across q/Q, nested in a tagged span, left open at
// the end of the stream, through a named and an inline membership dictionary), text in the OFF
// group in a text object of its own, the same in the ON group, form and image XObjects with /OC,
// marked content begun and ended inside one text object (a mark point in it too), and resources
// inherited from the page tree.
std::string OptionalContentPdf();
// One page that draws the image XObject /Im through the ExtGState /G uses times.
std::string ManyUsesOfOneResourcePdf(int uses);
// One page: an optional-content group off by default, begun before a text object and ended
// inside it, so MuPDF draws all of its text "SECRET SHOWN" (at 110, 612; Helvetica 14).
std::string CrossingMarkParagraphPdf();

// Writes bytes to folder/name and returns the path.
std::string WriteFixture(const std::string& folder, const std::string& name, const std::string& bytes);

// tests/data/content/<name>.
std::string DataFile(const std::string& name);

// A book of pages pages written by bench/make_bench_pdfs.py into folder; "" when it failed.
std::string MakeBook(const std::string& folder, int pages);

// A PNG of width × height pixels in one RGB colour (0xRRGGBB); returns path.
std::string WriteSolidPng(const std::string& path, int width, int height, uint32_t rgb);

// The page drawn at dpi into a new white bitmap (rotation applied).
IPD_DIBitmap* RenderAt(IPD_Page* page, int dpi);

// Pixels whose largest channel difference exceeds tolerance, per million pixels (1e6 when the
// sizes differ).
double DifferingPerMillion(IPD_DIBitmap* a, IPD_DIBitmap* b, int tolerance);

}  // namespace orvend::test
