#include "engine/optimize/ImageEncoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <jpeglib.h>
#include <zlib.h>

namespace orvend::engine::optimize {
namespace {

// More distinct colours than this and the picture is treated as a photograph.
constexpr size_t kFewColours = 64;
// The colours are counted on at most this many pixels, spread over the picture.
constexpr size_t kColourSample = 65536;

// libjpeg ends the process on an error unless the handler jumps out.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Plain C flow only between setjmp and the jump: nothing here has a destructor.
bool CompressJpeg(const Samples& samples, int quality, unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOut;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(samples.width);
    info.image_height = static_cast<JDIMENSION>(samples.height);
    info.input_components = samples.components;
    info.in_color_space = samples.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(samples.width) * samples.components;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

Samples ScaleDown(const Samples& source, int width, int height)
{
    Samples target;
    target.width = width;
    target.height = height;
    target.components = source.components;
    const int n = source.components;
    target.data.resize(static_cast<size_t>(width) * height * n);
    std::vector<uint32_t> sums(static_cast<size_t>(width) * n);
    std::vector<uint32_t> counts(static_cast<size_t>(width));
    // Each source row goes to one target row and each source column to one target column: a box
    // filter whose boxes differ by at most one pixel.
    int sourceRow = 0;
    for (int y = 0; y < height; ++y) {
        const int rowEnd = static_cast<int>((static_cast<int64_t>(y) + 1) * source.height / height);
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        for (; sourceRow < rowEnd; ++sourceRow) {
            const uint8_t* row = source.data.data() + static_cast<size_t>(sourceRow) * source.width * n;
            for (int x = 0; x < source.width; ++x) {
                const int column = static_cast<int>(static_cast<int64_t>(x) * width / source.width);
                for (int c = 0; c < n; ++c)
                    sums[static_cast<size_t>(column) * n + c] += row[static_cast<size_t>(x) * n + c];
                ++counts[column];
            }
        }
        uint8_t* out = target.data.data() + static_cast<size_t>(y) * width * n;
        for (int x = 0; x < width; ++x) {
            const uint32_t count = counts[x] ? counts[x] : 1;
            for (int c = 0; c < n; ++c)
                out[static_cast<size_t>(x) * n + c] = static_cast<uint8_t>((sums[static_cast<size_t>(x) * n + c] + count / 2) / count);
        }
    }
    return target;
}

bool HasFewColours(const Samples& samples)
{
    const size_t pixels = static_cast<size_t>(samples.width) * samples.height;
    const size_t step = pixels > kColourSample ? pixels / kColourSample : 1;
    std::set<uint32_t> colours;
    for (size_t i = 0; i < pixels; i += step) {
        const uint8_t* p = samples.data.data() + i * samples.components;
        uint32_t colour = p[0];
        if (samples.components == 3)
            colour = (colour << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        colours.insert(colour);
        if (colours.size() > kFewColours)
            return false;
    }
    return true;
}

std::vector<uint8_t> EncodeJpeg(const Samples& samples, int quality)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    if (CompressJpeg(samples, quality, &buffer, &size) && buffer)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> EncodeFlate(const Samples& samples)
{
    uLongf size = compressBound(static_cast<uLong>(samples.data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, samples.data.data(), static_cast<uLong>(samples.data.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

}  // namespace orvend::engine::optimize
