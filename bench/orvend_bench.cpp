// orvend-bench: opens PDF files through the engine, renders every page (unless --no-render),
// optionally extracts every page's text through IPD_TextPage (--text) and saves a copy, and
// prints one line of figures per file:
//   path  load-status  pages  open-ms  render-ms  text-ms  peak-MiB  over-bound  failed  verdict
// over-bound and failed count the pages whose rendering or text went over the engine's bounds or
// failed; the verdict is ok, open-failed, open-over-bound, save-failed, over-bound or
// page-failed. The exit status is 0 when every file is ok, 1 when any is not, 2 for a wrong
// command line.
// With --png DIR it also writes every page as DIR/<file name>-<page number>.png, drawn by the
// engine viewer exactly as the page view shows it (its pieces, annotations included), at --dpi.
// The render pass draws each page's content on white paper into R, G, B rows without alpha
// (IPD_RenderContext::RenderRgb), or with --bgra into the engine's B, G, R, A bitmap
// (IPD_RenderContext::Render); --drawn-png DIR writes what it drew as DIR/<file name>-<page>.png
// (the writing is not counted in render-ms).
//
// orvend-bench [--dpi N] [--password P] [--text] [--no-render] [--bgra] [--drawn-png DIR] [--png DIR]
//              [--page-ms N] [--page-mib N] [--open-ms N] [--open-mib N]
//              [--save-as OUT [--incremental | --save-flags N]
//               [--encrypt rc4-40|rc4-128|aes-128|aes-256 --user-password U --owner-password O
//                --permissions P]] FILE...
// orvend-bench --rewrite OUT FILE
//   reads every page of FILE into the engine's page objects, writes each page's content back
//   from them without edits, saves the result to OUT and prints
//   path  load-status  pages  objects  refused-pages  read-ms  write-ms  save-ms  save-status  peak-MiB
//   move-ms
//   (pages whose content the engine refuses to edit keep their content; each is named on stderr;
//   move-ms is the mean time of moving one object, which writes its whole page again, over the
//   first 20 pages, measured before saving and undone again).
// orvend-bench --replace OLD NEW OUT FILE
//   replaces every whole-word, case-sensitive hit of OLD by NEW as the search pane's Replace all
//   does and saves to OUT (bench/BenchReplace.h tells what it prints).
// orvend-bench --paragraphs FILE...
//   counts each file's paragraphs the engine edits and those it refuses, by reason
//   (bench/BenchParagraphs.h tells what it prints).
// orvend-bench --invoice FILE...
//   reads each invoice file as the invoice assistant does and prints its ten fields as one JSON
//   object a line (bench/BenchInvoice.h tells the keys).
// orvend-bench --stamp KIND OUT FILE, orvend-bench --unstamp KIND OUT FILE
//   stamps a page-design element (watermark, background, header, bates) on every page, or
//   removes every element of that kind, and saves to OUT (bench/BenchStamp.h tells what it prints).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <mupdf/fitz.h>

#include "BenchParagraphs.h"
#include "BenchReplace.h"
#include "BenchStamp.h"
#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/IPD_TextPage.h"
#include "engine/IPD_ViewerHost.h"
#include "engine/PDSDK.h"
#include "engine/PDSDK_ImageFiles.h"
#include "engine/ViewerImpl.h"

namespace {

struct Encryption {
    std::string cipherName;  // empty: no encryption
    std::string userPassword;
    std::string ownerPassword;
    int permissions = -4;  // every permission bit
};

struct Options {
    int dpi = 96;
    std::string password;
    bool text = false;
    bool render = true;
    std::string pngDir;
    bool bgra = false;  // the render pass draws into the engine's B, G, R, A bitmap
    std::string drawnPngDir;  // the render pass's pages as PNG files
    std::string saveAs;
    bool incremental = false;
    int saveFlags = 0;  // the creator's flags; 14 as the program's own saves
    std::string rewriteTo;
    Encryption encryption;
    PD_WorkBounds bounds;  // the engine's defaults unless given
    std::vector<std::string> files;
};

struct Figures {
    int status = -1;
    int pages = 0;
    double openMs = 0, renderMs = 0, textMs = 0;
    int overBound = 0;  // pages whose rendering or text went over a bound
    int failed = 0;  // pages that could not be rendered or read
    int saveStatus = -1;  // -1: not saved
    std::string saveFailure;  // why the save failed
    int pngsWritten = -1;  // -1: none asked for

