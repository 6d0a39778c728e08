#pragma once
// Page 1 of a file drawn by MuPDF's, Poppler's and Ghostscript's own command-line tools, so that
// what we write is checked the way other programs read it, not only through our engine.
#include <cstdint>
#include <string>
#include <vector>

namespace orvend::test {

enum class Reader { MuPdf, Poppler, Ghostscript };
inline constexpr Reader kEveryReader[] = {Reader::MuPdf, Reader::Poppler, Reader::Ghostscript};

const char* ReaderName(Reader reader);

// A grey picture, one byte a pixel, rows from the top.
struct GreyRaster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Page 1 of path drawn by the reader's tool at dpi (mutool draw, pdftoppm, gs); empty when the
// tool failed. The picture is written beside path.
GreyRaster DrawFirstPage(Reader reader, const std::string& path, int dpi);

// The share of pixels darker than mid-grey in the rectangle of pixels [left, right) × [top, bottom).
double DarkShare(const GreyRaster& raster, int left, int top, int right, int bottom);

}  // namespace orvend::test
