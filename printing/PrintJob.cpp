#include "printing/PrintJob.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "printing/CupsQueue.h"

CPrintJob::CPrintJob(IPD_Document* document, const PrintSettings& settings, const QSizeF& sheetSize)
    : m_document(document), m_settings(settings), m_sheetSize(sheetSize)
{
}

bool CPrintJob::DrawSheet(IPD_SheetWriter* writer, const PrintSheet& sheet)
{
    if (writer->BeginSheet(static_cast<float>(m_sheetSize.width()), static_cast<float>(m_sheetSize.height())) != PD_OK)
        return false;
    bool drawn = true;
    for (const PrintPlacement& placement : sheet.placements) {
        EngineRef<IPD_Page> page(m_document->GetPage(placement.page));
        const QRectF& r = placement.rect;
        const QRectF& c = placement.clip;
        const float clip[4] = {static_cast<float>(c.x()), static_cast<float>(c.y()), static_cast<float>(c.width()),
                               static_cast<float>(c.height())};
        drawn = page &&
            writer->PlacePage(page.get(), static_cast<float>(r.x()), static_cast<float>(r.y()),
                              static_cast<float>(r.width()), static_cast<float>(r.height()), placement.quarterTurns,
                              clip) == PD_OK;
        if (drawn && placement.border)
            drawn = writer->StrokeRect(static_cast<float>(r.x()), static_cast<float>(r.y()),
                                       static_cast<float>(r.width()), static_cast<float>(r.height())) == PD_OK;
        if (!drawn)
            break;
    }
    for (const QLineF& mark : sheet.marks)
        if (drawn)
            drawn = writer->StrokeLine(static_cast<float>(mark.x1()), static_cast<float>(mark.y1()),
                                       static_cast<float>(mark.x2()), static_cast<float>(mark.y2())) == PD_OK;
    return writer->EndSheet() == PD_OK && drawn;
}

CPrintJob::Result CPrintJob::Run(const QList<PrintSheet>& sheets, const QString& title)
{
    m_error.clear();
    m_jobId = 0;
    const int total = static_cast<int>(sheets.size());
    // Nothing to print is not a print: the queue gets no empty job.
    if (!m_document || total == 0)
        return Result::Failed;
    QTemporaryDir folder;
    if (!folder.isValid())
        return Result::Failed;
    const QString path = folder.filePath(QStringLiteral("sheets.pdf"));
    // Grey is printed from images drawn in grey: the vector content keeps its own colours.
    const bool raster = m_settings.printAsImage || m_settings.grey;
    EngineRef<IPD_SheetWriter> writer(
        PDSDK_NewSheetWriter(path.toUtf8().constData(), raster ? m_settings.imageDpi : 0, m_settings.grey ? 1 : 0));
    if (!writer)
        return Result::Failed;
    for (int i = 0; i < total; ++i) {
        if (m_cancelled)
            return Result::Cancelled;
        if (!DrawSheet(writer.get(), sheets[i]))
            return Result::Failed;
        Q_EMIT SheetPrinted(i + 1, total);
        QCoreApplication::processEvents();
    }
    if (m_cancelled)
        return Result::Cancelled;
    if (writer->Finish() != PD_OK)
        return Result::Failed;
    writer.reset();
    // A booklet printed on both sides turns over the short edge, where it is folded.
    const bool duplex = m_settings.sizeMode == PrintSizeMode::Booklet && m_settings.bookletSides == 0;
    m_jobId = CupsQueue::Submit(m_settings.printer, path, title,
                                duplex ? QStringLiteral("two-sided-short-edge") : QString(), &m_error);
    return m_jobId > 0 ? Result::Completed : Result::Failed;
}
