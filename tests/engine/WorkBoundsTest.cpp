// Every page's recording, rendering and text extraction runs within the engine's time and memory
// bounds; a page over its bound says so, and another thread can stop a document's page work.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "DocumentTestSupport.h"
#include "ViewerTestHost.h"
#include "common/HostileFixtures.h"
#include "common/WaitFor.h"
#include "engine/BoundedWork.h"
#include "engine/DetachedDrawing.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_TextPage.h"
#include "engine/IPD_Viewer.h"
#include "engine/PageImpl.h"
#include "engine/ViewerRenderWorkers.h"

namespace orvend::test {
namespace {

using TextPagePtr = EngineRef<IPD_TextPage>;
using ViewerPtr = EngineRef<IPD_Viewer>;

class WorkBounds : public EngineDocumentTest {
protected:
    // A drawing thread an earlier test let go of (a view closed inside an image decode) may
    // still be running; it would end in the middle of a test that counts the threads let go.
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        ASSERT_TRUE(WaitFor([] { return orvend::engine::DrawingThreadsLetGo() == 0; },
                            "the drawing threads earlier tests let go of ended"));
    }
    void TearDown() override { PDSDK_SetWorkBounds(nullptr); }

    // Loads the file and its first page.
    void Open(const std::string& bytes)
    {
        const std::string path = PathIn("page.pdf");
        WriteFileBytes(path, bytes);
        int status = -1;
        m_document = LoadDocument(path, &status);
        ASSERT_EQ(PD_LOAD_OK, status);
        m_page.reset(m_document->GetPage(0));
        ASSERT_TRUE(m_page);
    }

