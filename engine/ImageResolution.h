#pragma once
// Internal to the engine: whether the bytes of a picture file record a resolution of their own.
#include <cstddef>

namespace orvend::engine {

// True when the file states its pixel density: a PNG's pHYs chunk in metres, a JPEG's JFIF
// header with a unit, a TIFF's XResolution tag, a BMP's pixels per metre. MuPDF reads those values,
// but gives 96 dpi for a file that states none, and 96 dpi is also what many files do state.
bool RecordsResolution(const unsigned char* data, size_t length);

}  // namespace orvend::engine
