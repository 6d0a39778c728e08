// The cost of painting a window of drawn pieces: through the views' canvas (CPainterViewCanvas,
// pieces of R, G, B bytes) onto a window's pixels (QImage::Format_RGB32, as the X11 backing store
// at depth 24 holds them), against the same pixels kept as B, G, R, A and painted as
// Format_RGB32 (the pieces' earlier form), and against the R, G, B rows drawn by Qt as they are
// (Format_RGB888).
//
//   orvend-piece-paint-bench [--size WxH] [--paints N] [--scale S FILE]
//
// The window (1186 x 718 unless told, the program's first size) is covered by pieces of 512 x 512
// cut at its right and bottom edges, as a page view at a zoom wider than the window paints them.
// The ways take turns paint by paint, after one paint each not counted. Prints per way the median
// and 95th percentile of N paints of the whole window (200 unless told) and whether all ways left
// the same pixels. With FILE, it also draws the pieces of FILE's first 40 pages at S pixels a
// point (0.9 unless told) five times (after a pass not counted, which fills the glyph cache), each
// piece by the viewer's drawing (ViewerRenderWorkers::Draw, R, G, B) and then into B, G, R, A with
// alpha as it was drawn before, and prints the total and the median and 95th percentile a piece
// of each. Never a pass/fail test.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "engine/BandedPathDrawing.h"
#include "engine/BoundedWork.h"
#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/PDSDK.h"
#include "engine/PageImpl.h"
#include "engine/ViewerRenderWorkers.h"
#include "uikit/PainterViewCanvas.h"

namespace {

constexpr int kPiece = 512;

class BenchCanvas final : public CPainterViewCanvas {
public:
    using CPainterViewCanvas::CPainterViewCanvas;
    void FillGround() override {}
    void DrawPageDecoration(int) override {}
};

struct Piece {
    int left, top, width, height;
    std::vector<uint8_t> rgb;  // R, G, B
    std::vector<uint8_t> bgra;  // the same pixels as B, G, R, A
};

// Pieces over the window with made-up pixels (the conversion's cost does not depend on them).
std::vector<Piece> MakePieces(int width, int height)
{
    std::vector<Piece> pieces;
    uint32_t seed = 12345;
    for (int top = 0; top < height; top += kPiece) {
        for (int left = 0; left < width; left += kPiece) {
            Piece p{left, top, std::min(kPiece, width - left), std::min(kPiece, height - top), {}, {}};
            const size_t pixels = size_t(p.width) * p.height;
            p.rgb.resize(pixels * 3);
            p.bgra.resize(pixels * 4);
            for (size_t i = 0; i < pixels; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const uint8_t r = uint8_t(seed >> 24), g = uint8_t(seed >> 16), b = uint8_t(seed >> 8);
                const uint8_t rgb[] = {r, g, b}, bgra[] = {b, g, r, 0xFF};
                std::memcpy(&p.rgb[i * 3], rgb, 3);
                std::memcpy(&p.bgra[i * 4], bgra, 4);
            }
            pieces.push_back(std::move(p));
        }
    }
    return pieces;
}

struct Way {
    const char* name;
    std::function<void(QPainter&, const Piece&)> paint;
    QImage window;
    std::vector<double> ms;
};

void PaintWindow(Way& way, const std::vector<Piece>& pieces, bool counted)
{
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&way.window);
        for (const Piece& p : pieces)
            way.paint(painter, p);
    }
    if (counted)
        way.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

double Percentile(std::vector<double> ms, double share)
{
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * share))];
}

// Draws a piece into B, G, R, A with alpha, as the viewer drew its pieces before they were R, G, B.
void DrawAsBefore(const orvend::engine::TileJob& job)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    std::vector<uint8_t> pixels(size_t(job.width) * job.height * 4);
    const fz_irect area = {job.left, job.top, job.left + job.width, job.top + job.height};
    fz_pixmap* pixmap = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), area, nullptr, 1, pixels.data());
    fz_clear_pixmap_with_value(ctx, pixmap, 255);
    fz_device* device = orvend::engine::NewBoundedDrawDevice(ctx, pixmap);
    fz_run_display_list(ctx, job.list, device, job.pageToPixels, fz_rect_from_irect(area), nullptr);
    fz_close_device(ctx, device);
    fz_drop_device(ctx, device);
    fz_drop_pixmap(ctx, pixmap);
}