    DocumentPtr m_document;
    PagePtr m_page;
};

// The page drawn at 72 dpi into a fresh bitmap; the render's status.
int RenderPage(IPD_Page* page)
{
    EngineRef<IPD_DIBitmap> bitmap(
        PDSDK_NewDIBitmap(PD_BITMAP_RGB, static_cast<int>(page->GetWidth()), static_cast<int>(page->GetHeight())));
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    page->GetDisplayMatrix(matrix.get(), 0, 0, bitmap->GetWidth(), bitmap->GetHeight(), 0);
    EXPECT_EQ(PD_OK, context->AppendPage(page, matrix.get()));
    return context->Render(bitmap.get(), nullptr);
}

// The same through the progressive renderer; its final status.
int RenderProgressively(IPD_Page* page)
{
    EngineRef<IPD_DIBitmap> bitmap(
        PDSDK_NewDIBitmap(PD_BITMAP_RGB, static_cast<int>(page->GetWidth()), static_cast<int>(page->GetHeight())));
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    EngineRef<IPD_RasterDevice> device(PDSDK_CreateRasterDevice());
    EngineRef<IPD_ProgressiveRenderer> renderer(PDSDK_NewProgressiveRenderer());
    page->GetDisplayMatrix(matrix.get(), 0, 0, bitmap->GetWidth(), bitmap->GetHeight(), 0);
    context->AppendPage(page, matrix.get());
    device->Attach(bitmap.get());
    int status = renderer->StartOnBitmap(context.get(), device.get(), nullptr, nullptr);
    while (status == PD_PROGRESS_TOBECONTINUED)
        status = renderer->Continue(nullptr);
    return status;
}

int LoadText(IPD_Page* page)
{
    TextPagePtr text(page->GetTextPage());
    const int status = text->Load();
    // Text cut short is no text.
    EXPECT_EQ(status == PD_OK, text->CountChars() > 0);
    return status;
}

enum class Work { Parse, Render, Progressive, Text };

struct BoundCase {
    const char* name;
    std::string file;
    int pageMilliseconds;
    int pageMegabytes;
    Work work;
    int expected;
};

class WorkOverItsBound : public WorkBounds, public testing::WithParamInterface<BoundCase> {};

TEST_P(WorkOverItsBound, StopsAndSaysSo)
{
    const BoundCase& c = GetParam();
    Open(c.file);
    ScopedWorkBounds bounds(c.pageMilliseconds, c.pageMegabytes);
    switch (c.work) {
    case Work::Parse:
        EXPECT_EQ(c.expected, m_page->Parse());
        EXPECT_EQ(c.expected == PD_OK ? 1 : 0, m_page->IsParsed()) << "a recording cut short is not the content";
        break;
    case Work::Render: EXPECT_EQ(c.expected, RenderPage(m_page.get())); break;
    case Work::Progressive: EXPECT_EQ(c.expected, RenderProgressively(m_page.get())); break;
    case Work::Text: EXPECT_EQ(c.expected, LoadText(m_page.get())); break;
    }
}

// Forms nine deep draw 10^9 fills: minutes for MuPDF. Seven deep (10^7) is enough to pass a
// memory bound while recording, and finishes (in seconds, with a gigabyte) when unbounded.
INSTANTIATE_TEST_SUITE_P(
    Bombs, WorkOverItsBound,
    testing::Values(
        BoundCase{"forms_parse_time", FormsBombPdf(7), 200, 0, Work::Parse, PD_OVER_BOUND},
        BoundCase{"forms_parse_memory", FormsBombPdf(7), 0, 64, Work::Parse, PD_OVER_BOUND},
        BoundCase{"forms_render_time", FormsBombPdf(9), 200, 0, Work::Render, PD_OVER_BOUND},
        BoundCase{"forms_progressive_time", FormsBombPdf(9), 200, 0, Work::Progressive, PD_PROGRESS_OVER_BOUND},
        BoundCase{"forms_text_time", FormsBombPdf(9), 200, 0, Work::Text, PD_OVER_BOUND},
        BoundCase{"jbig2_render_memory", Jbig2BombPdf(), 0, 64, Work::Render, PD_OVER_BOUND},
        BoundCase{"jbig2_progressive_memory", Jbig2BombPdf(), 0, 64, Work::Progressive, PD_PROGRESS_OVER_BOUND},
        BoundCase{"jbig2_parse_within", Jbig2BombPdf(), 200, 64, Work::Parse, PD_OK}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// Tight bounds leave an ordinary page alone.
TEST_F(WorkBounds, AnOrdinaryPageStaysWithinTightBounds)
{
    Open(
        BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
                  "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
                  "<< /Length 62 >>\nstream\nBT /F1 24 Tf 20 100 Td (Within bounds) Tj ET 0 0 50 50 re f\nendstream"}));
    ScopedWorkBounds bounds(1000, 16);
    EXPECT_EQ(PD_OK, RenderPage(m_page.get()));
    EXPECT_EQ(PD_PROGRESS_DONE, RenderProgressively(m_page.get()));
    EXPECT_EQ(PD_OK, LoadText(m_page.get()));
    EXPECT_EQ(PD_OK, m_page->Parse());
    EXPECT_EQ(PD_OK, RenderPage(m_page.get()));
}

// A worker busy with a runaway page (no bound at all) is stopped by its document, as the
// program does before it closes the document, and does not run on for minutes.
TEST_F(WorkBounds, AbortStopsARunawayPageOnAnotherThread)
{
    Open(FormsBombPdf(9));
    ScopedWorkBounds unbounded(0, 0);
    IPD_Page* page = m_page.get();
    std::future<int> rendering = std::async(std::launch::async, [page] { return RenderPage(page); });
    while (rendering.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        m_document->AbortPageWork();
    EXPECT_EQ(PD_ERROR, rendering.get());
}

// The viewer's render workers stop the piece they are drawing when the view goes: a piece of
// 4,096 × 4,096 pixels of a display list of some hundred thousand whole-page fills (about 20
// minutes to draw here) does not keep the view from closing.
TEST_F(WorkBounds, ClosingTheViewStopsAPieceBeingDrawn)
{
    using namespace orvend::engine;
    Open(FormsBombPdf(9, 10, true));
    fz_display_list* list = nullptr;
    {
        ScopedWorkBounds bounds(300, 0);  // a recording cut short: as many fills as fit in 300 ms
        BoundedWork recording(WorkKind::Page);
        list = RecordPageContents(ThreadContext(), PageImpl::From(m_page.get())->FzPage(), recording.Cookie());
        ASSERT_TRUE(recording.TimedOut());
    }
    ScopedWorkBounds unbounded(0, 0);
    auto workers = std::make_unique<ViewerRenderWorkers>(1);
    TileJob job;
    job.list = list;  // the job's reference
    constexpr int kSide = 4096;
    job.pageToPixels = fz_scale(kSide / 612.0f, kSide / 792.0f);
    job.width = job.height = kSide;
    workers->Submit({job});
    const std::shared_ptr<WorkGroup> drawing = workers->Drawing();
    ASSERT_TRUE(WaitFor([&] { return drawing->Running() == 1; }, "the piece's drawing started"));
    workers.reset();  // returns at once; without the abort it waits for the whole list
    // The drawing ends by the abort, not after the whole list (minutes longer than the wait).
    ASSERT_TRUE(WaitFor([&] { return drawing->Running() == 0; }, "the piece's drawing stopped"));
    EXPECT_EQ(1u, drawing->EndedByAbort());
}

// A set of workers starts with one of them drawing, for a few milliseconds; a first piece that
// takes far longer (here the whole long path at 4,096 pixels) does not hold back the pieces after
// it: they are drawn meanwhile by the other workers.
TEST_F(WorkBounds, ASlowFirstPieceDoesNotHoldBackTheOthers)
{
    using namespace orvend::engine;
    Open(LongPathPdf(100000));
    ScopedWorkBounds unbounded(0, 0);
    fz_display_list* list = nullptr;
    {
        BoundedWork recording(WorkKind::Page);
        list = RecordPageContents(ThreadContext(), PageImpl::From(m_page.get())->FzPage(), recording.Cookie());
        ASSERT_TRUE(list);
    }
    auto workers = std::make_unique<ViewerRenderWorkers>(2);
    TileJob slow;
    slow.list = fz_keep_display_list(ThreadContext(), list);
    slow.pageToPixels = fz_scale(4096 / 612.0f, 4096 / 792.0f);
    slow.width = slow.height = 4096;
    TileJob quick;
    quick.key.column = 1;
    quick.list = list;  // the list's last reference
    quick.pageToPixels = fz_scale(0.01f, 0.01f);
    quick.width = quick.height = 8;
    workers->Submit({slow, quick});
    // Waits for the first finished piece, however slow the machine (a sanitizer build, a loaded
    // one): the quick piece is some thousand times less work than the slow one.
    std::vector<std::shared_ptr<Tile>> finished;
    ASSERT_TRUE(WaitFor(
        [&] {
            finished = workers->TakeFinished();
            return !finished.empty();
        },
        "a piece finished", std::chrono::minutes(2)));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]->key, quick.key);
    EXPECT_TRUE(workers->IsPending(slow.key, slow.generation));
    workers.reset();  // stops the slow piece
}