    const char* Verdict() const
    {
        if (status != PD_LOAD_OK)
            return status == PD_LOAD_OVER_BOUND ? "open-over-bound" : "open-failed";
        if (saveStatus > 0)
            return "save-failed";
        if (overBound > 0)
            return "over-bound";
        return failed > 0 ? "page-failed" : "ok";
    }
    bool Ok() const { return std::strcmp(Verdict(), "ok") == 0; }
};

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double PeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // ru_maxrss is in KiB on Linux
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: orvend-bench [--dpi N] [--password P] [--text] [--no-render] [--bgra] [--drawn-png DIR] [--png DIR]\n"
                 "       [--page-ms N] [--page-mib N] [--open-ms N] [--open-mib N] [--save-as OUT [--incremental | --save-flags N]\n"
                 "       [--encrypt rc4-40|rc4-128|aes-128|aes-256 --user-password U --owner-password O\n"
                 "        --permissions P]] FILE...\n"
                 "       orvend-bench --rewrite OUT FILE\n"
                 "       orvend-bench --replace OLD NEW OUT FILE\n"
                 "       orvend-bench --paragraphs FILE...\n"
                 "       orvend-bench --invoice FILE...\n"
                 "       orvend-bench --stamp|--unstamp watermark|background|header|bates OUT FILE\n");
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string number;
        const auto bound = [&](int& field) {
            if (!value(number))
                return false;
            char* end = nullptr;
            const long parsed = std::strtol(number.c_str(), &end, 10);
            if (*end != '\0' || parsed < 0 || parsed > INT32_MAX)
                return false;
            field = static_cast<int>(parsed);
            return true;
        };
        if (arg == "--page-ms") {
            if (!bound(options.bounds.pageMilliseconds))
                return false;
        } else if (arg == "--page-mib") {
            if (!bound(options.bounds.pageMegabytes))
                return false;
        } else if (arg == "--open-ms") {
            if (!bound(options.bounds.openMilliseconds))
                return false;
        } else if (arg == "--open-mib") {
            if (!bound(options.bounds.openMegabytes))
                return false;
        } else if (arg == "--dpi") {
            if (!value(number) || (options.dpi = std::atoi(number.c_str())) <= 0)
                return false;
        } else if (arg == "--password") {
            if (!value(options.password))
                return false;
        } else if (arg == "--bgra") {
            options.bgra = true;
        } else if (arg == "--drawn-png") {
            if (!value(options.drawnPngDir))
                return false;
        } else if (arg == "--text") {
            options.text = true;
        } else if (arg == "--no-render") {
            options.render = false;
        } else if (arg == "--png") {
            if (!value(options.pngDir))
                return false;
        } else if (arg == "--save-as") {
            if (!value(options.saveAs))
                return false;
        } else if (arg == "--rewrite") {
            if (!value(options.rewriteTo))
                return false;
        } else if (arg == "--incremental") {
            options.incremental = true;
        } else if (arg == "--save-flags") {
            std::string flags;
            if (!value(flags))
                return false;
            options.saveFlags = std::atoi(flags.c_str());
        } else if (arg == "--encrypt") {
            if (!value(options.encryption.cipherName))
                return false;
        } else if (arg == "--user-password") {
            if (!value(options.encryption.userPassword))
                return false;
        } else if (arg == "--owner-password") {
            if (!value(options.encryption.ownerPassword))
                return false;
        } else if (arg == "--permissions") {
            if (!value(number))
                return false;
            options.encryption.permissions = static_cast<int>(std::strtol(number.c_str(), nullptr, 0));
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            options.files.push_back(arg);
        }
    }
    return !options.files.empty();
}

int PixelsFor(float points, int dpi)
{
    return static_cast<int>(points / 72.0f * dpi + 0.5f);
}

// The pixels the render pass draws into, kept between pages: R, G, B rows without alpha, as the
// page view's pieces and the page pictures are drawn (and as mutool draws), or with --bgra the
// engine's four-byte bitmap with alpha, as small pictures are. Both refuse a page of more pixels
// than an engine bitmap may hold, so the two forms draw the same pages.
struct DrawnPage {
    static constexpr long long kMaxPixels = 1LL << 28;  // IPD_DIBitmap's limit

