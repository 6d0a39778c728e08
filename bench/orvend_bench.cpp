// orvend-bench: opens PDF files through the engine, renders every page, optionally extracts the
// text and saves a copy, and prints one line of figures per file:
//   path  load-status  pages  open-ms  render-ms  text-ms  peak-MiB  over-bound  failed  verdict
// over-bound and failed count the pages whose rendering or text went over the engine's bounds or
// failed; the verdict is ok, open-failed, over-bound, page-failed or save-failed. The exit status
// is 0 when every file is ok, 1 when any is not, 2 for a wrong command line.
//
// orvend-bench [--dpi N] [--password P] [--text]
//              [--page-ms N] [--page-mib N] [--open-ms N] [--open-mib N]
//              [--save-as OUT [--incremental]
//               [--encrypt rc4-40|rc4-128|aes-128|aes-256 --user-password U --owner-password O
//                --permissions P]] FILE...
#include <sys/resource.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"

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
    std::string saveAs;
    bool incremental = false;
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

struct Releaser {
    template <typename T>
    void operator()(T* object) const
    {
        object->Release();
    }
    void operator()(IPD_Document* document) const { PDSDK_ReleaseDocument(document); }
};
template <typename T>
using Holder = std::unique_ptr<T, Releaser>;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // ru_maxrss is in KiB on Linux
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: orvend-bench [--dpi N] [--password P] [--text]\n"
                 "       [--page-ms N] [--page-mib N] [--open-ms N] [--open-mib N] [--save-as OUT [--incremental]\n"
                 "       [--encrypt rc4-40|rc4-128|aes-128|aes-256 --user-password U --owner-password O\n"
                 "        --permissions P]] FILE...\n");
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
        } else if (arg == "--text") {
            options.text = true;
        } else if (arg == "--save-as") {
            if (!value(options.saveAs))
                return false;
        } else if (arg == "--incremental") {
            options.incremental = true;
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

// Renders one page at the resolution into a white bitmap, kept between pages of the same size.
// Returns the engine's status (PD_OVER_BOUND for a page over its bound).
int RenderPage(IPD_Page* page, int dpi, Holder<IPD_DIBitmap>& bitmap)
{
    const int rotation = page->GetRotation();
    int width = PixelsFor(page->GetWidth(), dpi);
    int height = PixelsFor(page->GetHeight(), dpi);
    if (rotation % 2 == 1)
        std::swap(width, height);
    if (width < 1 || height < 1)
        return PD_ERROR;
    if (!bitmap || bitmap->GetWidth() != width || bitmap->GetHeight() != height)
        bitmap.reset(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
    if (!bitmap)
        return PD_ERROR;
    bitmap->Clear(0xFFFFFF);
    Holder<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    Holder<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !context || page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0) != 0)
        return PD_ERROR;
    PD_RenderOptions options;
    if (context->AppendPage(page, matrix.get()) != 0)
        return PD_ERROR;
    return context->Render(bitmap.get(), &options);
}

// The page's text through the engine's text page; returns its status.
int ExtractText(IPD_Page* page)
{
    Holder<IPD_TextPage> text(page->GetTextPage());
    return text ? text->Load() : PD_ERROR;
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
    Holder<IPD_Creator> creator(PDSDK_NewCreator());
    if (!creator || creator->Attach(document, options.incremental ? PD_CREATE_INCREMENTAL : 0) != 0)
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
    Holder<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return figures;
    if (!options.password.empty())
        document->SetPassword(options.password.c_str());
    figures.status = document->Load(path.c_str(), 0);
    figures.pages = figures.status == 0 ? document->CountPages() : 0;
    figures.openMs = MillisecondsSince(openStart);
    if (figures.status != 0)
        return figures;

    Holder<IPD_DIBitmap> bitmap;
    const auto renderStart = Clock::now();
    for (int i = 0; i < figures.pages; ++i) {
        Holder<IPD_Page> page(document->GetPage(i));
        Count(page ? RenderPage(page.get(), options.dpi, bitmap) : PD_ERROR, figures);
    }
    figures.renderMs = MillisecondsSince(renderStart);
    bitmap.reset();

    if (options.text) {
        const auto textStart = Clock::now();
        for (int i = 0; i < figures.pages; ++i) {
            Holder<IPD_Page> page(document->GetPage(i));
            Count(page ? ExtractText(page.get()) : PD_ERROR, figures);
        }
        figures.textMs = MillisecondsSince(textStart);
    }
    if (!options.saveAs.empty())
        figures.saveStatus = Save(document.get(), options, figures.saveFailure);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        return 2;
    }
    if (!options.saveAs.empty() && options.files.size() != 1) {
        std::fprintf(stderr, "orvend-bench: --save-as takes exactly one FILE\n");
        return 2;
    }
    if (PDF_LoadSDK(nullptr) != 0) {
        std::fprintf(stderr, "orvend-bench: the engine did not load\n");
        return 1;
    }
    PDSDK_SetWorkBounds(&options.bounds);
    bool allOk = true;
    for (const std::string& file : options.files) {
        const Figures f = Measure(file, options);
        std::printf("%s %d %d %.1f %.1f %.1f %.1f %d %d %s\n", file.c_str(), f.status, f.pages, f.openMs, f.renderMs,
                    f.textMs, PeakMiB(), f.overBound, f.failed, f.Verdict());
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
