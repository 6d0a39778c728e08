#pragma once
// Internal to the engine: the objects a MuPDF document handle keeps parsed.
//
// MuPDF keeps every object it parses in the handle's cross-reference table until the handle goes:
// each page read leaves its dictionary, its content streams' dictionaries, its resources and its
// fonts' dictionaries behind, so a handle that pages through a book ends up holding the objects of
// every page it read. Once a page is done with, what nothing holds any more can be dropped and read
// from the file again when it is asked for (a page read again is parsed again). The page tree's
// nodes, the pages' own dictionaries among them, stay: MuPDF reads them to find any page.
//
// Only a document that is its file as read may be cleared so: an object changed in memory lives
// only in the handle (MuPDF does not drop one whose stream was replaced, but a changed dictionary
// would be read back from the file as it was, the edit lost), and a repair mends objects in memory
// without counting them as changes. Every call is made on the thread that uses the handle, never
// while that thread holds an object of the document borrowed rather than kept.
#include <mupdf/pdf.h>

#include <cstddef>

namespace orvend::engine {

class ParsedObjectCache {
public:
    // Keeps what the handle has parsed so far for the handle's life: called once after opening,
    // so the catalogue, the page tree's root and what opening read are not read again and again.
    static void KeepParsedSoFar(fz_context* ctx, pdf_document* doc);
    // Drops the objects parsed since that nothing else holds (a live page holds its annotations';
    // the fonts and images made from them stay in MuPDF's store, found again by object number),
    // but for the page tree's nodes, kept for the handle's life from then on; only when the
    // document is its file: read from a file, not repaired, not being saved, nothing changed in
    // memory. Whether it dropped.
    static bool DropUnheld(fz_context* ctx, pdf_document* doc);
    // How many objects the handle holds parsed.
    static size_t Count(pdf_document* doc);
};

}  // namespace orvend::engine
