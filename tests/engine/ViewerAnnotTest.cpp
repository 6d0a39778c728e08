// Annotations in the viewer's pieces: a change of one annotation, announced with
// InvalidatePageRect, draws again only the pieces it touches (counted through the viewer's test
// hook), at the zoom shown and at any zoom shown later; the change arithmetic on its own.
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "ViewerFixture.h"
#include "common/WaitFor.h"
#include "engine/ViewerAnnotChanges.h"
#include "engine/ViewerTile.h"

namespace orvend::test {
namespace {

using orvend::engine::TileKey;
using orvend::engine::ViewerAnnotChanges;

// A piece by its column and row.
using Piece = std::pair<int, int>;

class ViewerAnnotTest : public ViewerFixture {
protected:
    // One page of 600 × 600 points shown at 72 dpi: at zoom 2 it is 1200 × 1200 pixels, three
    // pieces of 512 across and down, all in a window that holds the page and its margins.
    void SetUp() override
    {
        Open({TestPageSpec{600, 600, 0, ""}}, 1236, 1236);
        Impl()->SetTileObserver([this](const TileKey& key) { m_drawn.push_back(key); });
        ShowAt(2.0f);
    }

    void ShowAt(float zoom)
    {
        m_viewer->SetZoom(PD_ZOOM_CUSTOM, zoom, -1, -1, 1);
        m_viewer->GoToPage(0, 0);
        Settle();
    }

    // Runs the timer until everything in view is drawn and the workers are idle.
    void Settle()
    {
        ASSERT_TRUE(WaitFor(
            [this] {
                if (!m_host->RunTimer(m_viewer.get()) || Impl()->OutstandingJobs() > 0)
                    return false;
                m_viewer->OnTimerStep();
                return Impl()->IsViewComplete() && !m_host->timerRunning && Impl()->OutstandingJobs() == 0;
            },
            "the view settled"));
    }

    // The pieces drawn since the last call, at the page width given.
    std::set<Piece> DrawnSince(int pageWidth)
    {
        std::set<Piece> pieces;
        for (const TileKey& key : m_drawn)
            if (key.pageWidth == pageWidth)
                pieces.insert({key.column, key.row});
        m_drawn.clear();
        return pieces;
    }

    // A red square annotation over the page rectangle, announced to the viewer.
    IPD_Annot* AddSquare(const FloatRect& rect)
    {
        IPD_AnnotList* list = m_host->GetPage(0)->GetAnnotList();
        IPD_Annot* square = list->CreateAnnot(PD_ANNOT_SQUARE);
        square->SetColor(0x000000FF);
        square->SetInteriorColor(0x000000FF);
        square->SetBorderWidth(1);
        const PointF corners[] = {{rect.left, rect.bottom}, {rect.right, rect.top}};
        square->SetPoints(corners, 2, 0);
        m_viewer->InvalidatePageRect(0, square->GetRect());
        return square;
    }

    // The back buffer's pixel at a page point (y up).
    uint32_t PixelAtPagePoint(float x, float y)
    {
        const PixelRect page = PageRect(0);
        const float scale = static_cast<float>(page.Width()) / 600;
        return PixelAt(*m_viewer->GetRenderedBitmap(1), page.left + static_cast<int>(x * scale),
                       page.top + static_cast<int>((600 - y) * scale));
    }

