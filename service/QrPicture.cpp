#include "service/QrPicture.h"

#include <png.h>
#include <qrencode.h>

#include <vector>

namespace {

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

} // namespace

std::string QrPng(const std::string& text) {
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) return {};
    const int scale = 6, margin = 4;
    const int size = (code->width + 2 * margin) * scale;
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        QRcode_free(code);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size);
    for (int y = 0; y < size; ++y) {
        int moduleY = y / scale - margin;
        for (int x = 0; x < size; ++x) {
            int moduleX = x / scale - margin;
            bool dark = moduleX >= 0 && moduleY >= 0 && moduleX < code->width && moduleY < code->width &&
                        (code->data[moduleY * code->width + moduleX] & 1);
            row[x] = dark ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    QRcode_free(code);
    return out;
}
