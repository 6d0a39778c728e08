#pragma once
// Small PDF icon files made in the tests: one page per state, each page a different colour, so
// that a test can tell from the pixels which page landed in which result.
#include <QColor>
#include <QImage>
#include <QString>

namespace orvend::test {

// The colour of page i of the generated icons (red, green, blue, yellow, magenta, cyan, …).
QColor IconPageColor(int pageIndex);

// Whether the middle pixel of image is colour, within a few steps of rounding.
bool IsColour(const QImage& image, QColor colour);

// Writes a PDF of pageCount 24 × 24 pt pages to path. With fullPage each page is filled with its
// colour; otherwise only the middle square (6..18 pt) is, and the rest stays empty.
bool WriteIconPdf(const QString& path, int pageCount, bool fullPage = true);

// Encrypts a PDF with qpdf (AES-256, user password "user"); false when qpdf fails.
bool EncryptWithQpdf(const QString& input, const QString& output);

// The folder that the build fills with the skin pictures (<build>/share/orvendpdf/Skins/).
QString BuiltSkinDir();

// Makes sure the engine is loaded (icons render through it).
void LoadEngineOnce();

}  // namespace orvend::test
