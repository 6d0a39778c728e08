// The optimiser's figures: orvend-compress-bench optimize IN OUT LEVEL [BOUND_MS] prints the time
// and the sizes (BOUND_MS: the run's time bound, and the time each step began); orvend-compress-bench compare IN FILE... prints each file's size and how far its page 1
// (drawn at 72 pixels per inch) is from the input's: the mean absolute difference per channel
// (0..255), the share of channels more than 32 apart, and the mean difference of 8 x 8 block
// means (what remains once pixel-sized grain and its aliasing are averaged out);
// orvend-compress-bench pixels IN OUT draws every page of both at 50 pixels per inch and prints
// the share of pixels that changed at all and of those off by more than 32 in a channel (a page
// of another size counts wholly as off).
#include <mupdf/fitz.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

namespace {

struct Page1 {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool Render(const char* path, Page1* page)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    fz_document* doc = nullptr;
    fz_pixmap* pix = nullptr;
    bool ok = true;
    fz_try(ctx)
    {
        doc = fz_open_document(ctx, path);
        pix = fz_new_pixmap_from_page_number(ctx, doc, 0, fz_identity, fz_device_rgb(ctx), 0);
    }
    fz_catch(ctx)
    {
        ok = false;
    }
    if (ok) {
        page->width = pix->w;
        page->height = pix->h;
        for (int y = 0; y < pix->h; ++y)
            page->rgb.insert(page->rgb.end(), pix->samples + y * pix->stride, pix->samples + y * pix->stride + pix->w * 3);
    }
    fz_drop_pixmap(ctx, pix);
    fz_drop_document(ctx, doc);
    return ok;
}

// Prints each step's percentage the first time the run reports it, with the time since the start.
class StepPrinter : public IPD_OptimizeProgress {
public:
    bool OnProgress(int percent) override
    {
        if (percent != m_last)
            std::fprintf(stderr, "%3d %% at %.2f s\n", percent,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
        m_last = percent;
        return true;
    }

private:
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    int m_last = -1;
};

// boundMs > 0: the run's time bound (PD_WorkBounds::fileMilliseconds), and its steps printed.
int Optimize(const char* in, const char* out, int level, int boundMs)
{
    if (boundMs > 0) {
        PD_WorkBounds bounds = PDSDK_GetWorkBounds();
        bounds.fileMilliseconds = boundMs;
        PDSDK_SetWorkBounds(&bounds);
    }
    StepPrinter steps;
    EngineRef<IPD_Optimizer> optimizer(PDSDK_NewOptimizer());
    const auto start = std::chrono::steady_clock::now();
    const int result = optimizer->Optimize(in, nullptr, out, level, boundMs > 0 ? &steps : nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("optimize level %d: result %d (%s) in %.2f s: %ju -> %ju bytes\n", level, result,
                optimizer->GetLastError(), seconds, static_cast<uintmax_t>(std::filesystem::file_size(in)),
                result <= PD_OPTIMIZE_KEPT ? static_cast<uintmax_t>(std::filesystem::file_size(out)) : 0);
    return result <= PD_OPTIMIZE_KEPT ? 0 : 1;
}

double BlockDifference(const Page1& a, const Page1& b)
{
    constexpr int kBlock = 8;
    double sum = 0;
    int blocks = 0;
    for (int by = 0; by + kBlock <= a.height; by += kBlock) {
        for (int bx = 0; bx + kBlock <= a.width; bx += kBlock) {
            for (int c = 0; c < 3; ++c) {
                double ma = 0, mb = 0;
                for (int y = by; y < by + kBlock; ++y) {
                    for (int x = bx; x < bx + kBlock; ++x) {
                        const size_t i = (static_cast<size_t>(y) * a.width + x) * 3 + c;
                        ma += a.rgb[i];
                        mb += b.rgb[i];
                    }
                }
                sum += std::abs(ma - mb) / (kBlock * kBlock);
                ++blocks;
            }
        }
    }
    return blocks ? sum / blocks : 0;
}

int Compare(int count, char** paths)
{
    Page1 reference;
    if (!Render(paths[0], &reference))
        return 1;
    std::printf("%-32s %12s %10s %10s %10s\n", "file", "bytes", "mean diff", ">32 share", "8x8 diff");
    for (int i = 0; i < count; ++i) {
        Page1 page;
        const bool drawn = Render(paths[i], &page);
        double sum = 0;
        size_t far = 0;
        const bool same = drawn && page.rgb.size() == reference.rgb.size();
        for (size_t k = 0; same && k < page.rgb.size(); ++k) {
            const int d = std::abs(page.rgb[k] - reference.rgb[k]);
            sum += d;
            far += d > 32;
        }
        const double n = same ? static_cast<double>(page.rgb.size()) : 1;
        std::printf("%-32s %12ju %10.2f %9.3f%% %10.2f\n", std::filesystem::path(paths[i]).filename().c_str(),
                    static_cast<uintmax_t>(std::filesystem::file_size(paths[i])), same ? sum / n : -1.0,
                    same ? 100.0 * static_cast<double>(far) / n : -1.0, same ? BlockDifference(reference, page) : -1.0);
    }
    return 0;
}

// Every page of path at 50 dpi, with its annotations; empty when the file cannot be drawn.
std::vector<Page1> RenderAll(const char* path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    std::vector<Page1> pages;
    fz_document* doc = nullptr;
    fz_pixmap* pix = nullptr;
    fz_var(pix);
    fz_try(ctx)
    {
        doc = fz_open_document(ctx, path);
        const fz_matrix scale = fz_scale(50.0f / 72, 50.0f / 72);
        for (int i = 0; i < fz_count_pages(ctx, doc); ++i) {
            pix = fz_new_pixmap_from_page_number(ctx, doc, i, scale, fz_device_rgb(ctx), 0);
            Page1 page;
            page.width = pix->w;
            page.height = pix->h;
            for (int y = 0; y < pix->h; ++y)
                page.rgb.insert(page.rgb.end(), pix->samples + y * pix->stride, pix->samples + y * pix->stride + pix->w * 3);
            pages.push_back(std::move(page));
            fz_drop_pixmap(ctx, pix);
            pix = nullptr;
        }
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, pix);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx)
    {
        pages.clear();
    }
    return pages;
}

int Pixels(const char* in, const char* out)
{
    const std::vector<Page1> before = RenderAll(in);
    const std::vector<Page1> after = RenderAll(out);
    if (before.empty() || after.size() != before.size()) {
        std::printf("pixels %s: pages %zu -> %zu\n", out, before.size(), after.size());
        return 1;
    }
    size_t pixels = 0, changed = 0, off = 0;
    for (size_t p = 0; p < before.size(); ++p) {
        const size_t count = before[p].rgb.size() / 3;
        pixels += count;
        if (before[p].rgb.size() != after[p].rgb.size()) {
            changed += count;
            off += count;
            continue;
        }
        for (size_t k = 0; k < count; ++k) {
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(before[p].rgb[k * 3 + c] - after[p].rgb[k * 3 + c]));
            changed += most > 0;
            off += most > 32;
        }
    }
    const double n = pixels ? static_cast<double>(pixels) : 1;
    std::printf("pixels %s: %zu pages, changed %.3f%%, off %.3f%%\n", std::filesystem::path(out).filename().c_str(),
                before.size(), 100.0 * static_cast<double>(changed) / n, 100.0 * static_cast<double>(off) / n);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (PDF_LoadSDK(nullptr) != 0)
        return 1;
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "optimize") == 0)
        return Optimize(argv[2], argv[3], std::atoi(argv[4]), argc == 6 ? std::atoi(argv[5]) : 0);
    if (argc >= 3 && std::strcmp(argv[1], "compare") == 0)
        return Compare(argc - 2, argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "pixels") == 0)
        return Pixels(argv[2], argv[3]);
    std::fprintf(stderr, "usage: orvend-compress-bench optimize IN OUT LEVEL [BOUND_MS] | compare IN FILE... | pixels IN OUT\n");
    return 2;
}
