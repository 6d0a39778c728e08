// orvend-bench: opens PDF files through the engine, renders every page (unless --no-render),
// optionally extracts every page's text through IPD_TextPage (--text) and saves a copy, and
// prints one line of figures per file:
//   path  load-status  pages  open-ms  render-ms  text-ms  peak-MiB
//
// orvend-bench [--dpi N] [--password P] [--text] [--no-render]
//              [--save-as OUT [--incremental]
//               [--encrypt rc4-40|rc4-128|aes-128|aes-256 --user-password U --owner-password O
//                --permissions P]] FILE...
#include <sys/resource.h>

#include <chrono>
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
    bool render = true;
    std::string saveAs;
    bool incremental = false;
    Encryption encryption;
    std::vector<std::string> files;
};

struct Figures {
    int status = -1;
    int pages = 0;
    double openMs = 0, renderMs = 0, textMs = 0;
    int saveStatus = -1;  // -1: not saved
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
                 "usage: orvend-bench [--dpi N] [--password P] [--text] [--no-render]\n"
                 "       [--save-as OUT [--incremental]\n"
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
        if (arg == "--dpi") {
            if (!value(number) || (options.dpi = std::atoi(number.c_str())) <= 0)
                return false;
        } else if (arg == "--password") {
            if (!value(options.password))
                return false;
        } else if (arg == "--text") {
            options.text = true;
        } else if (arg == "--no-render") {
            options.render = false;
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
bool RenderPage(IPD_Page* page, int dpi, Holder<IPD_DIBitmap>& bitmap)
{
    const int rotation = page->GetRotation();
    int width = PixelsFor(page->GetWidth(), dpi);
    int height = PixelsFor(page->GetHeight(), dpi);
    if (rotation % 2 == 1)
        std::swap(width, height);
    if (width < 1 || height < 1)
        return false;
    if (!bitmap || bitmap->GetWidth() != width || bitmap->GetHeight() != height)
        bitmap.reset(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
    if (!bitmap)
        return false;
    bitmap->Clear(0xFFFFFF);
    Holder<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    Holder<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !context || page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0) != 0)
        return false;
    PD_RenderOptions options;
    return context->AppendPage(page, matrix.get()) == 0 && context->Render(bitmap.get(), &options) == 0;
}

// The page's text as find and selection take it: through the engine's text page, every
// character read out as UTF-8. Returns the bytes of text.
size_t ExtractText(IPD_Page* page)
{
    Holder<IPD_TextPage> textPage(page->GetTextPage());
    if (!textPage || textPage->Load() != 0)
        return 0;
    const int count = textPage->CountChars();
    const char* text = count > 0 ? textPage->GetTextRange(0, count - 1) : nullptr;
    return text ? std::strlen(text) : 0;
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

int Save(IPD_Document* document, const Options& options)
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
    return creator->Save(options.saveAs.c_str(), nullptr, nullptr);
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
    for (int i = 0; options.render && i < figures.pages; ++i) {
        Holder<IPD_Page> page(document->GetPage(i));
        if (page)
            RenderPage(page.get(), options.dpi, bitmap);
    }
    figures.renderMs = MillisecondsSince(renderStart);
    bitmap.reset();

    if (options.text) {
        const auto textStart = Clock::now();
        for (int i = 0; i < figures.pages; ++i) {
            Holder<IPD_Page> page(document->GetPage(i));
            if (page)
                ExtractText(page.get());
        }
        figures.textMs = MillisecondsSince(textStart);
    }
    if (!options.saveAs.empty())
        figures.saveStatus = Save(document.get(), options);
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
    for (const std::string& file : options.files) {
        const Figures f = Measure(file, options);
        std::printf("%s %d %d %.1f %.1f %.1f %.1f\n", file.c_str(), f.status, f.pages, f.openMs, f.renderMs, f.textMs,
                    PeakMiB());
        if (f.saveStatus >= 0)
            std::fprintf(stderr, "orvend-bench: saved %s with status %d\n", options.saveAs.c_str(), f.saveStatus);
        std::fflush(stdout);
    }
    PDF_UnLoadSDK();
    return 0;
}