// The pieces of the first pages of the document at that scale; the jobs hold the pages' lists.
std::vector<orvend::engine::TileJob> PieceJobs(IPD_Document* document, float scale)
{
    std::vector<orvend::engine::TileJob> jobs;
    fz_context* ctx = orvend::engine::ThreadContext();
    for (int i = 0; i < std::min(40, document->CountPages()); ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        if (!page || page->Parse() != PD_OK)
            continue;
        fz_display_list* list =
            orvend::engine::RecordPageContents(ctx, orvend::engine::PageImpl::From(page.get())->FzPage(), nullptr);
        const int width = int(page->GetWidth() * scale), height = int(page->GetHeight() * scale);
        for (int top = 0; top < height; top += kPiece) {
            for (int left = 0; left < width; left += kPiece) {
                orvend::engine::TileJob job;
                job.list = list;
                job.pageToPixels = fz_scale(scale, scale);
                job.left = left;
                job.top = top;
                job.width = std::min(kPiece, width - left);
                job.height = std::min(kPiece, height - top);
                jobs.push_back(job);
            }
        }
    }
    return jobs;
}

double Milliseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void Report(const char* name, const std::vector<double>& ms)
{
    double total = 0;
    for (double m : ms)
        total += m;
    std::printf("%-36s total %.1f ms, a piece median %.3f ms, p95 %.3f ms\n", name, total, Percentile(ms, 0.5),
                Percentile(ms, 0.95));
}

int DrawBench(const char* path, float scale)
{
    if (!PDF_IsSDKLoaded())
        PDF_LoadSDK(nullptr);
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(path, 0) != PD_LOAD_OK) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    const std::vector<orvend::engine::TileJob> jobs = PieceJobs(document.get(), scale);
    std::vector<double> now, before;
    for (int pass = 0; pass < 6; ++pass) {
        for (const orvend::engine::TileJob& job : jobs) {
            const auto start = std::chrono::steady_clock::now();
            const auto tile = orvend::engine::ViewerRenderWorkers::Draw(job);
            const auto drawn = std::chrono::steady_clock::now();
            DrawAsBefore(job);
            if (pass > 0) {
                now.push_back(Milliseconds(start, drawn));
                before.push_back(Milliseconds(drawn, std::chrono::steady_clock::now()));
            }
        }
    }
    std::printf("%zu pieces of %s at %.2f pixels a point, 5 passes\n", jobs.size(), path, scale);
    Report("drawn as R, G, B", now);
    Report("drawn as B, G, R, A with alpha", before);
    std::set<fz_display_list*> lists;
    for (const orvend::engine::TileJob& job : jobs)
        lists.insert(job.list);
    for (fz_display_list* list : lists)
        fz_drop_display_list(orvend::engine::ThreadContext(), list);
    return 0;
}

int PaintBench(int width, int height, int paints)
{
    const std::vector<Piece> pieces = MakePieces(width, height);
    std::vector<Way> ways = {
        {"R, G, B pieces through the canvas",
         [](QPainter& painter, const Piece& p) {
             BenchCanvas canvas(&painter);
             canvas.DrawPixels(p.rgb.data(), p.width, p.height, p.width * 3, p.left, p.top);
         },
         QImage(),
         {}},
        {"B, G, R, A pieces drawn as RGB32",
         [](QPainter& painter, const Piece& p) {
             painter.drawImage(QPoint(p.left, p.top),
                               QImage(p.bgra.data(), p.width, p.height, p.width * 4, QImage::Format_RGB32));
         },
         QImage(),
         {}},
        {"R, G, B pieces drawn as RGB888",
         [](QPainter& painter, const Piece& p) {
             painter.drawImage(QPoint(p.left, p.top),
                               QImage(p.rgb.data(), p.width, p.height, p.width * 3, QImage::Format_RGB888));
         },
         QImage(),
         {}},
    };
    for (Way& way : ways) {
        way.window = QImage(width, height, QImage::Format_RGB32);
        PaintWindow(way, pieces, false);
    }
    for (int i = 0; i < paints; ++i)
        for (Way& way : ways)
            PaintWindow(way, pieces, true);
    std::printf("window %d x %d, %zu pieces, %d paints each\n", width, height, pieces.size(), paints);
    bool same = true;
    for (const Way& way : ways) {
        std::printf("%-36s median %.3f ms, p95 %.3f ms\n", way.name, Percentile(way.ms, 0.5), Percentile(way.ms, 0.95));
        same = same && way.window == ways.front().window;
    }
    std::printf("same pixels: %s\n", same ? "yes" : "NO");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int width = 1186, height = 718, paints = 200;
    float scale = 0.9f;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2)
            ++i;
        else if (!std::strcmp(argv[i], "--paints") && i + 1 < argc)
            paints = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc)
            scale = float(std::atof(argv[++i]));
        else if (argv[i][0] != '-' && !file)
            file = argv[i];
        else {
            std::fprintf(stderr, "usage: orvend-piece-paint-bench [--size WxH] [--paints N] [--scale S FILE]\n");
            return 2;
        }
    }
    QGuiApplication app(argc, argv);
    const int painted = PaintBench(width, height, paints);
    return file ? std::max(painted, DrawBench(file, scale)) : painted;
}