// A path of a hundred thousand segments (tens of seconds to fill at 72 dpi) is drawn in bands
// that look at the bound between them: the render stops inside the one fill, its lower rows
// still the white they started as, rather than after the whole path.
TEST_F(WorkBounds, AHeavyPathIsCutOffInsideItsFill)
{
    Open(LongPathPdf(100000));
    ScopedWorkBounds bounds(300, 0);
    const int width = static_cast<int>(m_page->GetWidth());
    const int height = static_cast<int>(m_page->GetHeight());
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
    bitmap->Clear(0xFFFFFF);
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    m_page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
    ASSERT_EQ(PD_OK, context->AppendPage(m_page.get(), matrix.get()));
    EXPECT_EQ(PD_OVER_BOUND, context->Render(bitmap.get(), nullptr));
    // The path covers the page down to 10 points above its bottom edge.
    const uint8_t* row = bitmap->GetBuffer() + static_cast<size_t>(height - 14) * bitmap->GetStride();
    const uint8_t* pixel = row + static_cast<size_t>(width / 2) * 4;
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(255, pixel[1]);
    EXPECT_EQ(255, pixel[2]);
}

// Drawn whole in bands, a heavy path looks as MuPDF draws its one zigzag in one piece: a pixel
// differs by two antialiasing steps at most (an edge cut at a band's top starts a subsample or
// two aside; one step is 255/17).
TEST_F(WorkBounds, AHeavyPathDrawnInBandsLooksAsDrawnInOnePiece)
{
    ScopedWorkBounds unbounded(0, 0);
    auto draw = [this](int segments) {
        Open(LongPathPdf(segments));
        const int width = static_cast<int>(m_page->GetWidth());
        const int height = static_cast<int>(m_page->GetHeight());
        EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
        bitmap->Clear(0xFFFFFF);
        EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
        EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
        m_page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
        EXPECT_EQ(PD_OK, context->AppendPage(m_page.get(), matrix.get()));
        EXPECT_EQ(PD_OK, context->Render(bitmap.get(), nullptr));
        const uint8_t* pixels = bitmap->GetBuffer();
        std::vector<uint8_t> copy(pixels, pixels + static_cast<size_t>(bitmap->GetStride()) * height);
        m_page.reset();
        m_document.reset();
        return copy;
    };
    const std::vector<uint8_t> onePiece = draw(200);  // below the banding threshold
    const std::vector<uint8_t> inBands = draw(40 * 200);
    ASSERT_EQ(onePiece.size(), inBands.size());
    size_t differing = 0;
    for (size_t i = 0; i < onePiece.size(); ++i)
        if (std::abs(int(onePiece[i]) - int(inBands[i])) > 32)
            ++differing;
    EXPECT_EQ(0u, differing);
    const auto dark = std::count_if(inBands.begin(), inBands.end(), [](uint8_t v) { return v < 128; });
    EXPECT_GT(dark, static_cast<long>(inBands.size() / 8)) << "the zigzag was drawn";
}

