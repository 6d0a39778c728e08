#pragma once
// The faces a Word document names for the fonts of a PDF. A PDF's fonts travel inside it; a
// document only names its faces, and an office suite without a named face sets the text in its
// own default (LibreOffice took DejaVu Sans, a fifth wider than a book's Caslon), so the lines
// wrap more often and every page runs over onto the next. Latin text is therefore named in one of
// the three faces that Word has and for which LibreOffice ships faces of the same widths; Chinese,
// Japanese and Korean text keeps the PDF's own family name, which the office suite looks for first.
#include <string>

namespace WordFonts {

// The face for Latin text set in family (the PDF's family name without its subset tag);
// fixedPitch: the font's letters are all of one width.
std::string LatinFace(const std::string& family, bool fixedPitch);

} // namespace WordFonts
