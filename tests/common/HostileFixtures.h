#pragma once
// Hostile PDF files for the tests of the engine's bounds: small files that ask for a runaway
// amount of work or memory, made on the spot.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PDSDK_Bounds.h"

namespace orvend::test {

// One page of width 10 whose page tree declares `declared` pages.
std::string DeclaredCountPdf(long long declared);

// A pathological page: a form drawing a form `copies` times, `levels` deep, the last one a fill
// (a tiny one, or with wholePage one over the whole page): copies^levels fills from a file of a
// few kilobytes.
std::string FormsBombPdf(int levels = 9, int copies = 10, bool wholePage = false);

// One page showing a JBIG2 image whose own page is 65,535 × 65,535 pixels (a gigabyte to
// decode) in under a kilobyte.
std::string Jbig2BombPdf();

// The same with a JBIG2 page of side × side pixels, an image decode that MuPDF cannot interrupt:
// 16,384 takes about 1.5 s and 24,576 about 3 s here, in two bitmaps of side² / 8 bytes each.
std::string Jbig2SlowPdf(uint32_t side);

// One page filled by one path of `segments` line segments, each running across the page's
// height: a zigzag of 200 segments from left to right, repeated in place. Its one fill costs
// segments × rows drawn; it looks like the zigzag alone.
std::string LongPathPdf(int segments);

// Sets the engine's work bounds for a test and puts the defaults back afterwards.
class ScopedWorkBounds {
public:
    ScopedWorkBounds(int pageMilliseconds, int pageMegabytes, int openMilliseconds = 30000, int openMegabytes = 1024);
    ~ScopedWorkBounds();
    ScopedWorkBounds(const ScopedWorkBounds&) = delete;
    ScopedWorkBounds& operator=(const ScopedWorkBounds&) = delete;
};

}  // namespace orvend::test
