#pragma once
// Test PDFs for the rendering tests, written through MuPDF's PDF API, and small holders.
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

namespace orvend::test {

struct TestPageSpec {
    float width = 200;
    float height = 100;
    int rotate = 0;  // the page's /Rotate in degrees
    std::string content;  // content stream; /F1 is Helvetica
    // A blue-bordered yellow square annotation at x 120–180, y 20–80 measured from the page's top.
    bool squareAnnotation = false;
};

// A fresh temporary folder, removed with everything in it when the holder goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Writes a PDF with these pages to path; returns path.
std::string WriteTestPdf(const std::string& path, const std::vector<TestPageSpec>& pages);

// Pixel (x, y) as 0xAARRGGBB (premultiplied values).
uint32_t PixelAt(const IPD_DIBitmap& bitmap, int x, int y);

// Whether two bitmaps hold the same size and bytes.
bool SamePixels(const IPD_DIBitmap& a, const IPD_DIBitmap& b);

// The largest difference of one byte between two bitmaps of the same size (256 when the sizes differ).
int MaxChannelDifference(const IPD_DIBitmap& a, const IPD_DIBitmap& b);

}  // namespace orvend::test
