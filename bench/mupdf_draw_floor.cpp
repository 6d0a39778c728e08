// MuPDF alone drawing every page into the pixels orvend-bench draws into: the floor under the
// engine's rendering, raced beside orvend-bench and mutool by bench/cpu_race.sh.
//
//   orvend-mupdf-draw-floor [--dpi N] [--rgb] FILE
//
// Each page's content (no annotations, as orvend-bench) is recorded into a display list and drawn
// over white pixels of the size orvend-bench gives the page: by default four bytes a pixel, B, G,
// R and alpha (the engine's bitmaps, what the view shows), with an RGB transparency group drawn
// in that order too, as the engine draws it; with --rgb three bytes a pixel, R, G, B without
// alpha, as `mutool draw` draws. Nothing else of the engine runs: no locks, no bounds, no
// threads, no page-tree or object caches. What orvend-bench takes beyond the first form is the
// engine's own cost; what the first form takes beyond the second is the price of the pixel format.
#include <mupdf/fitz.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    int dpi = 96;
    bool rgb = false;
    std::string file;
};

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dpi" && i + 1 < argc)
            options.dpi = std::atoi(argv[++i]);
        else if (arg == "--rgb")
            options.rgb = true;
        else if (options.file.empty() && arg.rfind("--", 0) != 0)
            options.file = arg;
        else
            return false;
    }
    return options.dpi > 0 && !options.file.empty();
}

// The draw device's own group start, kept for the hook below.
decltype(fz_device::begin_group) g_beginGroup = nullptr;

// An RGB group is drawn in B, G, R order, as the engine does for B, G, R pixels: MuPDF would
// otherwise convert every group pixel from one order into the other when the group ends.
void BeginGroupInPixelOrder(fz_context* ctx, fz_device* device, fz_rect area, fz_colorspace* colorspace,
                            int isolated, int knockout, int blendmode, float alpha)
{
    if (colorspace == fz_device_rgb(ctx))
        colorspace = fz_device_bgr(ctx);
    g_beginGroup(ctx, device, area, colorspace, isolated, knockout, blendmode, alpha);
}

// Pixels of a page as orvend-bench sizes it: the page's box at the resolution, rounded.
int PixelsFor(float points, int dpi)
{
    return static_cast<int>(points / 72.0f * dpi + 0.5f);
}

// Draws the page numbered `number` (from 0); says so on the error output when it fails.
void DrawPage(fz_context* ctx, fz_document* document, int number, const Options& options,
              std::vector<unsigned char>& pixels)
{
    fz_page* page = nullptr;
    fz_rect box = fz_empty_rect;
    fz_var(page);
    fz_var(box);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, document, number);
        box = fz_bound_page(ctx, page);
    }
    fz_catch(ctx)
    {
        fz_drop_page(ctx, page);
        std::fprintf(stderr, "page %d failed: %s\n", number + 1, fz_caught_message(ctx));
        return;
    }
    const int width = PixelsFor(box.x1 - box.x0, options.dpi);
    const int height = PixelsFor(box.y1 - box.y0, options.dpi);
    if (width < 1 || height < 1) {
        fz_drop_page(ctx, page);
        return;
    }
    const int bytesPerPixel = options.rgb ? 3 : 4;
    pixels.resize(size_t(width) * height * bytesPerPixel);
    std::memset(pixels.data(), 0xFF, pixels.size());
    const fz_matrix ctm = fz_concat(fz_translate(-box.x0, -box.y0),
                                    fz_scale(width / (box.x1 - box.x0), height / (box.y1 - box.y0)));
    const fz_irect area{0, 0, width, height};
    fz_display_list* list = nullptr;
    fz_device* device = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_var(list);
    fz_var(device);
    fz_var(pixmap);
    fz_try(ctx)
    {
        list = fz_new_display_list(ctx, fz_rect_from_irect(area));
        device = fz_new_list_device(ctx, list);
        fz_run_page_contents(ctx, page, device, ctm, nullptr);
        fz_close_device(ctx, device);
        fz_drop_device(ctx, device);
        device = nullptr;
        pixmap = options.rgb ? fz_new_pixmap_with_bbox_and_data(ctx, fz_device_rgb(ctx), area, nullptr, 0, pixels.data())
                             : fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), area, nullptr, 1, pixels.data());
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        if (!options.rgb) {
            g_beginGroup = device->begin_group;
            device->begin_group = BeginGroupInPixelOrder;
        }
        fz_run_display_list(ctx, list, device, fz_identity, fz_rect_from_irect(area), nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_display_list(ctx, list);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        std::fprintf(stderr, "page %d failed: %s\n", number + 1, fz_caught_message(ctx));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: orvend-mupdf-draw-floor [--dpi N] [--rgb] FILE\n");
        return 2;
    }
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx)
        return 1;
    fz_document* document = nullptr;
    int pages = 0;
    fz_var(document);
    fz_var(pages);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        document = fz_open_document(ctx, options.file.c_str());
        pages = fz_count_pages(ctx, document);
    }
    fz_catch(ctx)
    {
        std::fprintf(stderr, "%s: %s\n", options.file.c_str(), fz_caught_message(ctx));
        fz_drop_document(ctx, document);
        fz_drop_context(ctx);
        return 1;
    }
    std::vector<unsigned char> pixels;
    for (int i = 0; i < pages; ++i)
        DrawPage(ctx, document, i, options, pixels);
    fz_drop_document(ctx, document);
    fz_drop_context(ctx);
    return 0;
}
