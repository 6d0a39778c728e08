// Large images are decoded at the reduced size a render needs (JPEG subsampled in the decoder)
// and, when the viewer draws a page in pieces, decoded whole once instead of once per piece.
// Either way the pixels must match a render from the fully decoded image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "ImageFixtures.h"
#include "engine/EngineContext.h"
#include "engine/ImageDecodePolicy.h"
#include "engine/PageImpl.h"
#include "engine/ViewerRenderWorkers.h"

namespace orvend::test {
namespace {

constexpr int kImageSize = kPhotoImageSize;
constexpr float kPageSize = kPhotoPageSize;

// Pixels R, G, B of a square render, drawn on white, as the viewer's pieces hold them.
using Pixels = std::vector<unsigned char>;

// Draws the content into a size × size area of page pixels starting at (left, top).
Pixels Draw(fz_context* ctx, fz_display_list* list, fz_matrix pageToPixels, int left, int top, int size)
{
    Pixels pixels(size_t(size) * size * 3);
    const fz_irect area{left, top, left + size, top + size};
    fz_pixmap* pixmap = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_rgb(ctx), area, nullptr, 0, pixels.data());
    fz_clear_pixmap_with_value(ctx, pixmap, 255);
    fz_device* device = fz_new_draw_device(ctx, fz_identity, pixmap);
    fz_run_display_list(ctx, list, device, pageToPixels, fz_rect_from_irect(area), nullptr);
    fz_close_device(ctx, device);
    fz_drop_device(ctx, device);
    fz_drop_pixmap(ctx, pixmap);
    return pixels;
}

struct Difference {
    double mean = 0;
    int max = 0;
};

Difference Compare(const Pixels& a, const Pixels& b)
{
    Difference d;
    if (a.size() != b.size() || a.empty())
        return Difference{255, 255};
    long long sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int delta = std::abs(int(a[i]) - int(b[i]));
        sum += delta;
        d.max = std::max(d.max, delta);
    }
    d.mean = double(sum) / a.size();
    return d;
}

class ImageDecodeTest : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        ctx = engine::ThreadContext();
        ASSERT_TRUE(ctx);
        m_jpeg = SmoothJpeg(kImageSize);
        WriteFileBytes(PathIn("photo.pdf"), PhotoPdf(m_jpeg, kImageSize));
        int status = -1;
        m_document = LoadDocument(PathIn("photo.pdf"), &status);
        ASSERT_EQ(PD_LOAD_OK, status);
        m_page.reset(m_document->GetPage(0));
        ASSERT_TRUE(m_page);
        ASSERT_EQ(0, m_page->Parse());
        // Every test starts from an empty store, so none finds another's decoded image.
        fz_empty_store(ctx);
    }

    fz_display_list* PageList() { return engine::PageImpl::From(m_page.get())->ContentList(); }

    // MuPDF's page space (y down, as the content list is recorded) to a square of size pixels.
    static fz_matrix PageToPixels(int size) { return fz_scale(size / kPageSize, size / kPageSize); }

    // The page drawn from the image decoded at its full size, never subsampled.
    Pixels FromFullDecode(int size)
    {
        fz_buffer* buffer =
            fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(m_jpeg.data()), m_jpeg.size());
        fz_image* compressed = fz_new_image_from_buffer(ctx, buffer);
        fz_pixmap* full = fz_get_pixmap_from_image(ctx, compressed, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(kImageSize, full->w);
        fz_image* decoded = fz_new_image_from_pixmap(ctx, full, nullptr);
        fz_display_list* list = fz_new_display_list(ctx, fz_make_rect(0, 0, kPageSize, kPageSize));
        fz_device* recorder = fz_new_list_device(ctx, list);
        // The page's own placement: the image fills the page (MuPDF draws an image's first row at
        // the top of its unit square).
        fz_fill_image(ctx, recorder, decoded, fz_scale(kPageSize, kPageSize), 1, fz_default_color_params);
        fz_close_device(ctx, recorder);
        fz_drop_device(ctx, recorder);
        const Pixels pixels = Draw(ctx, list, PageToPixels(size), 0, 0, size);
        fz_drop_display_list(ctx, list);
        fz_drop_image(ctx, decoded);
        fz_drop_pixmap(ctx, full);
        fz_drop_image(ctx, compressed);
        fz_drop_buffer(ctx, buffer);
        return pixels;
    }

    fz_context* ctx = nullptr;
    std::string m_jpeg;
    DocumentPtr m_document;
    PagePtr m_page;
};