    bool bgra = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    EngineRef<IPD_DIBitmap> bitmap;

    // White paper of the page's size, filled once as the picture export fills its page; the R, G,
    // B rows reuse the memory of a larger page.
    bool Clear(int w, int h)
    {
        width = w;
        height = h;
        if (bgra) {
            if (!bitmap || bitmap->GetWidth() != width || bitmap->GetHeight() != height)
                bitmap.reset(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
            if (bitmap)
                bitmap->Clear(0xFFFFFF);
            return bool(bitmap);
        }
        if (static_cast<long long>(width) * height > kMaxPixels)
            return false;
        rgb.assign(size_t(width) * size_t(height) * 3, 0xFF);
        return true;
    }
};

// Renders one page at the resolution onto white paper. Returns the engine's status
// (PD_OVER_BOUND for a page over its bound).
int RenderPage(IPD_Page* page, int dpi, DrawnPage& drawn)
{
    const int rotation = page->GetRotation();
    int width = PixelsFor(page->GetWidth(), dpi);
    int height = PixelsFor(page->GetHeight(), dpi);
    if (rotation % 2 == 1)
        std::swap(width, height);
    if (width < 1 || height < 1 || !drawn.Clear(width, height))
        return PD_ERROR;
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !context || page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0) != 0)
        return PD_ERROR;
    PD_RenderOptions options;
    if (context->AppendPage(page, matrix.get()) != 0)
        return PD_ERROR;
    if (drawn.bgra)
        return context->Render(drawn.bitmap.get(), &options);
    return context->RenderRgb(drawn.rgb.data(), width, height, &options);
}

// The window side of a viewer for the PNG pass: serves the pages, paints nothing of its own and
// lets the pass run timer 1 by hand.
class PngViewerHost final : public IPD_ViewerHost {
public:
    explicit PngViewerHost(IPD_Document* document) : m_document(document) {}
    IPD_Document* GetDocument() override { return m_document; }
    IPD_Page* GetPage(int index) override
    {
        EngineRef<IPD_Page>& page = m_pages[index];
        if (!page)
            page.reset(m_document->GetPage(index));
        return page.get();
    }
    uint32_t GetTickCount() override
    {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    }
    void FillBackground(IPD_DIBitmap* backBuffer) override { backBuffer->Clear(0xFFFFFF); }
    void DrawPageDecoration(IPD_DIBitmap*, int) override {}
    void OnPageVisibilityChanged(int, int) override {}
    void StartTimer() override { timerRunning = true; }
    void StopTimer() override { timerRunning = false; }
    void Invalidate(int) override {}
    void InvalidateNow(int) override {}

    bool timerRunning = false;

private:
    IPD_Document* m_document;
    std::map<int, EngineRef<IPD_Page>> m_pages;
};

// Steps the viewer's timer, as an event loop would, until everything in view is drawn (or a
// minute has passed).
bool RunUntilComplete(IPD_Viewer* viewer, PngViewerHost& host)
{
    auto* impl = orvend::engine::ViewerImpl::From(viewer);
    const auto end = Clock::now() + std::chrono::seconds(60);
    host.timerRunning = true;
    while (Clock::now() < end) {
        viewer->OnTimerStep();
        if (!host.timerRunning && impl->IsViewComplete())
            return true;
        host.timerRunning = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The back buffer (B, G, R, A rows) as an RGB PNG, through MuPDF's writer.
bool WritePng(IPD_DIBitmap* bitmap, const std::string& path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
    fz_pixmap* pixmap = nullptr;
    bool written = true;
    fz_var(pixmap);
    fz_var(written);
    fz_try(ctx)
    {
        pixmap = fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, 0);
        unsigned char* out = fz_pixmap_samples(ctx, pixmap);
        const int outStride = fz_pixmap_stride(ctx, pixmap);
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = bitmap->GetBuffer() + static_cast<size_t>(y) * bitmap->GetStride();
            unsigned char* row = out + static_cast<size_t>(y) * outStride;
            for (int x = 0; x < width; ++x) {
                row[x * 3] = in[x * 4 + 2];
                row[x * 3 + 1] = in[x * 4 + 1];
                row[x * 3 + 2] = in[x * 4];
            }
        }
        fz_save_pixmap_as_png(ctx, pixmap, path.c_str());
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx)
    {
        written = false;
    }
    return written;
}

