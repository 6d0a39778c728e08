// The resolution picture files record, as the engine reads it for placing pictures on pages: the
// value of each format's own field, and nothing (not MuPDF's 96-dpi default) where a file records
// none. Fixtures are written byte by byte or by libjpeg, so each states exactly what a case needs.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "RenderFixtures.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/PDSDK_ImageFiles.h"
#include "engine/PDSDK.h"

namespace {

void Put(std::string& out, uint32_t value, int bytes, bool little)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * (little ? i : bytes - 1 - i))) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data)
{
    Put(png, uint32_t(data.size()), 4, false);
    const std::string body = type + data;
    png += body;
    Put(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))), 4, false);
}

// A grey PNG; with a pHYs chunk of that unit (1 metre, 0 aspect ratio only) when perUnit > 0.
std::string Png(int width, int height, uint32_t perUnit = 0, char unit = 1)
{
    std::string raw;
    for (int y = 0; y < height; ++y)
        raw += '\0' + std::string(size_t(width), char(0x80));
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n", header;
    Put(header, uint32_t(width), 4, false);
    Put(header, uint32_t(height), 4, false);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    Chunk(png, "IHDR", header);
    if (perUnit > 0) {
        std::string phys;
        Put(phys, perUnit, 4, false);
        Put(phys, perUnit, 4, false);
        phys += unit;
        Chunk(png, "pHYs", phys);
    }
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

// A grey JPEG whose JFIF header states unit (0 aspect ratio only, 1 inch, 2 centimetre) and density.
std::string Jpeg(int width, int height, int unit, int x, int y)
{
    const std::vector<unsigned char> grey(size_t(width) * size_t(height), 0x80);
    return orvend::test::EncodeJpeg(grey.data(), width, height, 1, unit, x, y);
}

// An uncompressed grey little-endian TIFF; with XResolution, YResolution and the unit inch when
// dpi > 0.
std::string Tiff(int width, int height, uint32_t dpi)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t entries = dpi > 0 ? 12 : 9;
    const uint32_t directorySize = 2 + 12 * entries + 4;
    const uint32_t rational = 8 + directorySize, pixels = rational + 8;
    std::vector<Entry> list = {{256, 4, 1, uint32_t(width)}, {257, 4, 1, uint32_t(height)}, {258, 3, 1, 8},
                               {259, 3, 1, 1},  {262, 3, 1, 1},  {273, 4, 1, pixels},
                               {277, 3, 1, 1},  {278, 4, 1, uint32_t(height)}, {279, 4, 1, uint32_t(width * height)}};
    if (dpi > 0)
        list.insert(list.end(), {{282, 5, 1, rational}, {283, 5, 1, rational}, {296, 3, 1, 2}});
    std::string tiff = "II*";
    tiff += '\0';
    Put(tiff, 8, 4, true);
    Put(tiff, entries, 2, true);
    for (const Entry& e : list) {
        Put(tiff, e.tag, 2, true);
        Put(tiff, e.type, 2, true);
        Put(tiff, e.count, 4, true);
        Put(tiff, e.value, 4, true);
    }
    Put(tiff, 0, 4, true);
    Put(tiff, dpi, 4, true);
    Put(tiff, 1, 4, true);
    return tiff + std::string(size_t(width * height), char(0x80));
}

// A 24-bit BMP with that many pixels per metre (0: none stated).
std::string Bmp(int width, int height, uint32_t perMetre)
{
    const uint32_t row = uint32_t((width * 3 + 3) & ~3), data = row * uint32_t(height);
    std::string bmp = "BM";
    Put(bmp, 54 + data, 4, true);
    Put(bmp, 0, 4, true);
    Put(bmp, 54, 4, true);
    Put(bmp, 40, 4, true);
    Put(bmp, uint32_t(width), 4, true);
    Put(bmp, uint32_t(height), 4, true);
    Put(bmp, 1, 2, true);
    Put(bmp, 24, 2, true);
    Put(bmp, 0, 4, true);
    Put(bmp, data, 4, true);
    Put(bmp, perMetre, 4, true);
    Put(bmp, perMetre, 4, true);
    Put(bmp, 0, 4, true);
    Put(bmp, 0, 4, true);
    return bmp + std::string(data, char(0x80));
}

struct ResolutionCase {
    const char* name;
    std::string bytes;
    int recorded;
    float x, y;
};

class ImageResolutionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }
    orvend::test::ScratchFolder m_folder{"image-resolution"};
};

TEST_F(ImageResolutionTest, EachFormatsOwnFieldIsReadAndAFileThatStatesNoneReadsNone)
{
    const ResolutionCase cases[] = {
        {"png 200 dpi", Png(17, 22, 7874), 1, 200, 200},
        // 96 dpi stated is 96 dpi, although MuPDF reads the same for a file that states nothing.
        {"png 96 dpi", Png(17, 22, 3780), 1, 96, 96},
        {"png aspect ratio only", Png(17, 22, 1, 0), 0, 0, 0},
        {"png without pHYs", Png(17, 22), 0, 0, 0},
        {"jpeg 300 dpi", Jpeg(17, 22, 1, 300, 300), 1, 300, 300},
        {"jpeg 150 x 300 dpi", Jpeg(17, 22, 1, 150, 300), 1, 150, 300},
        {"jpeg 40 per cm", Jpeg(17, 22, 2, 40, 40), 1, 101.6f, 101.6f},
        {"jpeg aspect ratio only", Jpeg(17, 22, 0, 1, 1), 0, 0, 0},
        {"tiff 200 dpi", Tiff(17, 22, 200), 1, 200, 200},
        {"tiff without resolution", Tiff(17, 22, 0), 0, 0, 0},
        {"bmp 3937 per metre", Bmp(17, 22, 3937), 1, 100, 100},
        {"bmp without density", Bmp(17, 22, 0), 0, 0, 0},
        {"not a picture", "%PDF-1.4\n", 0, 0, 0},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.Path() + "/picture";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        float x = -1, y = -1;
        EXPECT_EQ(c.recorded, PDSDK_GetImageFileResolution(path.c_str(), &x, &y));
        EXPECT_NEAR(c.x, x, 1.0f);
        EXPECT_NEAR(c.y, y, 1.0f);
        if (c.recorded) {
            EngineRef<IPD_DIBitmap> bitmap(PDSDK_LoadDIBitmap(path.c_str()));
            ASSERT_TRUE(bitmap) << "the fixture is a picture the engine decodes";
            EXPECT_EQ(17, bitmap->GetWidth());
        }
    }
    EXPECT_EQ(0, PDSDK_GetImageFileResolution((m_folder.Path() + "/missing.png").c_str(), nullptr, nullptr));
}

}  // namespace
