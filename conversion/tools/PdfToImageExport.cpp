#include "conversion/tools/PdfToImageExport.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "conversion/tools/PageImageWriter.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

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
    for (int i = 0; i < result.pageCount; ++i) {
        if (cancel) {
            result.cancelled = true;
            break;
        }
        if (ExportPage(job, document.get(), i))
            ++result.written;
        else
            ++result.failed;
        if (progress)
            progress(i + 1, result.pageCount);
    }
    return result;
}

bool CPdfToImageExport::ExportPage(const CPdfToImageJob& job, IPD_Document* document, int index)
{
    const QString path = ImagePath(job, index + 1);
    // An image never takes the place of the document it comes from.
    if (QFileInfo(path) == QFileInfo(job.source))
        return false;
    EngineRef<IPD_Page> page(document->GetPage(index));
    if (!page || page->Parse() != 0)
        return false;
    const int width = Pixels(page->GetWidth(), job.dpi), height = Pixels(page->GetHeight(), job.dpi);
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !bitmap || !context || page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0) != 0)
        return false;
    bitmap->Clear(0xFFFFFF);
    PD_RenderOptions options;
    if (context->AppendPage(page.get(), matrix.get()) != 0 || context->Render(bitmap.get(), &options) != 0)
        return false;
    return CPageImageWriter::Write(bitmap.get(), job.dpi, path, job.format);
}
