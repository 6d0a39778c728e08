#pragma once
// Internal to the engine: what the paragraph commit needs of the page objects. It finds the
// glyphs of a paragraph among the page's text objects (PageGlyphs), removes them
// (PageObjectImpl::RemoveGlyphCodes, inside PageObjectList::BeginBatch/EndBatch so the page is
// written once), and puts the new text in as new text objects (NewTextObject, then
// IPD_Page::InsertObject).
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <vector>

#include "engine/content/ContentState.h"

namespace orvend::engine::content {

class PageObjectImpl;
class PageObjectList;

// One glyph code of a text object of the page, in page space.
struct PageGlyph {
    int object = 0;  // index of the text object in the page's list
    int code = 0;  // index of the code within the object (PageObjectImpl::RemoveGlyphCodes)
    int unicode = 0;  // 0xFFFD when the font does not say
    fz_point origin = {0, 0};  // the glyph's origin on the baseline
    fz_rect box = fz_empty_rect;  // advance × ascender to descender
    bool drawn = false;  // false for codes the font has no glyph for
};

// Every glyph code of the page's text objects, in painting order. Text inside form XObjects is
// not among them: a form is one object, whose text cannot be edited from the page.
std::vector<PageGlyph> PageGlyphs(PageObjectList& list);

// A new free text object drawing items (codes of font and TJ numbers) with font at size from the
// text matrix tm (page space: the CTM is the identity), filled with fill. font is a font
// dictionary of doc; it is loaded for its metrics. Null when the font cannot be loaded.
PageObjectImpl* NewTextObject(pdf_document* doc, pdf_obj* font, float size, const fz_matrix& tm,
                              std::vector<TextItem> items, const Colour& fill);

// The same as the data of an object (for recycling an object the caller already has); false when
// the font cannot be loaded.
bool NewTextData(pdf_document* doc, pdf_obj* font, float size, const fz_matrix& tm, std::vector<TextItem> items,
                 const Colour& fill, ObjectData* out);

// The font as MuPDF loads it for the dictionary or reference (a new reference), or null; apart,
// so that no C++ object of the caller lives across MuPDF's error handling.
pdf_font_desc* LoadFont(fz_context* ctx, pdf_document* doc, pdf_obj* font);

}  // namespace orvend::engine::content