// The state of an image decode the test holds: the drawing thread says when it is inside the
// decode and stays there until the test lets it out.
struct DecodeHold {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

// An image whose decode is held by the test: a piece drawn over it stays inside one MuPDF call
// that no cookie interrupts, as it does inside the decode of a JBIG2 page of seconds, for as long
// as the test wants and however fast the machine is.
struct HeldImage {
    fz_image super;
    std::shared_ptr<DecodeHold> hold;  // placed in MuPDF's zeroed allocation, destroyed by DropHeld
};

fz_pixmap* DecodeHeld(fz_context* ctx, fz_image* image, fz_irect* subarea, int, int, int* l2factor)
{
    DecodeHold& hold = *reinterpret_cast<HeldImage*>(image)->hold;
    {
        std::unique_lock lock(hold.mutex);
        hold.entered = true;
        hold.changed.notify_all();
        hold.changed.wait(lock, [&hold] { return hold.released; });
    }
    if (subarea)
        *subarea = fz_make_irect(0, 0, image->w, image->h);  // decoded whole
    if (l2factor)
        *l2factor = 0;
    fz_pixmap* pixmap = fz_new_pixmap(ctx, fz_device_gray(ctx), image->w, image->h, nullptr, 0);
    fz_clear_pixmap_with_value(ctx, pixmap, 0);
    return pixmap;
}

size_t HeldSize(fz_context*, fz_image* image)
{
    return sizeof(HeldImage) + static_cast<size_t>(image->w) * image->h;
}

void DropHeld(fz_context*, fz_image* image)
{
    std::destroy_at(&reinterpret_cast<HeldImage*>(image)->hold);
}

// A page's content of one held image filling 612 × 792 points, and the hold.
class HeldDecodeList {
public:
    HeldDecodeList() : m_hold(std::make_shared<DecodeHold>())
    {
        fz_context* ctx = engine::ThreadContext();
        HeldImage* image = fz_new_derived_image(ctx, 64, 64, 8, fz_device_gray(ctx), 72, 72, 0, 0, nullptr, nullptr,
                                                nullptr, HeldImage, DecodeHeld, HeldSize, DropHeld);
        std::construct_at(&image->hold, m_hold);
        m_list = fz_new_display_list(ctx, fz_make_rect(0, 0, 612, 792));
        fz_device* device = fz_new_list_device(ctx, m_list);
        fz_fill_image(ctx, device, &image->super, fz_scale(612, 792), 1, fz_default_color_params);
        fz_close_device(ctx, device);
        fz_drop_device(ctx, device);
        fz_drop_image(ctx, &image->super);
    }
    ~HeldDecodeList()
    {
        Release();
        DropList();
    }
    fz_display_list* List() const { return m_list; }
    // The test's own reference goes (a drawing job keeps its own).
    void DropList()
    {
        if (m_list)
            fz_drop_display_list(engine::ThreadContext(), std::exchange(m_list, nullptr));
    }
    bool Entered()
    {
        std::lock_guard lock(m_hold->mutex);
        return m_hold->entered;
    }
    void Release()
    {
        std::lock_guard lock(m_hold->mutex);
        m_hold->released = true;
        m_hold->changed.notify_all();
    }

private:
    std::shared_ptr<DecodeHold> m_hold;
    fz_display_list* m_list = nullptr;
};

// A view closes while its only worker is inside the held decode: closing does not wait for it,
// the worker is let go. Returns the count of threads let go before.
int CloseTheViewInsideTheDecode(HeldDecodeList& held)
{
    using namespace orvend::engine;
    ScopedWorkBounds unbounded(0, 0);
    const int before = DrawingThreadsLetGo();
    auto workers = std::make_unique<ViewerRenderWorkers>(1);
    TileJob job;
    job.list = fz_keep_display_list(ThreadContext(), held.List());  // the job's reference
    job.pageToPixels = fz_scale(1, 1);
    job.width = 612;
    job.height = 792;
    workers->Submit({job});
    EXPECT_TRUE(WaitFor([&held] { return held.Entered(); }, "the piece's drawing is inside the decode"));
    // Closed on a thread of its own, so that a close that waited for the decode fails here
    // instead of waiting for ever: the decode is let out only once the wait has run out.
    auto closing = std::async(std::launch::async, [&workers] { workers.reset(); });
    if (!WaitFor([&closing] { return closing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                 "the view closed while its worker is inside the decode")) {
        ADD_FAILURE() << "closing the view waited for the decode";
        held.Release();
    }
    closing.wait();
    EXPECT_EQ(before + 1, DrawingThreadsLetGo());
    held.DropList();
    return before;
}

void WaitForTheThreadsLetGo(int count)
{
    EXPECT_TRUE(WaitFor([count] { return orvend::engine::DrawingThreadsLetGo() <= count; },
                        "the drawing threads let go ended"));
    EXPECT_EQ(count, orvend::engine::DrawingThreadsLetGo());
}

TEST_F(WorkBounds, ClosingTheViewLetsGoOfAPieceHeldInOneImageDecode)
{
    HeldDecodeList held;
    const int before = CloseTheViewInsideTheDecode(held);
    // The thread ends by itself once the decode is over; the test leaves nothing running.
    held.Release();
    WaitForTheThreadsLetGo(before);
}

// The program ends (the engine unloads) while a closed view's worker is still inside the
// decode: the worker finishes on an engine that is still there, instead of on a freed one.
TEST_F(WorkBounds, UnloadingTheEngineLeavesAPieceLetGoItsEngine)
{
    HeldDecodeList held;
    const int before = CloseTheViewInsideTheDecode(held);
    PDF_UnLoadSDK();
    held.Release();
    WaitForTheThreadsLetGo(before);
    ASSERT_EQ(0, PDF_LoadSDK(nullptr));
}

// A render held inside one image decode answers at its bound: the drawing thread is let go and
// ends by itself, the caller's bitmap as it was.
//
// The bound covers recording the page too, which on a loaded machine under a sanitizer has taken
// up to half a second; the bound must run out in the decode, not before it. The decode of
// 24,576 × 24,576 pixels takes about 3 s here, well over the bound and the let-go wait even on a
// machine three times as fast.
TEST_F(WorkBounds, ARenderHeldInOneImageDecodeAnswersAtItsBound)
{
    using namespace orvend::engine;
    Open(Jbig2SlowPdf(24576));
    ScopedWorkBounds bounds(800, 0);
    const int before = DrawingThreadsLetGo();
    EXPECT_EQ(PD_OVER_BOUND, RenderPage(m_page.get()));
    EXPECT_EQ(before + 1, DrawingThreadsLetGo()) << "the render waited for the decode";
    WaitForTheThreadsLetGo(before);
}

class ViewerBounds : public WorkBounds {
protected:
    // Shows the first page in a viewer and runs its timer; false when it did not stop.
    bool Show()
    {
        Bind();
        return m_host->RunTimer(m_viewer.get());
    }
    // A viewer over the document, its first page in view, before any timer step.
    void Bind()
    {
        m_host = std::make_unique<ViewerTestHost>(m_document.get());
        m_viewer.reset(PDSDK_NewViewer());
        m_viewer->SetHost(m_host.get(), 0);
        m_viewer->SetClientSize(400, 300);
        m_viewer->SetDeviceOptions(72, 72, nullptr);
    }
    void TearDown() override
    {
        m_viewer.reset();
        m_host.reset();
        WorkBounds::TearDown();
    }

    std::unique_ptr<ViewerTestHost> m_host;
    ViewerPtr m_viewer;
};

// A page whose recording runs over its bound is marked and counts as shown: the render timer
// stops rather than recording it again on every step.
TEST_F(ViewerBounds, MarksAPageWhoseRecordingWentOverItsBound)
{
    Open(FormsBombPdf(9));
    ScopedWorkBounds bounds(200, 64);
    EXPECT_TRUE(Show());
    EXPECT_EQ(1, m_viewer->IsPageOverBound(0));
}

// A page whose drawing runs over its bound (the image is decoded by the render workers) is
// marked too.
TEST_F(ViewerBounds, MarksAPageWhoseDrawingWentOverItsBound)
{
    Open(Jbig2BombPdf());
    ScopedWorkBounds bounds(2000, 64);
    EXPECT_TRUE(Show());
    EXPECT_EQ(1, m_viewer->IsPageOverBound(0));
}

// The page is recorded off the UI thread: the timer step that asks for its content returns
// while the recording runs on towards its bound, and a later step marks the page.
TEST_F(ViewerBounds, AStepDoesNotWaitForThePageBeingRecorded)
{
    Open(FormsBombPdf(9));
    ScopedWorkBounds bounds(1500, 256);
    Bind();
    m_viewer->OnTimerStep();
    ASSERT_EQ(1u, m_host->PagesAsked().count(0));
    EXPECT_EQ(0, m_viewer->IsPageOverBound(0)) << "the step waited for the page's recording to end";
    EXPECT_TRUE(m_host->RunTimer(m_viewer.get()));
    EXPECT_EQ(1, m_viewer->IsPageOverBound(0));
}

// Closing the view stops the page being recorded for it: with no bound at all, the recording
// of forms drawing forms would go on for minutes.
TEST_F(ViewerBounds, ClosingTheViewStopsAPageBeingRecorded)
{
    using namespace orvend::engine;
    Open(FormsBombPdf(9));
    ScopedWorkBounds unbounded(0, 0);
    Bind();
    m_viewer->OnTimerStep();
    // The recording has begun once its work has joined the document's page work. (The bound
    // only keeps a recording that never starts from hanging the test.)
    const std::shared_ptr<WorkGroup> work = DocumentImpl::From(m_document.get())->PageWork();
    ASSERT_TRUE(WaitFor([&] { return work->Running() > 0; }, "the page's recording started"));
    ASSERT_EQ(1u, work->Running());
    m_viewer.reset();  // without the abort it waits for the whole recording
    EXPECT_EQ(0u, work->Running());
    EXPECT_EQ(1u, work->EndedByAbort()) << "the recording was not stopped by the closing view";
}

TEST_F(ViewerBounds, LeavesAnOrdinaryPageUnmarked)
{
    Open(DeclaredCountPdf(1));
    ScopedWorkBounds bounds(2000, 64);
    EXPECT_TRUE(Show());
    EXPECT_EQ(0, m_viewer->IsPageOverBound(0));
}

TEST_F(WorkBounds, WorksArmedWhileTheWatchdogWaitsLeaveItsWaitSound)
{
    // The watchdog sleeps until the nearest deadline; many works starting at once on other
    // threads meanwhile grow its list of deadlines and wake it again and again.
    orvend::engine::BoundedWork waitedFor(orvend::engine::WorkKind::Page);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    constexpr int kThreads = 32;
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&started] {
            orvend::engine::BoundedWork work(orvend::engine::WorkKind::Page);
            ++started;
            while (started.load() < kThreads)
                std::this_thread::yield();
            EXPECT_FALSE(work.Stopping());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Works well within their time are never stopped by any of this.
    EXPECT_FALSE(waitedFor.Stopping());
}

}  // namespace
}  // namespace orvend::test