std::string BaseNameWithoutExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// What the render pass drew, as an RGB PNG through the engine's writer: either form of its pixels
// gives the same file when the two forms hold the same page.
void WriteDrawnPng(const DrawnPage& drawn, int dpi, const std::string& path)
{
    const int status = drawn.bgra ? PDSDK_SaveBitmapAsPng(drawn.bitmap.get(), dpi, path.c_str())
                                  : PDSDK_SaveRgbAsPng(drawn.rgb.data(), drawn.width, drawn.height, dpi, path.c_str());
    if (status != PD_OK)
        std::fprintf(stderr, "orvend-bench: %s was not written\n", path.c_str());
}

// Every page through a viewer laid out as one page at a time, edge to edge, in a window the size
// of the page: the back buffer is the page as the page view shows it.
int WritePagePngs(IPD_Document* document, int pageCount, const Options& options, const std::string& file)
{
    PngViewerHost host(document);
    EngineRef<IPD_Viewer> viewer(PDSDK_NewViewer());
    if (!viewer)
        return 0;
    PD_ViewerOptions layout;
    layout.layoutMode = PD_LAYOUT_SINGLE_PAGE;
    layout.pageGap = 0;
    layout.margin = 0;
    viewer->SetHost(&host, 0);
    viewer->SetDeviceOptions(options.dpi, options.dpi, &layout);
    int written = 0;
    for (int i = 0; i < pageCount; ++i) {
        PixelRect rect;
        viewer->GoToPage(i, 0);
        if (viewer->GetPageRect(&rect, i, 1) != 0)
            continue;
        viewer->SetClientSize(rect.Width(), rect.Height());
        viewer->GoToPage(i, 0);
        if (!RunUntilComplete(viewer.get(), host))
            std::fprintf(stderr, "orvend-bench: page %d of %s was not drawn in time\n", i + 1, file.c_str());
        IPD_DIBitmap* back = viewer->GetRenderedBitmap(1);
        const std::string path =
            options.pngDir + "/" + BaseNameWithoutExtension(file) + "-" + std::to_string(i + 1) + ".png";
        if (back && WritePng(back, path))
            ++written;
        else
            std::fprintf(stderr, "orvend-bench: could not write %s\n", path.c_str());
    }
    viewer.reset();  // before the host that serves its pages
    return written;
}

// The page's text as find and selection take it: through the engine's text page, every
// character read out as UTF-8 (as mutool writes it). Returns the text page's status.
int ExtractText(IPD_Page* page)
{
    EngineRef<IPD_TextPage> text(page->GetTextPage());
    if (!text)
        return PD_ERROR;
    const int status = text->Load();
    const int count = text->CountChars();
    if (status == PD_OK && count > 0 && !text->GetTextRange(0, count - 1))
        return PD_ERROR;
    return status;
}

void Count(int status, Figures& figures)
{
    if (status == PD_OVER_BOUND)
        ++figures.overBound;
    else if (status != PD_OK)
        ++figures.failed;
}

bool ChooseCipher(const std::string& name, int& cipher, int& keyLength)
{
    if (name == "rc4-40") {
        cipher = PD_CIPHER_RC4;
        keyLength = 5;
    } else if (name == "rc4-128") {
        cipher = PD_CIPHER_RC4;
        keyLength = 16;
    } else if (name == "aes-128") {
        cipher = PD_CIPHER_AES;
        keyLength = 16;
    } else if (name == "aes-256") {
        cipher = PD_CIPHER_AES_256;
        keyLength = 32;
    } else {
        return false;
    }
    return true;
}

int Save(IPD_Document* document, const Options& options, std::string& failure)
{
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    if (!creator || creator->Attach(document, options.incremental ? PD_CREATE_INCREMENTAL : options.saveFlags) != 0)
        return PD_SAVE_NO_DOCUMENT;
    const Encryption& encryption = options.encryption;
    if (!encryption.cipherName.empty()) {
        int cipher = 0, keyLength = 0;
        if (!ChooseCipher(encryption.cipherName, cipher, keyLength) ||
            creator->SetEncryption(encryption.permissions, encryption.ownerPassword.c_str(),
                                   encryption.userPassword.c_str(), cipher, keyLength, 1) != 0)
            return PD_SAVE_BAD_SETTINGS;
    }
    const int status = creator->Save(options.saveAs.c_str(), nullptr, nullptr);
    failure = creator->GetFailureMessage();
    return status;
}

