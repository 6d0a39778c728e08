// The viewer's memory follows its view: pieces kept for the view and the read-ahead the way the
// reader goes, recorded content for the pages around the view, pieces and buffers of an old window size let
// go, and one back buffer reused when the window changes a little.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ViewerFixture.h"
#include "common/WaitFor.h"
#include "engine/DIBitmapImpl.h"
#include "engine/EngineContext.h"
#include "engine/ViewerContentCache.h"

namespace orvend::test {
namespace {

using orvend::engine::DIBitmapImpl;
using orvend::engine::ViewerContentCache;

class ViewerMemoryTest : public ViewerFixture {
protected:
    static std::vector<TestPageSpec> SquarePages(int count)
    {
        return std::vector<TestPageSpec>(count, TestPageSpec{200, 100, 0, "0 0 1 rg 20 20 60 40 re f"});
    }

    // A piece holds R, G, B bytes.
    static constexpr size_t PageBytes(size_t width, size_t height) { return width * height * 3; }

    // Waits until the drawing threads have nothing left to draw.
    ::testing::AssertionResult WaitForDrawing()
    {
        return WaitFor([this] { return Impl()->OutstandingJobs() == 0; }, "all pieces drawn");
    }

    // Scrolls from the top to the end, a window height at a time, rendering each view.
    size_t ScrollThroughEverything(int windowHeight)
    {
        int height = 0;
        m_viewer->GetDocumentSize(nullptr, &height);
        size_t largest = 0;
        for (int y = 0; y < height; y += windowHeight) {
            m_viewer->SetScrollY(y);
            EXPECT_TRUE(m_host->RunTimer(m_viewer.get())) << "at " << y;
            largest = std::max(largest, Impl()->CachedBytes());
            EXPECT_LE(Impl()->CachedContents(), Impl()->ContentLimit());
        }
        return largest;
    }
};

TEST_F(ViewerMemoryTest, ThePieceLimitIsThePiecesOfTheViewAndItsReadAhead)
{
    // Four pages of 200 × 100 points (at 72 dpi, pixels × zoom) all lie within a window height of
    // the view: the limit is their pieces' pixels, whatever the window's size, and pieces cut at a
    // page's edges count as their own size, not as whole pieces.
    struct Case {
        int width, height;
        float zoom;
        size_t limit;
    };
    Open(SquarePages(4), 400, 300);
    for (const Case c : {Case{400, 300, 1, 4 * PageBytes(200, 100)}, Case{1600, 1200, 1, 4 * PageBytes(200, 100)},
                         Case{1600, 1200, 4, 4 * PageBytes(800, 400)}, Case{400, 300, 4, 2 * PageBytes(512, 400)}}) {
        m_viewer->SetClientSize(c.width, c.height);
        m_viewer->SetZoom(PD_ZOOM_CUSTOM, c.zoom, -1, -1, 1);
        m_viewer->SetScrollX(0);
        m_viewer->SetScrollY(0);
        ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
        EXPECT_EQ(Impl()->CacheLimit(), c.limit) << c.width << " x " << c.height << " at " << c.zoom;
    }
}

TEST_F(ViewerMemoryTest, TheReadAheadFollowsTheReadersDirectionAndKeepsNothingBehindIt)
{
    // Pages of 200 × 292 pixels in a window that shows one of them (a page and a gap a window).
    Open(std::vector<TestPageSpec>(40, TestPageSpec{200, 292, 0, "0 0 1 rg 20 20 60 40 re f"}), 300, 300);
    const size_t page = PageBytes(200, 292);
    // One step to the page, then the view stands still: the read-ahead draws, and a step takes
    // what it drew in. Whether the page stood drawn at the first step.
    const auto showAndReadAhead = [&](int shown) {
        m_viewer->GoToPage(shown, 1);
        m_viewer->OnTimerStep();
        const bool drawnAhead = Impl()->IsViewComplete();
        EXPECT_TRUE(m_host->RunTimer(m_viewer.get()));
        m_viewer->FinishDeferredRender();
        EXPECT_TRUE(m_host->RunTimer(m_viewer.get()));
        EXPECT_TRUE(WaitForDrawing());
        m_viewer->OnTimerStep();
        return drawnAhead;
    };
    // Recorded content stays for the page before, the page shown and the page after only.
    const auto expectContentNear = [&](int shown) {
        for (int other = 0; other < 40; ++other)
            EXPECT_EQ(Impl()->HasContent(other), std::abs(other - shown) <= 1) << "page " << other << " at " << shown;
    };

    // Forwards: each Page Down finds its page drawn ahead; the page shown and the page after are
    // held, not the pages paged past.
    for (int shown = 0; shown < 30; ++shown) {
        const bool drawnAhead = showAndReadAhead(shown);
        if (shown > 0) {
            EXPECT_TRUE(drawnAhead) << "page " << shown << " was not drawn ahead";
        }
        EXPECT_EQ(Impl()->CachedBytes(), 2 * page) << "at page " << shown;
        EXPECT_EQ(Impl()->ReadingDirection(), 1);
        if (shown > 0)
            expectContentNear(shown);
    }

    // The first step back draws its page from the content kept: every piece of it goes to the
    // workers with that step, and the view is whole once they have drawn them.
    ASSERT_TRUE(Impl()->HasContent(28));
    m_viewer->GoToPage(28, 1);
    m_viewer->OnTimerStep();
    EXPECT_EQ(Impl()->ReadingDirection(), -1);
    ASSERT_TRUE(WaitForDrawing());
    m_viewer->OnTimerStep();
    EXPECT_TRUE(Impl()->IsViewComplete()) << "the page behind waited for more than its drawing";
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    m_viewer->FinishDeferredRender();
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    ASSERT_TRUE(WaitForDrawing());
    m_viewer->OnTimerStep();
    // Backwards the read-ahead has turned: each Page Up finds its page drawn.
    for (int shown = 27; shown > 20; --shown) {
        EXPECT_TRUE(showAndReadAhead(shown)) << "page " << shown << " was not drawn ahead";
        EXPECT_EQ(Impl()->CachedBytes(), 2 * page) << "at page " << shown;
        expectContentNear(shown);
    }
}

TEST_F(ViewerMemoryTest, ShrinkingTheWindowShrinksThePiecesHeld)
{
    // Pages of 800 × 400 pixels: two pieces each, sixty of them.
    Open(SquarePages(60), 1600, 1200);
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 4.0f, -1, -1, 1);
    const size_t page = PageBytes(800, 400);
    // Three window heights (3,600 pixels) meet at most ten pages of 400 and their gaps.
    EXPECT_LE(ScrollThroughEverything(1200), 10 * page);
    // At 400 × 300 the left piece of each page (512 × 400) meets the window: three window
    // heights meet at most four pages.
    m_viewer->SetClientSize(400, 300);
    m_viewer->SetScrollX(0);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    EXPECT_LE(Impl()->CachedBytes(), 4 * PageBytes(512, 400));
    EXPECT_LE(ScrollThroughEverything(300), 4 * PageBytes(512, 400));
}

TEST_F(ViewerMemoryTest, PiecesOfTheOldWindowSizeAreDroppedAtOnce)
{
    Open(SquarePages(3), 400, 300);
    // A limit that keeps the pieces of every size shown: only the new window drops them.
    Impl()->SetCacheLimit(64u << 20);
    m_viewer->SetZoom(PD_ZOOM_FIT_WIDTH, 1, -1, -1, 1);
    m_viewer->GoToPage(0, 0);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    ASSERT_GT(Impl()->CachedBytes(), 0u);
    // At fit width every page takes a new size with the window: nothing drawn before fits.
    m_viewer->SetClientSize(600, 300);
    EXPECT_EQ(Impl()->CachedBytes(), 0u);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    EXPECT_GT(Impl()->CachedBytes(), 0u);
    // A window of another height at a fixed zoom keeps every page's size and the pieces of that
    // size; those of the fit width before go.
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 1, -1, -1, 1);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    ASSERT_GT(Impl()->CachedBytes(), 3 * PageBytes(200, 100));
    m_viewer->SetClientSize(600, 280);
    EXPECT_EQ(Impl()->CachedBytes(), 3 * PageBytes(200, 100));
}

