#pragma once
// Text of a page that cannot be read from its fonts, for PDF to Word. A font without a usable
// map to Unicode gives its glyphs as U+FFFD; such a page's text is recognised from its picture by
// Tesseract instead (its TSV output: words with their boxes, lines and paragraphs), as the OCR
// conversion does.
#include "service/WordPageLayout.h"

#include <string>
#include <vector>

namespace WordOcr {

// Whether most of the pieces' text is characters whose font gave no Unicode (a page of them came
// out as rows of "�" that ran over onto a second page).
bool Unreadable(const std::vector<WordPageLayout::Piece>& pieces);

// The paragraphs Tesseract found (its TSV), as pieces on the page as shown: pixel p of the
// picture lies at p * pointsPerPixel points. Each line is a piece of the paragraph's lines too.
std::vector<WordPageLayout::Piece> PiecesOfTsv(const std::string& tsv, float pointsPerPixel);

} // namespace WordOcr