Figures Measure(const std::string& path, const Options& options)
{
    Figures figures;
    const auto openStart = Clock::now();
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return figures;
    if (!options.password.empty())
        document->SetPassword(options.password.c_str());
    figures.status = document->Load(path.c_str(), 0);
    figures.pages = figures.status == 0 ? document->CountPages() : 0;
    figures.openMs = MillisecondsSince(openStart);
    if (figures.status != 0)
        return figures;

    // Opening bounds the declared count without reading the tree: a page the file does not hold
    // ends the document there, and the loops end with it.
    DrawnPage drawn;
    drawn.bgra = options.bgra;
    double writingMs = 0;
    const auto renderStart = Clock::now();
    for (int i = 0; options.render && i < document->CountPages(); ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        if (!page && i >= document->CountPages())
            continue;
        const int status = page ? RenderPage(page.get(), options.dpi, drawn) : PD_ERROR;
        Count(status, figures);
        if (status == PD_OK && !options.drawnPngDir.empty()) {
            const auto writeStart = Clock::now();
            WriteDrawnPng(drawn, options.dpi, options.drawnPngDir + "/" + BaseNameWithoutExtension(path) + "-" +
                                     std::to_string(i + 1) + ".png");
            writingMs += MillisecondsSince(writeStart);
        }
    }
    figures.renderMs = MillisecondsSince(renderStart) - writingMs;
    drawn = DrawnPage();

    if (options.text) {
        const auto textStart = Clock::now();
        for (int i = 0; i < document->CountPages(); ++i) {
            EngineRef<IPD_Page> page(document->GetPage(i));
            if (page || i < document->CountPages())
                Count(page ? ExtractText(page.get()) : PD_ERROR, figures);
        }
        figures.textMs = MillisecondsSince(textStart);
    }
    figures.pages = document->CountPages();
    if (!options.pngDir.empty())
        figures.pngsWritten = WritePagePngs(document.get(), figures.pages, options, path);
    if (!options.saveAs.empty())
        figures.saveStatus = Save(document.get(), options, figures.saveFailure);
    return figures;
}

// Reads every page into page objects and writes it back unedited, then saves to options.rewriteTo.
int Rewrite(const std::string& path, const Options& options)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return 1;
    if (!options.password.empty())
        document->SetPassword(options.password.c_str());
    const int status = document->Load(path.c_str(), 0);
    const int pages = status == 0 ? document->CountPages() : 0;
    long objects = 0;
    int refused = 0;
    double readMs = 0, writeMs = 0, saveMs = 0, moveMs = 0;
    int moves = 0;
    int saveStatus = -1;
    if (status == 0) {
        for (int i = 0; i < pages; ++i) {
            EngineRef<IPD_Page> page(document->GetPage(i));
            if (!page) {
                ++refused;
                std::fprintf(stderr, "orvend-bench: page %d cannot be read\n", i + 1);
                continue;
            }
            const auto readStart = Clock::now();
            const int count = page->CountObjects();
            const int pageStatus = page->GetObjectsStatus();
            objects += count;
            readMs += MillisecondsSince(readStart);
            // Moving an object by nothing writes its page again from the objects.
            const auto writeStart = Clock::now();
            const bool written =
                pageStatus == PD_CONTENT_EDITABLE && (count == 0 || page->GetObject(0)->Translate(0, 0) == PD_OK);
            writeMs += MillisecondsSince(writeStart);
            if (!written) {
                ++refused;
                std::fprintf(stderr, "orvend-bench: page %d kept as it was (status %d)\n", i + 1, pageStatus);
            } else if (i < 20 && count > 0) {
                const auto moveStart = Clock::now();
                IPD_PageObject* object = page->GetObject(0);
                if (object->Translate(1, 0) == PD_OK && object->Translate(-1, 0) == PD_OK) {
                    moveMs += MillisecondsSince(moveStart);
                    moves += 2;
                }
            }
        }
        moveMs = moves ? moveMs / moves : 0;
        const auto saveStart = Clock::now();
        EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
        saveStatus = creator && creator->Attach(document.get(), PD_CREATE_COMPRESS | PD_CREATE_REMOVE_UNUSED) == 0
            ? creator->Save(options.rewriteTo.c_str(), nullptr, nullptr)
            : PD_SAVE_NO_DOCUMENT;
        saveMs = MillisecondsSince(saveStart);
    }
    std::printf("%s %d %d %ld %d %.1f %.1f %.1f %d %.1f %.2f\n", path.c_str(), status, pages, objects, refused, readMs,
                writeMs, saveMs, saveStatus, PeakMemoryMiB(), moveMs);
    return status == 0 && saveStatus == 0 ? 0 : 1;
}