TEST_F(ViewerMemoryTest, OneBackBufferServesTheWindowAsItChangesALittle)
{
    Open(SquarePages(3), 400, 300);
    m_viewer->GoToPage(0, 0);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    IPD_DIBitmap* first = m_viewer->GetRenderedBitmap(1);
    ASSERT_TRUE(first);
    const size_t capacity = DIBitmapImpl::From(first)->CapacityBytes();

    m_viewer->SetClientSize(380, 290);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    IPD_DIBitmap* smaller = m_viewer->GetRenderedBitmap(1);
    EXPECT_EQ(smaller, first);
    EXPECT_EQ(DIBitmapImpl::From(smaller)->CapacityBytes(), capacity);
    EXPECT_EQ(smaller->GetWidth(), 380);
    EXPECT_EQ(smaller->GetHeight(), 290);
    // Every pixel of the reused memory was composed anew: ground, paper and the square.
    const PixelRect rect = PageRect(0);
    EXPECT_EQ(PixelAt(*smaller, 379, 289), 0xFFE6E6E6u);
    EXPECT_EQ(PixelAt(*smaller, rect.left + 5, rect.top + 5), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*smaller, rect.left + 50, rect.top + 50), 0xFF0000FFu);

    // Much smaller: the large buffer goes at once, a small one comes with the next composition.
    m_viewer->SetClientSize(150, 100);
    EXPECT_EQ(m_viewer->GetRenderedBitmap(0), nullptr);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    IPD_DIBitmap* small = m_viewer->GetRenderedBitmap(1);
    ASSERT_TRUE(small);
    EXPECT_EQ(DIBitmapImpl::From(small)->CapacityBytes(), 150u * 100 * 4);
}

