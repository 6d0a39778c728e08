#include "conversion/tools/PdfToImageExport.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/tools/PageImageWriter.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

namespace {

// A page drawn as R, G, B rows; the buffer goes on to the next page once its picture is written
// (a page at 150 dpi is 6 MB, which the allocator would map and fault in afresh for every page).
struct DrawnPage {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    bool drawn = false;
};

struct WrittenPage {
    bool ok = false;
    DrawnPage page;  // its buffer, handed back
};

WrittenPage WritePage(const CPdfToImageJob& job, int pageNumber, DrawnPage page)
{
    WrittenPage written;
    written.ok = CPageImageWriter::Write(page.rgb.data(), page.width, page.height, job.dpi,
                                         CPdfToImageExport::ImagePath(job, pageNumber), job.format);
    written.page = std::move(page);
    return written;
}

// Writes the page's picture on a thread of its own (here when none can be started).
std::future<WrittenPage> StartWriting(const CPdfToImageJob& job, int pageNumber, DrawnPage page)
{
    // Shared, so that the page is still here when no thread could be started.
    auto held = std::make_shared<DrawnPage>(std::move(page));
    try {
        return std::async(std::launch::async,
                          [&job, pageNumber, held] { return WritePage(job, pageNumber, std::move(*held)); });
    } catch (const std::system_error&) {
        std::promise<WrittenPage> now;
        now.set_value(WritePage(job, pageNumber, std::move(*held)));
        return now.get_future();
    }
}

// Draws the page on white into page (its buffer reused); page.drawn says whether it was.
void DrawPage(const CPdfToImageJob& job, IPD_Document* document, int index, DrawnPage& drawn)
{
    drawn.drawn = false;
    // An image never takes the place of the document it comes from.
    if (QFileInfo(CPdfToImageExport::ImagePath(job, index + 1)) == QFileInfo(job.source))
        return;
    EngineRef<IPD_Page> page(document->GetPage(index));
    if (!page || page->Parse() != 0)
        return;
    drawn.width = CPdfToImageExport::Pixels(page->GetWidth(), job.dpi);
    drawn.height = CPdfToImageExport::Pixels(page->GetHeight(), job.dpi);
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !context || drawn.width < 1 || drawn.height < 1 ||
        page->GetDisplayMatrix(matrix.get(), 0, 0, drawn.width, drawn.height, 0) != 0)
        return;
    try {
        drawn.rgb.assign(size_t(drawn.width) * size_t(drawn.height) * 3, 0xFF);
    } catch (const std::bad_alloc&) {
        return;
    }
    PD_RenderOptions options;
    drawn.drawn = context->AppendPage(page.get(), matrix.get()) == 0 &&
        context->RenderRgb(drawn.rgb.data(), drawn.width, drawn.height, &options) == 0;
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
    // A page's picture is written (for PNG, encoding is most of the time) on a thread of its own
    // while the next page is drawn on this one, the document's. One page is in writing at a time,
    // so two pages' pixels are held at most; their buffers take turns.
    std::future<WrittenPage> writing;
    int inWriting = 0;  // the number of the page in writing
    DrawnPage spare;
    const auto pageDone = [&](bool ok, int pageNumber) {
        ++(ok ? result.written : result.failed);
        if (progress)
            progress(pageNumber, result.pageCount);
    };
    const auto waitForWriting = [&] {
        if (!writing.valid())
            return;
        WrittenPage written = writing.get();
        spare = std::move(written.page);
        pageDone(written.ok, inWriting);
    };
    for (int i = 0; i < result.pageCount && !result.cancelled; ++i) {
        DrawnPage page = std::move(spare);
        if (!cancel)
            DrawPage(job, document.get(), i, page);
        waitForWriting();
        // Cancel (pressed, or set by the progress of the page before) keeps the page just drawn
        // from being written: no picture is begun once it is seen.
        if (cancel) {
            result.cancelled = true;
        } else if (!page.drawn) {
            spare = std::move(page);
            pageDone(false, i + 1);
        } else {
            inWriting = i + 1;
            writing = StartWriting(job, inWriting, std::move(page));
        }
    }
    waitForWriting();
    return result;
}
