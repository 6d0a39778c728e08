// Engine bitmaps: formats, memory layout, Clear's colour rule, compositing, scaling, image files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <jpeglib.h>
#include <mupdf/fitz.h>

#include "RenderFixtures.h"
#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/PDSDK.h"

namespace {

using BitmapPtr = EngineRef<IPD_DIBitmap>;

// Bytes B, G, R, A of one pixel.
uint32_t BitmapPixelAt(const IPD_DIBitmap& bitmap, int x, int y)
{
    // Does not check its range, so x and y must lie inside the bitmap. The bytes are put together
    // one by one, which gives 0xAARRGGBB whatever the machine's byte order: 00 00 FF FF in memory,
    // opaque red, reads as 0xFFFF0000. The alpha byte is widened before its shift because 128 or
    // more would not fit a signed int.
    const uint8_t* p = bitmap.GetBuffer() + y * bitmap.GetStride() + x * 4;
    return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

class BitmapTest : public ::testing::Test {
protected:
    // Runs once before the tests of this fixture. The plain TEST cases and the parameterised ones
    // work on bitmaps in memory and do not go through it.
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }
    std::string Scratch() { return folder.Path(); }
    // The test framework builds a new fixture object for each test, so each one makes its own
    // ScratchFolder.
    orvend::test::ScratchFolder folder{"bitmap"};
};

struct FormatCase {
    int format;
    bool valid;
    // Looked at only when valid is true, since a refused format gives no bitmap to ask.
    bool alpha;
};

class BitmapFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BitmapFormatTest, KnownFormatsMakeBitmapsOthersNull)
{
    const FormatCase c = GetParam();
    BitmapPtr bitmap(PDSDK_NewDIBitmap(c.format, 7, 3));
    // Compares both ways: a known format that gives null fails, and so does an unknown one that
    // gives a bitmap. Refused formats have nothing further to check and return below.
    ASSERT_EQ(bitmap != nullptr, c.valid);
    if (!bitmap)
        return;
    EXPECT_EQ(bitmap->GetFormat(), c.format);
    EXPECT_EQ(bitmap->HasAlpha(), c.alpha);
    EXPECT_EQ(bitmap->GetWidth(), 7);
    EXPECT_EQ(bitmap->GetHeight(), 3);
    EXPECT_EQ(bitmap->GetBPP(), 32);
    // 7 pixels of 4 bytes with no padding at the row's end. The pixel checked last, (6, 2), is the
    // final one of the 7 × 3 buffer, so the starting value must reach its end.
    EXPECT_EQ(bitmap->GetStride(), 28);
    ASSERT_NE(bitmap->GetBuffer(), nullptr);
    // A new bitmap is transparent, or opaque black when the format has no transparency.
    EXPECT_EQ(BitmapPixelAt(*bitmap, 6, 2), c.alpha ? 0u : 0xFF000000u);
}

// The accepted numbers are 0, 2 and 3, and only 2 has transparency. The refused ones include the
// gap at 1 and the values just outside the range.
INSTANTIATE_TEST_SUITE_P(Formats, BitmapFormatTest,
                         ::testing::Values(FormatCase{0, true, false}, FormatCase{2, true, true},
                                           FormatCase{3, true, false}, FormatCase{1, false, false},
                                           FormatCase{4, false, false}, FormatCase{-1, false, false}));

TEST(BitmapSizeTest, RefusesEmptyNegativeAndHugeSizes)
{
    EXPECT_EQ(PDSDK_NewDIBitmap(2, 0, 10), nullptr);
    EXPECT_EQ(PDSDK_NewDIBitmap(2, 10, -1), nullptr);
    // 2^15 × 2^15 pixels of 4 bytes are 2^32 bytes, which would wrap to 0 in 32-bit arithmetic.
    // The next size also goes past a signed 64-bit byte count, so the limit has to hold before any
    // product overflows.
    EXPECT_EQ(PDSDK_NewDIBitmap(2, 1 << 15, 1 << 15), nullptr);
    EXPECT_EQ(PDSDK_NewDIBitmap(2, 0x7FFFFFFF, 0x7FFFFFFF), nullptr);
}

struct ClearCase {
    int format;
    uint32_t argb;
    uint32_t pixel;  // stored premultiplied A, R, G, B
};

class BitmapClearTest : public ::testing::TestWithParam<ClearCase> {};

// With transparency, a colour whose top byte is zero counts as opaque, except 0 itself, which is
// fully transparent: 0xE6E6E6 is stored as 0xFFE6E6E6. Other colours are multiplied by their
// alpha, so 0x80FF0000 becomes 0x80800000. Formats without transparency ignore the top byte and
// store the same colour as 0xFFFF0000.
TEST_P(BitmapClearTest, ClearFollowsColourRule)
{
    const ClearCase c = GetParam();
    BitmapPtr bitmap(PDSDK_NewDIBitmap(c.format, 4, 4));
    ASSERT_TRUE(bitmap);
    bitmap->Clear(c.argb);
    // The first and last pixels together show that the whole bitmap was filled.
    EXPECT_EQ(BitmapPixelAt(*bitmap, 0, 0), c.pixel);
    EXPECT_EQ(BitmapPixelAt(*bitmap, 3, 3), c.pixel);
}

