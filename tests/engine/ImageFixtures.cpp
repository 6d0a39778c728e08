#include "ImageFixtures.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "DocumentTestSupport.h"

namespace orvend::test {

// Encoded with libjpeg, quality 90.
std::string SmoothJpeg(int size)
{
    std::vector<unsigned char> rgb(size_t(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            unsigned char* p = &rgb[(size_t(y) * size + x) * 3];
            const int dx = x - size / 2, dy = y - size / 2;
            p[0] = static_cast<unsigned char>(x * 255 / size);
            p[1] = static_cast<unsigned char>(y * 255 / size);
            p[2] = static_cast<unsigned char>(((dx * dx + dy * dy) / (size * 4)) % 256);
        }
    }
    return EncodeJpeg(rgb.data(), size, size, 3);
}

std::string EncodeJpeg(const unsigned char* samples, int width, int height, int components, int densityUnit,
                       int xDensity, int yDensity)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.density_unit = UINT8(densityUnit);
    info.X_density = UINT16(xDensity);
    info.Y_density = UINT16(yDensity);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(&samples[size_t(info.next_scanline) * size_t(width) * size_t(components)]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string jpeg(reinterpret_cast<char*>(buffer), length);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return jpeg;
}

std::string PhotoPdf(const std::string& jpeg, int imageSize)
{
    const std::string content =
        "q " + std::to_string(kPhotoPageSize) + " 0 0 " + std::to_string(kPhotoPageSize) + " 0 0 cm /Im1 Do Q";
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 5 0 R >> "
                     ">> /Contents 4 0 R >>",
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                     "<< /Type /XObject /Subtype /Image /Width " + std::to_string(imageSize) + " /Height " +
                         std::to_string(imageSize) +
                         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                         std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream"});
}

}  // namespace orvend::test
