#include "conversion/tools/PdfToImageExport.h"

#include <QFile>
#include <QFileInfo>

#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include "conversion/tools/PageImageWriter.h"
#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/PDSDK.h"

namespace {

// A page picture written, and the bitmap it was written from, handed back for the next page.
struct WrittenPage {
    bool ok = false;
    EngineRef<IPD_DIBitmap> bitmap;
};

WrittenPage WritePage(const CPdfToImageJob& job, int pageNumber, EngineRef<IPD_DIBitmap> bitmap)
{
    WrittenPage page;
    page.ok = CPageImageWriter::Write(bitmap.get(), job.dpi, CPdfToImageExport::ImagePath(job, pageNumber), job.format);
    page.bitmap = std::move(bitmap);
    return page;
}

// The bitmap for a page of that size: the spare one when it has the size (a page picture at 150
// dpi is 8 MB, which the allocator would map and fault in afresh for every page), else a new one.
EngineRef<IPD_DIBitmap> BitmapFor(int width, int height, EngineRef<IPD_DIBitmap>& spare)
{
    if (spare && spare->GetWidth() == width && spare->GetHeight() == height)
        return std::move(spare);
    spare.reset();
    return EngineRef<IPD_DIBitmap>(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
}

// Writes the page's picture on a thread of its own (here when none can be started).
std::future<WrittenPage> StartWriting(const CPdfToImageJob& job, int pageNumber, EngineRef<IPD_DIBitmap> bitmap)
{
    // Shared, so that the bitmap is still here when no thread could be started.
    auto held = std::make_shared<EngineRef<IPD_DIBitmap>>(std::move(bitmap));
    try {
        return std::async(std::launch::async,
                          [&job, pageNumber, held] { return WritePage(job, pageNumber, std::move(*held)); });
    } catch (const std::system_error&) {
        std::promise<WrittenPage> now;
        now.set_value(WritePage(job, pageNumber, std::move(*held)));
        return now.get_future();
    }
}

// The page drawn on a bitmap of its size (the spare one when it fits); null when it failed.
EngineRef<IPD_DIBitmap> DrawPage(const CPdfToImageJob& job, IPD_Document* document, int index,
                                 EngineRef<IPD_DIBitmap>& spare)
{
    // An image never takes the place of the document it comes from.
    if (QFileInfo(CPdfToImageExport::ImagePath(job, index + 1)) == QFileInfo(job.source))
        return nullptr;
    EngineRef<IPD_Page> page(document->GetPage(index));
    if (!page || page->Parse() != 0)
        return nullptr;
    const int width = CPdfToImageExport::Pixels(page->GetWidth(), job.dpi),
              height = CPdfToImageExport::Pixels(page->GetHeight(), job.dpi);
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_DIBitmap> bitmap = BitmapFor(width, height, spare);
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !bitmap || !context || page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0) != 0)
        return nullptr;
    bitmap->Clear(0xFFFFFF);
    PD_RenderOptions options;
    if (context->AppendPage(page.get(), matrix.get()) != 0 || context->Render(bitmap.get(), &options) != 0)
        return nullptr;
    return bitmap;
}

}  // namespace

QString CPdfToImageExport::ImagePath(const CPdfToImageJob& job, int pageNumber)
{
    return job.folder + u'/' + job.base + QStringLiteral("_Page") + QString::number(pageNumber) +
        CPageImageWriter::Extension(job.format);
}

int CPdfToImageExport::Pixels(float points, int dpi)
{
    return int(points / 72.0 * dpi + 0.5);
}

CPdfToImageResult CPdfToImageExport::Run(const CPdfToImageJob& job, const std::atomic<bool>& cancel,
                                         const std::function<void(int, int)>& progress)
{
    CPdfToImageResult result;
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return result;
    if (!job.password.isEmpty())
        document->SetPassword(job.password.toUtf8().constData());
    if (document->Load(QFile::encodeName(job.source).constData(), 0) != 0)
        return result;
    result.loaded = true;
    result.pageCount = document->CountPages();
    // A page's picture is written (encoded: two thirds of the time for PNG) on a thread of its own
    // while the next page is drawn on this one, the document's. One page is in writing at a time,
    // so two bitmaps are held at most; they take turns.
    std::future<WrittenPage> writing;
    int inWriting = 0;  // the number of the page in writing
    EngineRef<IPD_DIBitmap> spare;
    const auto pageDone = [&](bool ok, int pageNumber) {
        ++(ok ? result.written : result.failed);
        if (progress)
            progress(pageNumber, result.pageCount);
    };
    const auto waitForWriting = [&] {
        if (!writing.valid())
            return;
        WrittenPage written = writing.get();
        spare = std::move(written.bitmap);
        pageDone(written.ok, inWriting);
    };
    for (int i = 0; i < result.pageCount && !result.cancelled; ++i) {
        EngineRef<IPD_DIBitmap> bitmap;
        if (!cancel)
            bitmap = DrawPage(job, document.get(), i, spare);
        waitForWriting();
        // Cancel (pressed, or set by the progress of the page before) keeps the page just drawn
        // from being written: no picture is begun once it is seen.
        if (cancel) {
            result.cancelled = true;
        } else if (!bitmap) {
            pageDone(false, i + 1);
        } else {
            inWriting = i + 1;
            writing = StartWriting(job, inWriting, std::move(bitmap));
        }
    }
    waitForWriting();
    return result;
}
