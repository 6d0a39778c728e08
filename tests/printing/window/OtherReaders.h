#pragma once
// Printed files read by the readers a printer's filters use, not by our engine: Ghostscript
// (gs) and Poppler (pdftoppm, pdftotext), run as programs.
#include <QImage>
#include <QString>
#include <QStringList>

namespace printtest {

// A page (0-based) of a PDF file drawn at dpi over white, by Ghostscript or by Poppler; a null
// picture when the program fails.
QImage GhostscriptPage(const QString& path, int index, int dpi);
QImage PopplerPage(const QString& path, int index, int dpi);

// The words of a page as pdftotext reads them, in its reading order.
QStringList PopplerWords(const QString& path, int index);

// The number of pages as Poppler counts them (pdfinfo); -1 when it cannot read the file.
int PopplerPageCount(const QString& path);

// How far two drawings of one sheet disagree where there is ink: among the pixels dark in
// either picture (some channel below 160), the share that differ by more than a quarter of the
// scale in some channel, after both are blurred over 3 × 3 pixels so that the readers' own
// anti-aliasing does not count. Pictures whose sizes differ by a pixel are compared on their
// common part; 1 when they differ more or are null.
double InkMismatch(const QImage& a, const QImage& b);

// Fixtures typeset by real programs, each into folder, each returning its path or "" (with the
// program's complaint on stderr):
// a two-column paper by groff's PDF device with its Type 1 fonts embedded;
QString TypesetWithGroffPdf(const QString& folder);
// the same paper through groff's PostScript and Ghostscript's ps2pdf (CFF fonts, Type 1C);
QString TypesetWithPs2Pdf(const QString& folder);
// a report written by LibreOffice (TrueType fonts);
QString TypesetWithLibreOffice(const QString& folder);
// a page of Chinese and Latin text drawn by librsvg and cairo (a CID TrueType font).
QString TypesetWithCairo(const QString& folder);

}  // namespace printtest
