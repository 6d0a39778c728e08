// A bitmap, or R, G, B rows, written as PNG through MuPDF's writer (what page pictures are saved with), read back by
// netpbm's pngtopnm (libpng), not by MuPDF: every row of every band in its place, pixels that are
// not opaque as they show on white, the resolution recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "DocumentTestSupport.h"
#include "RenderFixtures.h"
#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/PDSDK.h"
#include "engine/PDSDK_ImageFiles.h"

namespace {

using orvend::test::RunProgram;
using orvend::test::ScratchFolder;

// The colour row y of a test bitmap has: different in every row and channel.
uint32_t RowColour(int y)
{
    return 0xFF000000u | uint32_t(y % 256) << 16 | uint32_t(255 - y % 256) << 8 | uint32_t((y * 7) % 256);
}

// A PPM (P6, maxval 255) as pngtopnm writes it: width, height and the RGB bytes.
struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
};

Ppm ReadWithNetpbm(const std::string& png)
{
    int exit = -1;
    const std::string out = RunProgram({"pngtopnm", png}, &exit);
    Ppm ppm;
    int maxval = 0, used = 0;
    if (exit != 0 || std::sscanf(out.c_str(), "P6 %d %d %d%n", &ppm.width, &ppm.height, &maxval, &used) != 3 ||
        maxval != 255)
        return Ppm{};
    ppm.rgb = out.substr(size_t(used) + 1);
    return ppm;
}

class BitmapPngTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }
    ScratchFolder m_folder{"bitmap-png"};
};

TEST_F(BitmapPngTest, EveryRowOfEveryBandComesBackInItsPlace)
{
    // One row, one band exactly, one row past a band, and two bands and a bit; from a bitmap and
    // from R, G, B rows (what page pictures are drawn as).
    for (const bool fromRgb : {false, true}) {
        for (const int height : {1, 64, 65, 130}) {
            SCOPED_TRACE(std::to_string(height) + (fromRgb ? " rgb" : " bitmap"));
            EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB, 3, height));
            ASSERT_TRUE(bitmap);
            std::string rgb;
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(bitmap->GetBuffer() + size_t(y) * size_t(bitmap->GetStride()));
                const uint32_t c = RowColour(y);
                for (int x = 0; x < 3; ++x) {
                    row[x] = c;
                    rgb += {char(c >> 16), char(c >> 8), char(c)};
                }
            }
            const std::string path =
                m_folder.Path() + "/rows-" + std::to_string(height) + (fromRgb ? "-rgb" : "") + ".png";
            ASSERT_EQ(
                fromRgb ? PDSDK_SaveRgbAsPng(reinterpret_cast<const uint8_t*>(rgb.data()), 3, height, 150, path.c_str())
                        : PDSDK_SaveBitmapAsPng(bitmap.get(), 150, path.c_str()),
                0);
            const Ppm ppm = ReadWithNetpbm(path);
            ASSERT_EQ(ppm.width, 3);
            ASSERT_EQ(ppm.height, height);
            EXPECT_EQ(ppm.rgb, rgb);
            float xdpi = 0, ydpi = 0;
            ASSERT_EQ(PDSDK_GetImageFileResolution(path.c_str(), &xdpi, &ydpi), 1);
            EXPECT_NEAR(xdpi, 150, 0.5);
            EXPECT_NEAR(ydpi, 150, 0.5);
        }
    }
}

TEST_F(BitmapPngTest, PixelsThatAreNotOpaqueShowAsOnWhite)
{
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, 3, 1));
    ASSERT_TRUE(bitmap);
    auto* row = reinterpret_cast<uint32_t*>(bitmap->GetBuffer());
    row[0] = 0x00000000;  // fully transparent: white
    row[1] = 0x80800000;  // half-covered pure red (premultiplied): red 255, green and blue 127
    row[2] = 0xFF0000FF;  // opaque blue stays blue
    const std::string path = m_folder.Path() + "/alpha.png";
    ASSERT_EQ(PDSDK_SaveBitmapAsPng(bitmap.get(), 96, path.c_str()), 0);
    const Ppm ppm = ReadWithNetpbm(path);
    ASSERT_EQ(ppm.rgb.size(), 9u);
    EXPECT_EQ(ppm.rgb, std::string("\xFF\xFF\xFF\xFF\x7F\x7F\x00\x00\xFF", 9));
}

TEST_F(BitmapPngTest, AFileThatCannotBeMadeIsAFailure)
{
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB, 2, 2));
    ASSERT_TRUE(bitmap);
    const std::string path = m_folder.Path() + "/missing/page.png";
    EXPECT_EQ(PDSDK_SaveBitmapAsPng(bitmap.get(), 96, path.c_str()), PD_ERROR);
    EXPECT_EQ(PDSDK_SaveBitmapAsPng(nullptr, 96, (m_folder.Path() + "/none.png").c_str()), PD_ERROR);
    EXPECT_EQ(PDSDK_SaveBitmapAsPng(bitmap.get(), 0, (m_folder.Path() + "/nodpi.png").c_str()), PD_ERROR);
    const uint8_t rgb[12] = {};
    EXPECT_EQ(PDSDK_SaveRgbAsPng(rgb, 2, 2, 96, path.c_str()), PD_ERROR);
    EXPECT_EQ(PDSDK_SaveRgbAsPng(nullptr, 2, 2, 96, (m_folder.Path() + "/none.png").c_str()), PD_ERROR);
    EXPECT_EQ(PDSDK_SaveRgbAsPng(rgb, 0, 2, 96, (m_folder.Path() + "/empty.png").c_str()), PD_ERROR);
}

}  // namespace
