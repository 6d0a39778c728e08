#pragma once
#include <cstdint>

// The resolution a picture file records (UTF-8 path), in dots per inch across and down: PNG
// (pHYs), JPEG (JFIF density), TIFF (XResolution, YResolution) and BMP (pixels per metre). Returns
// 1, or 0 with both set to 0 when the file records none, cannot be read or the engine is not
// loaded. Values far outside what scanners and screens use are brought into range with their
// ratio kept, as MuPDF does when it places a picture.
int PDSDK_GetImageFileResolution(const char* path, float* xdpi, float* ydpi);

class IPD_DIBitmap;

// Writes the bitmap as an 8-bit RGB PNG file (UTF-8 path) through MuPDF's PNG writer, the same
// encoding `mutool draw` gives, recording dpi as its resolution. Rows are converted and encoded a
// band at a time, so no second copy of the picture is made; a pixel that is not opaque is
// written as it shows on white. Returns 0, or PD_ERROR (what was written up to the failure stays
// at path: callers write to a temporary name and move it into place).
int PDSDK_SaveBitmapAsPng(const IPD_DIBitmap* bitmap, int dpi, const char* path);
// The same from width × height pixels of 3 bytes, R, G, B, rows of width × 3 bytes (what
// IPD_RenderContext::RenderRgb draws), handed to the writer as they are. PD_ERROR also for null
// pixels or a size below 1.
int PDSDK_SaveRgbAsPng(const uint8_t* rgb, int width, int height, int dpi, const char* path);
