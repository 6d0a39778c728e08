#pragma once
// Reads one page of a PDF for the converters that lay it out anew (PDF to Word, PDF to HTML): its
// paragraphs in reading order (columns one after the other) with their fonts, sizes, bold and
// italic, each line's box too, a heading or a list item the page's analysis joined to the lines
// around it cut off as a paragraph of its own; its pictures, the annotations it shows and its
// figures drawn with paths, written as files; and the lines its filled-in form fields show.
// Glyphs without Unicode are left out but counted. Places are in points on the page as shown (its
// rotation applied), from its upper-left corner, y downwards.
#include "engine/EngineRef.h"
#include "service/DocxWriter.h"
#include "service/WordOcr.h"
#include "service/WordPageLayout.h"

#include <string>
#include <vector>

class IPD_Page;

namespace PdfPageReading {

// One page as read; a page whose text cannot be read is an empty page of its size, so that the
// pages after it keep their places.
struct PageRead {
    float width = 612, height = 792;
    std::vector<WordPageLayout::Piece> text, pictures;
    std::vector<WordPageLayout::Piece> fields;  // the lines filled-in form fields show
    WordOcr::CharacterCount count;  // of its text, glyphs without Unicode included
    std::string recognised;  // the TSV Tesseract writes when the text is read from the page's picture
    float pointsPerPixel = 0;
    int turns = 0;  // quarter turns clockwise it was read turned by beyond the page as shown
};

// The PDF at input opened for reading; null, with error set to the reason, when it cannot be.
EngineRef<IPD_Document> OpenDocument(const std::string& input, std::string& error);

// The page (index from 0) read; its pictures are written into folder as "page<n>-…". Text the
// page does not show is left out, or kept in runs marked hidden (a scan's recognised text, which
// a reader finds and copies though it shows the scan). uprightText: a page whose text is mostly set
// sideways (a wide table printed turned on a tall page) is read turned so that its text is upright,
// its size, places and pictures turned with it. figuresAsDrawings: the figures drawn with paths are
// written as SVG drawings (for a browser), not as pictures; as pictures, a thin rule under a run of
// upright text (a link's underline) is no figure but that run's underline.
PageRead ReadPage(IPD_Page* page, int index, const std::string& folder, bool keepHidden = false, bool uprightText = false,
                  bool figuresAsDrawings = false);

// Puts each piece (a picture, a form field's line) among the text pieces where it is read: before
// the first piece below its top edge that stands over or under it, else before the first piece
// below its top edge.
void PlaceAmongText(std::vector<WordPageLayout::Piece>& pieces, std::vector<WordPageLayout::Piece> pictures);

// Whether a line begins with a list item's mark: a bullet, a dash or a star followed by a space,
// or a number or a letter with a full stop or a bracket followed by a space (a bullet needs none).
bool StartsListItem(const std::string& line);

// Whether a line set in format after the line of runs begins a paragraph of its own: a list
// item, the line after a heading (bold or larger than it) or after a contents list's entry (a
// leader to a page number), or a heading (larger than the line before). Word processors set such lines as paragraphs that the page's analysis may join.
bool StartsParagraph(const std::vector<DocxWriter::Run>& before, const DocxWriter::Run& format, const std::string& line);

// Appends a line's runs to the runs of the lines before it, as lines of one paragraph join: a space
// between them, none between CJK characters, and a word a hyphen broke made whole.
void AppendLine(std::vector<DocxWriter::Run>& joined, const std::vector<DocxWriter::Run>& line);

} // namespace PdfPageReading