    std::vector<TileKey> m_drawn;
};

TEST_F(ViewerAnnotTest, AChangeDrawsAgainOnlyThePiecesItTouches)
{
    EXPECT_EQ(9u, DrawnSince(1200).size());  // the first showing
    AddSquare({20, 520, 80, 580});  // pixels 40–160 from the top left: the first piece
    EXPECT_TRUE(m_host->timerRunning);
    Settle();
    EXPECT_EQ((std::set<Piece>{{0, 0}}), DrawnSince(1200));
    EXPECT_EQ(0xFFFF0000u, PixelAtPagePoint(50, 550));

    // Across the edge between the second and third column of the middle row (pixel 1024).
    AddSquare({500, 300, 530, 320});
    Settle();
    EXPECT_EQ((std::set<Piece>{{1, 1}, {2, 1}}), DrawnSince(1200));
    EXPECT_EQ(0xFFFF0000u, PixelAtPagePoint(505, 310));
    EXPECT_EQ(0xFFFF0000u, PixelAtPagePoint(525, 310));
}

TEST_F(ViewerAnnotTest, RemovingAnAnnotationTakesItOffItsPieceOnly)
{
    IPD_Annot* square = AddSquare({20, 520, 80, 580});
    Settle();
    DrawnSince(1200);
    const FloatRect rect = square->GetRect();
    ASSERT_EQ(PD_OK, m_host->GetPage(0)->GetAnnotList()->RemoveAnnot(square));
    m_viewer->InvalidatePageRect(0, rect);
    Settle();
    EXPECT_EQ((std::set<Piece>{{0, 0}}), DrawnSince(1200));
    EXPECT_EQ(0xFFFFFFFFu, PixelAtPagePoint(50, 550));
}

TEST_F(ViewerAnnotTest, PiecesOfAnotherZoomKeptFromBeforeAChangeAreDrawnAgain)
{
    Impl()->SetCacheLimit(64u << 20);  // one that keeps the pieces of both zooms
    ShowAt(1.0f);  // 600 pixels: two pieces across and down, kept in the cache
    ShowAt(2.0f);
    DrawnSince(600);
    AddSquare({20, 520, 80, 580});
    Settle();
    ShowAt(1.0f);
    EXPECT_EQ((std::set<Piece>{{0, 0}}), DrawnSince(600));  // the others were still good
    EXPECT_EQ(0xFFFF0000u, PixelAtPagePoint(50, 550));
}

TEST_F(ViewerAnnotTest, NothingHappensForPagesThatDoNotExist)
{
    const int starts = m_host->timerStarts;
    m_viewer->InvalidatePageRect(1, FloatRect{0, 0, 10, 10});
    m_viewer->InvalidatePageRect(-1, FloatRect{0, 0, 10, 10});
    EXPECT_EQ(starts, m_host->timerStarts);
}

TEST(ViewerAnnotChangesTest, AreasFollowTheTurnOfThePageAndGrowByAMargin)
{
    orvend::engine::PageGeometry geometry;
    geometry.left = 0;
    geometry.bottom = 0;
    geometry.width = 200;
    geometry.height = 100;
    const FloatRect corner{0, 90, 10, 100};  // the top-left corner of the page
    EXPECT_EQ((PixelRect{-2, -2, 22, 22}), ViewerAnnotChanges::PixelArea(geometry, 0, 400, 200, corner));
    // Turned a quarter clockwise, the top-left corner goes to the top right: 200 × 400 pixels.
    EXPECT_EQ((PixelRect{178, -2, 202, 22}), ViewerAnnotChanges::PixelArea(geometry, 1, 200, 400, corner));
    geometry.rotation = 1;  // the page's own turn adds to the view's
    EXPECT_EQ((PixelRect{-2, 378, 22, 402}), ViewerAnnotChanges::PixelArea(geometry, 2, 200, 400, corner));
}

TEST(ViewerAnnotChangesTest, OnlyLaterChangesThatReachAPieceMakeItStale)
{
    orvend::engine::PageGeometry geometry;
    geometry.width = 1000;
    geometry.height = 1000;
    ViewerAnnotChanges changes;
    TileKey first{0, 1000, 1000, 0, 0, 0, 0};
    TileKey second = first;
    second.column = 1;
    const uint64_t before = changes.Revision();
    const uint64_t revision = changes.Add(0, FloatRect{10, 900, 20, 990});
    EXPECT_TRUE(changes.IsStale(first, before, geometry));
    EXPECT_FALSE(changes.IsStale(second, before, geometry));
    EXPECT_FALSE(changes.IsStale(first, revision, geometry));  // drawn with the change
    TileKey otherPage = first;
    otherPage.page = 1;
    EXPECT_FALSE(changes.IsStale(otherPage, before, geometry));
    // A rectangle that cannot be placed stands for the whole page.
    changes.Add(0, FloatRect{NAN, 0, 1, 1});
    EXPECT_TRUE(changes.IsStale(second, revision, geometry));
    changes.ForgetPage(0);
    EXPECT_FALSE(changes.IsStale(first, before, geometry));
}

TEST(ViewerAnnotChangesTest, ManyChangesOfAPageAreMergedNotLost)
{
    orvend::engine::PageGeometry geometry;
    geometry.width = 1000;
    geometry.height = 1000;
    ViewerAnnotChanges changes;
    changes.Add(0, FloatRect{10, 10, 20, 20});  // the bottom left
    for (size_t i = 0; i < ViewerAnnotChanges::kMaxChangesPerPage + 5; ++i)
        changes.Add(0, FloatRect{400, 400, 410, 410});  // in the top-left piece
    const TileKey bottomLeft{0, 1000, 1000, 0, 0, 0, 1};
    const TileKey topRight{0, 1000, 1000, 0, 0, 1, 0};
    EXPECT_TRUE(changes.IsStale(bottomLeft, 0, geometry));  // its change went into the merge
    EXPECT_FALSE(changes.IsStale(topRight, 0, geometry));
}

}  // namespace
}  // namespace orvend::test