TEST_F(ImageDecodeTest, ASubsampledDecodeDrawsAsTheFullDecode)
{
    // 1600 pixels shown on 200 and 400: MuPDF decodes at a quarter and a half of the size.
    for (int size : {200, 400}) {
        SCOPED_TRACE(size);
        const Difference d = Compare(Draw(ctx, PageList(), PageToPixels(size), 0, 0, size), FromFullDecode(size));
        EXPECT_LT(d.mean, 0.5);
        EXPECT_LE(d.max, 12);
    }
}

TEST_F(ImageDecodeTest, PiecesDrawnOneByOneMatchThePageDrawnAtOnce)
{
    // A page of 1024 pixels in four pieces of 512, drawn by the viewer's own piece drawing.
    constexpr int kSize = 1024;
    const Pixels whole = Draw(ctx, PageList(), PageToPixels(kSize), 0, 0, kSize);
    fz_empty_store(ctx);
    const fz_matrix pageToPixels = PageToPixels(kSize);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(testing::Message() << "piece " << column << ", " << row);
            engine::TileJob job;
            job.list = PageList();
            job.pageToPixels = pageToPixels;
            job.left = column * 512;
            job.top = row * 512;
            job.width = job.height = 512;
            const auto tile = engine::ViewerRenderWorkers::Draw(job);
            ASSERT_TRUE(tile);
            Pixels expected(size_t(512) * 512 * 3);
            for (int y = 0; y < 512; ++y)
                std::copy_n(&whole[(size_t(job.top + y) * kSize + job.left) * 3], 512 * 3,
                            &expected[size_t(y) * 512 * 3]);
            const Pixels piece(tile->pixels.get(), tile->pixels.get() + tile->Bytes());
            const Difference d = Compare(piece, expected);
            EXPECT_LT(d.mean, 0.5);
            EXPECT_LE(d.max, 8);
        }
    }
}

struct AreaCase {
    int w, h, l2factor;
    fz_irect asked;
    fz_irect decoded;
};

class DecodeArea : public testing::TestWithParam<AreaCase> {};

TEST_P(DecodeArea, IsTheWholeImageUnlessItsDecodeIsTooLarge)
{
    const AreaCase& c = GetParam();
    fz_irect area = c.asked;
    engine::ChooseImageDecodeArea(nullptr, c.w, c.h, c.l2factor, &area);
    EXPECT_EQ(c.decoded.x0, area.x0);
    EXPECT_EQ(c.decoded.y0, area.y0);
    EXPECT_EQ(c.decoded.x1, area.x1);
    EXPECT_EQ(c.decoded.y1, area.y1);
}

INSTANTIATE_TEST_SUITE_P(ImageDecode, DecodeArea,
                         testing::Values(
                             // A 12-megapixel photograph at half size (12 MB): decoded whole for any piece.
                             AreaCase{3000, 4000, 1, {1194, 1144, 2588, 2542}, {0, 0, 3000, 4000}},
                             // The same at full size (48 MB) keeps the piece asked for...
                             AreaCase{3000, 4000, 0, {1194, 1144, 2588, 2542}, {1194, 1144, 2588, 2542}},
                             // ...reaching out to the edges it nearly touches...
                             AreaCase{3000, 4000, 0, {20, 30, 1500, 3990}, {0, 0, 1500, 4000}},
                             // ...or the whole image when the piece is most of it.
                             AreaCase{3000, 4000, 0, {0, 200, 3000, 4000}, {0, 0, 3000, 4000}},
                             // An image just within the bound at full size, and one just beyond it.
                             AreaCase{2048, 2048, 0, {0, 0, 512, 512}, {0, 0, 2048, 2048}},
                             AreaCase{2049, 2048, 0, {100, 100, 512, 512}, {100, 100, 512, 512}}));

}  // namespace
}  // namespace orvend::test
