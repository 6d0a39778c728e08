#pragma once
// Internal to the engine: the appearances MuPDF makes for display on a document handle.
//
// MuPDF 1.21 makes an appearance for every annotation without one of its own when it loads the
// annotation's page (notes, markups, form fields written without /AP). What it makes, and the
// annotation dictionaries it writes it into, live in a second cross-reference table of the handle
// (its "local" table), as long as the file's own table (40 bytes an object: 2.7 MB for a book of
// 68,000 objects, all written when made). MuPDF keeps that table for the handle's life, or until
// the document is changed, and makes it anew from nothing whenever it is missing.
//
// The table can go while the pages stay open: an annotation names its dictionary by object
// number, and with the table gone that number is the file's dictionary again, without the
// appearance made for it; MuPDF makes it anew (in a new table) the next time the page is brought up
// to date, which the engine does before it draws a page's annotations. Only an annotation whose
// dictionary is written directly into its page's /Annots holds its changed dictionary itself, naming
// objects of the table by numbers a new table would give to other objects: while a page with one is
// open, the table stays.
#include <mupdf/pdf.h>

namespace orvend::engine {

class LocalAppearances {
public:
    // Drops the handle's table of appearances made for display, with the fonts and objects MuPDF
    // keeps for them, unless an open page holds anything of it. Called on the thread that uses the
    // handle, outside any MuPDF operation. Whether it dropped one.
    static bool DropUnheld(fz_context* ctx, pdf_document* doc);
    // Whether the handle holds such a table now.
    static bool Held(pdf_document* doc) { return doc && doc->local_xref; }
};

}  // namespace orvend::engine