// Runs one of the single-purpose modes with the engine loaded: 2 when the arguments do not fit.
// --invoice: orvend-invoice-fields, built beside this program, takes the files.
int RunInvoiceFields(int argc, char** argv)
{
    if (argc < 3) {
        Usage();
        return 2;
    }
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string(argv[0]);
    program = program.substr(0, program.rfind('/') + 1) + "orvend-invoice-fields";
    std::vector<char*> args{program.data()};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    std::fprintf(stderr, "orvend-bench: cannot run %s\n", program.c_str());
    return 1;
}

template <typename F>
int WithEngine(bool argumentsFit, F&& run)
{
    if (!argumentsFit) {
        Usage();
        return 2;
    }
    if (PDF_LoadSDK(nullptr) != 0) {
        std::fprintf(stderr, "orvend-bench: the engine did not load\n");
        return 1;
    }
    const int result = run();
    PDF_UnLoadSDK();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--replace") == 0)
        return WithEngine(argc == 6, [&] { return ReplaceInFile(argv[5], argv[2], argv[3], argv[4]); });
    if (argc >= 2 && std::strcmp(argv[1], "--paragraphs") == 0)
        return WithEngine(argc >= 3, [&] {
            return CountParagraphRefusals(std::vector<std::string>(argv + 2, argv + argc));
        });
    if (argc >= 2 && std::strcmp(argv[1], "--invoice") == 0)
        return RunInvoiceFields(argc, argv);
    const bool stamp = argc >= 2 && std::strcmp(argv[1], "--stamp") == 0;
    if (stamp || (argc >= 2 && std::strcmp(argv[1], "--unstamp") == 0))
        return WithEngine(argc == 5, [&] { return StampFile(argv[4], argv[2], argv[3], !stamp); });
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        return 2;
    }
    if (!options.saveAs.empty() && options.files.size() != 1) {
        std::fprintf(stderr, "orvend-bench: --save-as takes exactly one FILE\n");
        return 2;
    }
    if (!options.rewriteTo.empty() && options.files.size() != 1) {
        std::fprintf(stderr, "orvend-bench: --rewrite takes exactly one FILE\n");
        return 2;
    }
    if (PDF_LoadSDK(nullptr) != 0) {
        std::fprintf(stderr, "orvend-bench: the engine did not load\n");
        return 1;
    }
    PDSDK_SetWorkBounds(&options.bounds);
    if (!options.rewriteTo.empty()) {
        const int result = Rewrite(options.files.front(), options);
        PDF_UnLoadSDK();
        return result;
    }
    bool allOk = true;
    for (const std::string& file : options.files) {
        const Figures f = Measure(file, options);
        std::printf("%s %d %d %.1f %.1f %.1f %.1f %d %d %s\n", file.c_str(), f.status, f.pages, f.openMs, f.renderMs,
                    f.textMs, PeakMemoryMiB(), f.overBound, f.failed, f.Verdict());
        if (f.pngsWritten >= 0)
            std::fprintf(stderr, "orvend-bench: wrote %d of %d pages of %s to %s\n", f.pngsWritten, f.pages,
                         file.c_str(), options.pngDir.c_str());
        if (f.saveStatus > 0)
            std::fprintf(stderr, "orvend-bench: saving %s failed with status %d: %s\n", options.saveAs.c_str(),
                         f.saveStatus, f.saveFailure.c_str());
        else if (f.saveStatus == 0)
            std::fprintf(stderr, "orvend-bench: saved %s\n", options.saveAs.c_str());
        std::fflush(stdout);
        allOk = allOk && f.Ok();
    }
    PDF_UnLoadSDK();
    return allOk ? 0 : 1;
}
