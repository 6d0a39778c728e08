#pragma once
// Pages made of one large JPEG for the image decoding and viewer tests.
#include <string>

namespace orvend::test {

// The image's side in pixels and the page's in points.
constexpr int kPhotoImageSize = 1600;
constexpr float kPhotoPageSize = 200;

// A smooth picture (gradients and soft rings) of size × size pixels as a baseline RGB JPEG.
std::string SmoothJpeg(int size);

// A PDF of one kPhotoPageSize-point square page filled by the JPEG of imageSize pixels.
std::string PhotoPdf(const std::string& jpeg, int imageSize);

}  // namespace orvend::test
