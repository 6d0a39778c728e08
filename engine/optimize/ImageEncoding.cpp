#include "engine/optimize/ImageEncoding.h"

#include <algorithm>
#include <cmath>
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
struct JpegEncodeError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegEncodeError*>(info->err)->jump, 1);
}

// Plain C flow only between setjmp and the jump: nothing here has a destructor.
bool CompressJpeg(const Samples& samples, int quality, unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct info;
    JpegEncodeError error;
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

// The source pixels one target pixel covers along one axis and the share of the target pixel
// each covers: the target pixel's interval [i, i + 1) is [i * s, (i + 1) * s) in the source, and
// a source pixel cut by its edges counts for the part inside. So every source pixel gives all of
// its ink, no more, and a thin line keeps its darkness and its place at any ratio (whole source
// pixels given to one target pixel or the other made a one-pixel rule a third darker or lighter
// in turn at 3 : 4).
struct Footprint {
    int first = 0;
    std::vector<float> weights;  // sum 1
};

std::vector<Footprint> Footprints(int sourceSize, int targetSize)
{
    std::vector<Footprint> prints(static_cast<size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int i = 0; i < targetSize; ++i) {
        const double from = i * scale;
        const double to = std::min(static_cast<double>(sourceSize), (i + 1) * scale);
        Footprint& print = prints[static_cast<size_t>(i)];
        print.first = std::min(sourceSize - 1, static_cast<int>(std::floor(from)));
        for (int s = print.first; s < sourceSize && s < to; ++s) {
            const double inside = std::min<double>(to, s + 1) - std::max<double>(from, s);
            if (inside > 0 || print.weights.empty())
                print.weights.push_back(static_cast<float>(std::max(0.0, inside) / (to - from)));
        }
    }
    return prints;
}

// One source row of n components a pixel, scaled to the columns' footprints into out.
void ScaleRow(const uint8_t* row, int n, const std::vector<Footprint>& columns, float* out)
{
    for (const Footprint& column : columns) {
        for (int c = 0; c < n; ++c) {
            float sum = 0;
            const uint8_t* p = row + static_cast<size_t>(column.first) * n + c;
            for (size_t k = 0; k < column.weights.size(); ++k)
                sum += column.weights[k] * p[k * static_cast<size_t>(n)];
            *out++ = sum;
        }
    }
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
    const std::vector<Footprint> columns = Footprints(source.width, width);
    const std::vector<Footprint> rows = Footprints(source.height, height);
    std::vector<float> across(static_cast<size_t>(width) * n);  // one source row, scaled across
    std::vector<float> sums(static_cast<size_t>(width) * n);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        const Footprint& rowPrint = rows[static_cast<size_t>(y)];
        for (size_t k = 0; k < rowPrint.weights.size(); ++k) {
            const uint8_t* row = source.data.data() + static_cast<size_t>(rowPrint.first + static_cast<int>(k)) * source.width * n;
            ScaleRow(row, n, columns, across.data());
            const float weight = rowPrint.weights[k];
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += weight * across[i];
        }
        uint8_t* out = target.data.data() + static_cast<size_t>(y) * width * n;
        for (size_t i = 0; i < sums.size(); ++i)
            out[i] = static_cast<uint8_t>(std::clamp(std::lround(sums[i]), 0L, 255L));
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
