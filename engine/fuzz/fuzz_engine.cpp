// Fuzz entry: one input is one file handed to the engine as a document and as an image.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/EngineRef.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"

namespace {

// Enough pages to reach page-tree and resource sharing faults, few enough to stay fast.
constexpr int kMaxPages = 8;
constexpr int kIconSize = 48;

class StepPause : public IPD_Pause {
public:
    int NeedToPauseNow() override { return 1; }
};

// The input as a file the engine can open by path, held in memory.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : m_fd(memfd_create("fuzz-input", 0))
    {
        size_t written = 0;
        while (m_fd >= 0 && written < size) {
            const ssize_t n = write(m_fd, data + written, size - written);
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
    }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Ok() const { return m_fd >= 0; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
};

// Through the engine's text page, which holds the extraction to its bounds.
void ExtractText(IPD_Page* page)
{
    EngineRef<IPD_TextPage> text(page->GetTextPage());
    if (text)
        text->Load();
}

void RenderPage(IPD_Page* page, int rotation)
{
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    if (page->GetDisplayMatrix(matrix.get(), 0, 0, kIconSize, kIconSize, rotation) != 0)
        return;
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, kIconSize, kIconSize));
    bitmap->Clear(0xFFFFFF);
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    context->AppendPage(page, matrix.get());
    context->Render(bitmap.get(), nullptr);

    EngineRef<IPD_RasterDevice> device(PDSDK_CreateRasterDevice());
    device->Attach(bitmap.get());
    EngineRef<IPD_ProgressiveRenderer> renderer(PDSDK_NewProgressiveRenderer());
    StepPause pause;
    int status = renderer->StartOnBitmap(context.get(), device.get(), nullptr, &pause);
    while (status == PD_PROGRESS_TOBECONTINUED)
        status = renderer->Continue(&pause);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = [] {
        if (PDF_LoadSDK(nullptr) != 0)
            return false;
        // Tight bounds keep each input within the fuzzer's patience: a decompression bomb or a
        // pathological page ends over its bound in half a second, not after minutes.
        const PD_WorkBounds bounds{500, 256, 2000, 256};
        PDSDK_SetWorkBounds(&bounds);
        return true;
    }();
    if (!loaded)
        return 0;
    MemoryFile file(data, size);
    if (!file.Ok())
        return 0;
    EngineRef<IPD_DIBitmap> image(PDSDK_LoadDIBitmap(file.Path().c_str()));

    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(file.Path().c_str(), 0) != 0)
        return 0;
    const int pages = std::min(document->CountPages(), kMaxPages);
    for (int i = 0; i < pages; ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        if (!page)
            continue;
        RenderPage(page.get(), i % 4);
        page->Parse();
        RenderPage(page.get(), 0);
        ExtractText(page.get());
        // The page's objects read, written back (a move by nothing writes the page), then drawn
        // from what was written.
        if (page->GetObjectsStatus() == PD_CONTENT_EDITABLE && page->CountObjects() > 0 &&
            page->GetObject(0)->Translate(0, 0) == PD_OK)
            RenderPage(page.get(), 0);
    }
    return 0;
}
