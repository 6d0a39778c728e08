#pragma once
// Fixtures of the annotation drawing tests: a page with one annotation of each kind (made through
// the engine, with appearance streams, or written by hand without any), the page drawn through
// the viewer's tile path, and the same page drawn by `mutool draw` for comparison.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/PDSDK.h"
#include "tests/engine/RenderFixtures.h"

namespace orvend::test {

// The fixture page: 360 × 270 points, which is 480 × 360 pixels at 96 dpi exactly. Three lines
// of Helvetica text for the text markups.
constexpr float kFixtureWidth = 360;
constexpr float kFixtureHeight = 270;

// One annotation of every kind the engine makes (1 to 14), a popup for the note, a hidden and a
// no-view square, all with appearances made by the engine, written to path (qpdf checks it).
void WriteEngineAnnotatedPdf(const std::string& path);

// The bytes of a PDF whose page carries annotations of every kind MuPDF can draw (the engine's
// fourteen, a stamp, a file attachment, an open popup, a hidden and a no-view square) and not one
// appearance stream.
std::string AnnotationsWithoutAppearancesPdf();

// The page drawn the way the page view draws it: a viewer at dpi, one page shown at zoom 1 in a
// window of exactly its size, its pieces rendered by the workers, the back buffer copied out.
// With edit, the page is drawn, edit runs on the viewer and the page object the viewer drew, and
// the page is drawn again.
using ViewerEdit = std::function<void(IPD_Viewer& viewer, IPD_Page& page)>;
EngineRef<IPD_DIBitmap> RenderThroughViewer(IPD_Document* document, int pageIndex, int dpi,
                                            const ViewerEdit& edit = nullptr);

// An RGB picture read from `mutool draw`.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // R, G, B per pixel, rows top to bottom
};

bool MutoolAvailable();
// Page pageIndex (from 0) of the file drawn by `mutool draw -r dpi`; empty when it failed.
RgbImage RenderWithMutool(const std::string& pdfPath, int pageIndex, int dpi, const std::string& scratchDir);

// How a rendering differs from the reference: the pixels with a channel more than tolerance
// apart, and the largest channel difference.
struct PixelDifference {
    bool sameSize = false;
    int differing = 0;
    int largest = 0;
};
PixelDifference Compare(const IPD_DIBitmap& ours, const RgbImage& reference, int tolerance);

// How many pixels of the rectangle (left, top, right, bottom in pixels) are not white.
int InkedPixels(const IPD_DIBitmap& bitmap, int left, int top, int right, int bottom);

}  // namespace orvend::test
