#pragma once
// Internal to the engine: image files in and out of page objects.
#include <mupdf/fitz.h>

#include <string>

namespace orvend::engine::content {

// Largest image file read (bytes) and largest picture (pixels): bounds for what a user or the
// clipboard may hand over.
constexpr long long kMaxImageFileBytes = 256LL * 1024 * 1024;

// The image in the file at path (PNG, JPEG, TIFF, BMP, GIF, JPX, PNM ...), checked against the
// bounds above before it is decoded. Returns a new reference, or null. Never throws.
fz_image* LoadImageFile(fz_context* ctx, const std::string& path);

// The same for bytes in memory.
fz_image* LoadImageBuffer(fz_context* ctx, const unsigned char* data, size_t length);

// Writes the picture of image as a page shows it (decode array, colour space, mask and soft
// mask applied; an image mask painted in maskColour, RGB 0…1) to path in the format of its
// extension: ".png" PNG, ".jpg"/".jpeg" JPEG (a JPEG-stored image without mask is written
// with its own bytes), ".bmp" BMP, else PNG. False on failure (no file is left behind).
bool SaveImageFile(fz_context* ctx, fz_image* image, const float maskColour[3], const std::string& path);

// Writes the picture for the edit clipboard: an image stored as a plain JPEG with its own bytes,
// anything else as PNG with alpha (the reader recognises the format by its bytes).
bool SaveImageForTransfer(fz_context* ctx, fz_image* image, const float maskColour[3], const std::string& path);

// Whether the picture is stored as a plain grey or RGB JPEG (SaveImageFile writes its own bytes).
bool IsPlainJpegImage(fz_context* ctx, fz_image* image);

// Whether ctm (device space, y down, the image's first row at the unit square's top) draws the
// picture upright: neither turned, mirrored nor skewed.
bool IsUpright(fz_matrix ctm);
// Whether it draws it turned or mirrored by right angles only (no skew).
bool IsRightAngled(fz_matrix ctm);

// Writes the picture as the page draws it with ctm: turned, mirrored or skewed as it shows, at
// about its own resolution, as SaveImageForTransfer does (an upright one exactly so). A turned
// plain JPEG is written as a JPEG again when turned by right angles; anything else as PNG with
// alpha (a skewed picture's corners transparent). One the page paints half transparent (opacity
// under 1, its constant alpha) is written as PNG with that share of its alpha. DrawnImageExtension
// gives the extension that goes with the format written (".jpg" or ".png").
bool SaveDrawnImage(fz_context* ctx, fz_image* image, const float maskColour[3], fz_matrix ctm, const std::string& path,
                    float opacity = 1);
std::string DrawnImageExtension(fz_context* ctx, fz_image* image, fz_matrix ctm, float opacity = 1);

// The lower-case extension of path with its dot ("" when none).
std::string ExtensionOf(const std::string& path);

}  // namespace orvend::engine::content