TEST_F(ViewerMemoryTest, RecordedPagesFollowThePagesAroundTheView)
{
    Open(SquarePages(300), 400, 300);
    // Pages of 20 × 10 pixels: dozens of them in view.
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 0.1f, -1, -1, 1);
    m_viewer->GoToPage(100, 0);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    EXPECT_GT(Impl()->ContentLimit(), ViewerContentCache::kLimit);
    EXPECT_GE(Impl()->CachedContents(), m_host->visible.size()) << "every page in view is recorded once";
    EXPECT_LE(Impl()->CachedContents(), Impl()->ContentLimit());
    // Pages of 800 × 400: one or two in view, a handful recorded.
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 4.0f, -1, -1, 1);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    EXPECT_EQ(Impl()->ContentLimit(), ViewerContentCache::kMinLimit + 2);
    EXPECT_LE(Impl()->CachedContents(), Impl()->ContentLimit());
}

// A value of MuPDF's store under a key of the test's own, to see whether the store still holds it.
struct StoredValue {
    fz_storable storable;
};

void DropStoredValue(fz_context* ctx, fz_storable* value)
{
    fz_free(ctx, value);
}

struct StoreKey {
    int id;
};

const fz_store_type kTestStoreType = {
    "viewer memory test",
    [](fz_context*, fz_store_hash* hash, void* key) {
        hash->u.pi.ptr = nullptr;
        hash->u.pi.i = static_cast<StoreKey*>(key)->id;
        return 1;
    },
    [](fz_context*, void* key) { return key; },
    [](fz_context*, void*) {},
    [](fz_context*, void* a, void* b) { return static_cast<StoreKey*>(a)->id != static_cast<StoreKey*>(b)->id ? 1 : 0; },
    [](fz_context*, char* out, size_t size, void*) { fz_strlcpy(out, "test", size); },
    nullptr,
};

bool StoreHolds(fz_context* ctx, StoreKey* key)
{
    auto* found = static_cast<fz_storable*>(fz_find_item(ctx, DropStoredValue, key, &kTestStoreType));
    fz_drop_storable(ctx, found);
    return found != nullptr;
}