INSTANTIATE_TEST_SUITE_P(Colours, BitmapClearTest,
                         ::testing::Values(ClearCase{2, 0xFFFFFF, 0xFFFFFFFF},  // plain RGB: opaque white (icons)
                                           ClearCase{2, 0xE6E6E6, 0xFFE6E6E6},  // plain RGB grey
                                           ClearCase{2, 0, 0},  // transparent (print bands)
                                           ClearCase{2, 0xFFF5F7FA, 0xFFF5F7FA},  // opaque ARGB
                                           ClearCase{2, 0x80FF0000, 0x80800000},  // half red, premultiplied
                                           ClearCase{0, 0, 0xFF000000},  // opaque formats ignore alpha
                                           ClearCase{0, 0x80FF0000, 0xFFFF0000}, ClearCase{3, 0xFFFFFFFF, 0xFFFFFFFF}));

TEST(BitmapCompositeTest, SourceOverWithTrimming)
{
    BitmapPtr target(PDSDK_NewDIBitmap(0, 4, 4));
    BitmapPtr source(PDSDK_NewDIBitmap(2, 3, 3));
    target->Clear(0xFFFFFF);
    // Stored as 0x80800000, because Clear multiplies the colour by its alpha.
    source->Clear(0x80FF0000);
    // Placed partly off the top-left corner: only source pixels (1..2, 1..2) land, at (0..1, 0..1).
    ASSERT_EQ(target->CompositeBitmap(-1, -1, 3, 3, source.get(), 0, 0, 0), 0);
    // Source plus what it lets through of the white below: red is 128 + 127 = 255, green and blue
    // are 0 + 127 = 0x7F.
    EXPECT_EQ(BitmapPixelAt(*target, 0, 0), 0xFFFF7F7Fu);
    EXPECT_EQ(BitmapPixelAt(*target, 1, 1), 0xFFFF7F7Fu);
    // Pixels outside the trimmed 2 × 2 area must keep the white they were cleared to.
    EXPECT_EQ(BitmapPixelAt(*target, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(BitmapPixelAt(*target, 0, 2), 0xFFFFFFFFu);
}

TEST(BitmapCompositeTest, TransparentBandOnWhiteBacking)
{
    BitmapPtr band(PDSDK_NewDIBitmap(2, 2, 1));
    // All bytes are zero after this. The next lines set only red and alpha of the first pixel, so
    // the second stays transparent and must let the white backing show.
    band->Clear(0);
    band->GetBuffer()[2] = 255;  // first pixel opaque red
    band->GetBuffer()[3] = 255;
    BitmapPtr backing(PDSDK_NewDIBitmap(3, 2, 1));
    backing->Clear(0xFFFFFFFF);
    ASSERT_EQ(backing->CompositeBitmap(0, 0, 2, 1, band.get(), 0, 0, 0), 0);
    EXPECT_EQ(BitmapPixelAt(*backing, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(BitmapPixelAt(*backing, 1, 0), 0xFFFFFFFFu);
}

// Null, the bitmap itself as its own source and an unknown mode are errors. A placement wholly
// outside the target is not: it succeeds and draws nothing, so callers need not trim first.
TEST(BitmapCompositeTest, RefusesNullSelfAndUnknownMode)
{
    BitmapPtr a(PDSDK_NewDIBitmap(2, 2, 2));
    BitmapPtr b(PDSDK_NewDIBitmap(2, 2, 2));
    EXPECT_NE(a->CompositeBitmap(0, 0, 2, 2, nullptr, 0, 0, 0), 0);
    EXPECT_NE(a->CompositeBitmap(0, 0, 2, 2, a.get(), 0, 0, 0), 0);
    EXPECT_NE(a->CompositeBitmap(0, 0, 2, 2, b.get(), 0, 0, 7), 0);
    EXPECT_EQ(a->CompositeBitmap(50, 50, 2, 2, b.get(), 0, 0, 0), 0);  // entirely outside: nothing
}

TEST_F(BitmapTest, StretchToResizesAndKeepsColour)
{
    BitmapPtr bitmap(PDSDK_NewDIBitmap(0, 4, 2));
    bitmap->Clear(0x3366CC);
    // Changes the bitmap in place, here with different factors for width and height. A single
    // colour must come through the scaling exactly, whichever pixels are blended.
    ASSERT_EQ(bitmap->StretchTo(10, 7), 0);
    EXPECT_EQ(bitmap->GetWidth(), 10);
    EXPECT_EQ(bitmap->GetHeight(), 7);
    EXPECT_EQ(bitmap->GetStride(), 40);
    for (auto [x, y] : {std::pair{0, 0}, {9, 6}, {5, 3}})
        EXPECT_EQ(BitmapPixelAt(*bitmap, x, y), 0xFF3366CCu) << x << "," << y;
    // A refused size must leave the bitmap as it was, so the width is still 10.
    EXPECT_NE(bitmap->StretchTo(0, 5), 0);
    EXPECT_EQ(bitmap->GetWidth(), 10);
}

// Writes a 3 × 2 PNG: top row red, green, blue (opaque); bottom row transparent, then half white.
std::string WritePng(const std::string& folder)
{
    const std::string path = folder + "/pixels.png";
    fz_context* ctx = orvend::engine::ThreadContext();
    // The last argument asks for an alpha channel, which makes 4 bytes a pixel in the order R, G,
    // B, A: 3 × 2 × 4 = 24 samples, as many as the array below holds. MuPDF keeps pixmap colours
    // premultiplied, so half-covered white is 128 in all four bytes.
    fz_pixmap* pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), 3, 2, nullptr, 1);
    const unsigned char samples[] = {255, 0, 0, 255, 0,   255, 0,   255, 0,   0,   255, 255,
                                     0,   0, 0, 0,   128, 128, 128, 128, 128, 128, 128, 128};
    std::copy(std::begin(samples), std::end(samples), pix->samples);
    fz_save_pixmap_as_png(ctx, pix, path.c_str());
    fz_drop_pixmap(ctx, pix);
    return path;
}

// Writes a 16 × 8 JPEG of one colour with libjpeg.
std::string WriteJpeg(const std::string& folder, unsigned char r, unsigned char g, unsigned char b)
{
    const std::string path = folder + "/solid.jpg";
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Derives its settings from the input colour space, so that is set first. The quality comes
    // afterwards, because the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    unsigned char row[16 * 3];
    for (int i = 0; i < 16; ++i) {
        row[i * 3] = r;
        row[i * 3 + 1] = g;
        row[i * 3 + 2] = b;
    }
    // One row serves for all 8 lines, since the image has a single colour. libjpeg counts the
    // lines itself and needs all of image_height before jpeg_finish_compress, which writes out the
    // rest of the data and so must come before the file is closed.
    JSAMPROW rows[1] = {row};
    for (int y = 0; y < 8; ++y)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

TEST_F(BitmapTest, LoadsPngWithTransparency)
{
    BitmapPtr bitmap(PDSDK_LoadDIBitmap(WritePng(Scratch()).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetFormat(), PD_BITMAP_ARGB);
    EXPECT_EQ(bitmap->GetWidth(), 3);
    EXPECT_EQ(bitmap->GetHeight(), 2);
    EXPECT_EQ(BitmapPixelAt(*bitmap, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(BitmapPixelAt(*bitmap, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(BitmapPixelAt(*bitmap, 2, 0), 0xFF0000FFu);
    // Only the alpha, the top byte, is compared in the bottom row: 0 for the transparent pixel and
    // 128 for the half-covered one.
    EXPECT_EQ(BitmapPixelAt(*bitmap, 0, 1) >> 24, 0u);
    EXPECT_EQ(BitmapPixelAt(*bitmap, 1, 1) >> 24, 128u);
}

TEST_F(BitmapTest, LoadsJpegAsOpaque)
{
    BitmapPtr bitmap(PDSDK_LoadDIBitmap(WriteJpeg(Scratch(), 200, 40, 90).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetFormat(), PD_BITMAP_RGB);
    EXPECT_EQ(bitmap->GetWidth(), 16);
    EXPECT_EQ(bitmap->GetHeight(), 8);
    // JPEG is lossy even at quality 100, so each channel may differ by up to 3 from the colour
    // written. The alpha must be exactly 255.
    const uint32_t p = BitmapPixelAt(*bitmap, 8, 4);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 40, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 90, 3);
}

TEST_F(BitmapTest, MissingEmptyOrGarbageFileGivesNull)
{
    const std::string dir = Scratch();
    EXPECT_EQ(PDSDK_LoadDIBitmap((dir + "/missing.png").c_str()), nullptr);
    EXPECT_EQ(PDSDK_LoadDIBitmap(nullptr), nullptr);
    EXPECT_EQ(PDSDK_LoadDIBitmap(""), nullptr);
    // Each stream is a temporary that closes by the end of its statement, so the bytes are on disk
    // before the load.
    std::ofstream(dir + "/empty.png").close();
    EXPECT_EQ(PDSDK_LoadDIBitmap((dir + "/empty.png").c_str()), nullptr);
    // Starts with the bytes of a real JPEG, so recognising the type is not enough and the failed
    // decoding itself must give null.
    std::ofstream(dir + "/garbage.jpg") << "\xFF\xD8\xFF\xE0 this is not really a JPEG at all";
    EXPECT_EQ(PDSDK_LoadDIBitmap((dir + "/garbage.jpg").c_str()), nullptr);
    // Written as a C string, which ends at the first zero byte, so the file holds only the eight
    // bytes of the PNG signature and no header.
    std::ofstream(dir + "/truncated.png") << "\x89PNG\r\n\x1A\n\0\0\0\rIHDR";
    EXPECT_EQ(PDSDK_LoadDIBitmap((dir + "/truncated.png").c_str()), nullptr);
}

}  // namespace
