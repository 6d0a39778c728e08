#pragma once
// Internal to the engine: the pixel work of the optimiser, without MuPDF. Samples are 8 bits a
// component, rows without padding, 1 (grey) or 3 (RGB) components a pixel.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvend::engine::optimize {

struct Samples {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 or 3
    std::vector<uint8_t> data;  // width * height * components
};

// The picture scaled to width x height (not larger than it) by averaging the source pixels each
// target pixel covers, each by the share of its area inside: no aliasing of fine detail such as
// text in a scan, and a thin line keeps its darkness and place at any ratio.
Samples ScaleDown(const Samples& source, int width, int height);

// True when the picture has few colours (line art, charts, screenshots, text): such pictures
// stay sharp and small with Flate, while JPEG would smear their edges.
bool HasFewColours(const Samples& samples);

// JPEG (baseline, 4:2:0 for colour) at quality 1..100; empty when the encoder failed.
std::vector<uint8_t> EncodeJpeg(const Samples& samples, int quality);

// The samples deflated at the highest level; empty when zlib failed.
std::vector<uint8_t> EncodeFlate(const Samples& samples);

}  // namespace orvend::engine::optimize
