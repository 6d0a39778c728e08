#pragma once
// Internal to the engine: the objects a MuPDF document handle keeps parsed.
//
// MuPDF keeps every object it parses in the handle's cross-reference table until the handle goes:
// each page read leaves its dictionary, its content streams' dictionaries, its resources and its
// fonts' dictionaries behind, so a handle that pages through a book ends up holding the objects of
// every page it read. Once a page is done with, what nothing holds any more can be dropped and read
// from the file again when it is asked for; what is read again so stays (with a pace). The page tree's
// nodes, the pages' own dictionaries among them, stay: MuPDF reads them to find any page.
//
// Only a document that is its file as read may be cleared so: an object changed in memory lives
// only in the handle (MuPDF does not drop one whose stream was replaced, but a changed dictionary
// would be read back from the file as it was, the edit lost), and a repair mends objects in memory
// without counting them as changes. Every call is made on the thread that uses the handle, never
// while that thread holds an object of the document borrowed rather than kept.
#include <mupdf/pdf.h>

#include <cstddef>
#include <vector>

namespace orvend::engine {

class ParsedObjectCache {
public:
    // How often a handle's owner sweeps, kept by the owner between its calls. A sweep visits
    // every entry of the cross-reference table, so a handle of a large file sweeps after every
    // few pages it is done with (one sweep per 4,096 entries of the table): the sweeps of the
    // text of a 10,000-page book cost a tenth of its extraction when made after every page. The
    // objects read out of a compressed object stream go only every eighth sweep: reading one of
    // them again parses the whole stream (a hundred objects or more), which after every page
    // was a third of the text extraction of a 36-page texinfo manual.
    // An object a sweep dropped and a later sweep finds read again is one that pages share (a
    // font's encoding, resources every page names): it stays from then on, so that a loop over the
    // pages does not parse it again for each of them.
    struct Pace {
        int pagesSinceSweep = 0;
        int sweepsSinceObjectStreams = 0;
        // Whether the sweeps keep font dictionaries parsed, up to kKeptFonts of them, and how
        // many they keep. MuPDF reads a font's dictionary again every time a page selects the
        // font, before it finds the font it made in its store: dropped at every sweep, the
        // dictionaries (with their widths, 225 numbers each in pdfTeX's fonts) of a small file
        // that sets every page in a hundred fonts were parsed again for every page, an eighth of
        // its text extraction.
        bool keepFonts = false;
        int fontsKept = 0;
        std::vector<bool> dropped;  // by object number: dropped by a sweep of this pace
    };
    // At most this many font dictionaries are kept parsed for a handle's life (about 11 kB each
    // with their widths).
    static constexpr int kKeptFonts = 256;
    // The pace of a handle read for its text, where every page selects its fonts again.
    static Pace KeepingFonts()
    {
        Pace pace;
        pace.keepFonts = true;
        return pace;
    }

    // Keeps what the handle has parsed so far for the handle's life: called once after opening,
    // so the catalogue, the page tree's root and what opening read are not read again and again.
    static void KeepParsedSoFar(fz_context* ctx, pdf_document* doc);
    // Drops the objects parsed since that nothing else holds (a live page holds its annotations';
    // the fonts and images made from them stay in MuPDF's store, found again by object number),
    // but for the page tree's nodes, kept for the handle's life from then on; only when the
    // document is its file: read from a file, not repaired, not being saved, nothing changed in
    // memory. With a pace, a page done with counts and the sweep waits as the pace says; without
    // one, every object unheld goes now. Whether it dropped.
    static bool DropUnheld(fz_context* ctx, pdf_document* doc, Pace* pace = nullptr);
    // Drops the dictionaries of the pages not open that nothing else holds, kept until now for
    // finding pages: for a handle that finds its pages without MuPDF's walk of the page tree
    // (FlatPageTree), once it is done with them for a while (the view stood still). Whether it
    // dropped any.
    static bool DropClosedPages(fz_context* ctx, pdf_document* doc);
    // How many objects the handle holds parsed.
    static size_t Count(pdf_document* doc);
};

}  // namespace orvend::engine
