#pragma once
// Internal to the engine: how much of an image MuPDF decodes when only a part of it is drawn.
//
// The viewer draws a page in pieces of 512 × 512 pixels, the progressive renderer in bands; each
// piece or band asks MuPDF for the part of an image it shows. MuPDF's codecs for JPEG, Flate and
// the others decode row after row from the top, so a part costs nearly as much as the rows above
// it plus itself, and the parts of one image were decoded once per piece: a photograph filling a
// page took about six whole decodes to show. Decoded whole, the image is kept in MuPDF's store and
// every further piece takes it from there.
//
// The subsampling that MuPDF chooses for the size drawn (JPEG by powers of two in the decoder
// itself) is kept: only the area grows. An image whose whole subsampled decode would exceed
// kWholeImageBytes (a very large image seen close up) is decoded by the area asked for, as MuPDF
// does by default.
#include <mupdf/fitz.h>

#include <cstddef>

namespace orvend::engine {

constexpr size_t kWholeImageBytes = 16u << 20;

// fz_tune_image_decode's callback: widens subarea to the whole image (w × h) unless the decode,
// subsampled by 2^l2factor, would take more than kWholeImageBytes.
void ChooseImageDecodeArea(void* arg, int w, int h, int l2factor, fz_irect* subarea);

// Installs ChooseImageDecodeArea on the context (and the clones made from it later).
void UseImageDecodePolicy(fz_context* ctx);

}  // namespace orvend::engine
