#pragma once
// Pages made of one large JPEG for the image decoding and viewer tests, and JPEG files.
#include <string>

namespace orvend::test {

// The image's side in pixels and the page's in points.
constexpr int kPhotoImageSize = 1600;
constexpr float kPhotoPageSize = 200;

// A smooth picture (gradients and soft rings) of size × size pixels as a baseline RGB JPEG.
std::string SmoothJpeg(int size);

// Grey (1 component) or RGB (3) samples, rows top down, as a baseline JPEG of quality 90 whose JFIF
// header states the density unit (0 aspect ratio only, 1 inch, 2 centimetre) and densities.
std::string EncodeJpeg(const unsigned char* samples, int width, int height, int components, int densityUnit = 0,
                       int xDensity = 1, int yDensity = 1);

// A PDF of one kPhotoPageSize-point square page filled by the JPEG of imageSize pixels.
std::string PhotoPdf(const std::string& jpeg, int imageSize);

}  // namespace orvend::test