TEST_F(ViewerMemoryTest, AStillViewLetsGoOfWhatOnlyDrawingMoreNeedsAndKeepsItsPieces)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    Open(std::vector<TestPageSpec>(40, TestPageSpec{200, 292, 0, "0 0 1 rg 20 20 60 40 re f"}), 300, 300);
    const auto drawViewAndReadAhead = [&] {
        ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
        m_viewer->FinishDeferredRender();
        ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
        ASSERT_TRUE(WaitForDrawing());
        m_viewer->OnTimerStep();
    };
    m_viewer->GoToPage(10, 1);
    drawViewAndReadAhead();
    // Something of MuPDF's store, as the fonts and pictures of the pages drawn are.
    static StoreKey key{73};
    auto* value = static_cast<StoredValue*>(fz_calloc(ctx, 1, sizeof(StoredValue)));
    FZ_INIT_STORABLE(value, 1, DropStoredValue);
    fz_drop_storable(ctx, static_cast<fz_storable*>(fz_store_item(ctx, &key, value, 4096, &kTestStoreType)));
    fz_drop_storable(ctx, &value->storable);
    ASSERT_TRUE(StoreHolds(ctx, &key));
    ASSERT_GT(Impl()->CachedContents(), 0u);

    // A view that moved and is not drawn yet keeps what it needs.
    m_viewer->GoToPage(20, 1);
    EXPECT_EQ(m_viewer->ReleaseIdleMemory(), 0);
    EXPECT_GT(Impl()->CachedContents(), 0u);
    drawViewAndReadAhead();
    const size_t pieces = Impl()->CachedBytes();
    ASSERT_GT(pieces, 0u);

    // Drawn and still: the pages' content and the store go, the pieces stay, and the next steps
    // neither record nor draw anything again.
    EXPECT_EQ(m_viewer->ReleaseIdleMemory(), 1);
    EXPECT_EQ(Impl()->CachedContents(), 0u);
    EXPECT_FALSE(StoreHolds(ctx, &key));
    EXPECT_EQ(Impl()->CachedBytes(), pieces);
    m_viewer->OnTimerStep();
    m_viewer->FinishDeferredRender();
    EXPECT_EQ(Impl()->OutstandingJobs(), 0);
    EXPECT_EQ(Impl()->CachedContents(), 0u);
    EXPECT_TRUE(Impl()->IsViewComplete());

    // The next page is recorded and drawn anew.
    m_viewer->GoToPage(22, 1);
    drawViewAndReadAhead();
    EXPECT_TRUE(Impl()->IsViewComplete());
    EXPECT_TRUE(Impl()->HasContent(22));
}

TEST(DIBitmapReshapeTest, KeepsMemoryThatFitsAndGivesBackMemoryMuchLarger)
{
    DIBitmapImpl* bitmap = DIBitmapImpl::CreateForOverwrite(PD_BITMAP_RGB32, 100, 100);
    ASSERT_TRUE(bitmap);
    const uint8_t* memory = bitmap->GetBuffer();
    ASSERT_TRUE(bitmap->Reshape(120, 70));  // 8,400 pixels of 10,000
    EXPECT_EQ(bitmap->GetBuffer(), memory);
    EXPECT_EQ(bitmap->GetStride(), 480);
    EXPECT_EQ(bitmap->CapacityBytes(), 40000u);
    ASSERT_TRUE(bitmap->Reshape(60, 60));  // 3,600 pixels: less than half, reallocated
    EXPECT_EQ(bitmap->CapacityBytes(), 14400u);
    ASSERT_TRUE(bitmap->Reshape(200, 100));  // more than held
    EXPECT_EQ(bitmap->CapacityBytes(), 80000u);
    EXPECT_EQ(bitmap->GetFormat(), PD_BITMAP_RGB32);
    EXPECT_FALSE(bitmap->Reshape(0, 10));
    EXPECT_EQ(bitmap->GetWidth(), 200) << "a refused size leaves the bitmap as it was";
    bitmap->Release();
}

}  // namespace
}  // namespace orvend::test
