#include "printing/PrintJob.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "printing/CupsQueue.h"
#include "printing/PrintSheetDrawing.h"

CPrintJob::CPrintJob(IPD_Document* document, const PrintSettings& settings, const QSizeF& sheetSize)
    : m_document(document), m_settings(settings), m_sheetSize(sheetSize)
{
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
        const QSizeF paper = sheets[i].paper.isEmpty() ? m_sheetSize : sheets[i].paper;
        if (!PrintSheetDrawing::Draw(writer.get(), m_document, sheets[i], paper, m_settings, title))
            return Result::Failed;
        Q_EMIT SheetPrinted(i + 1, total);
        QCoreApplication::processEvents();
    }
    if (m_cancelled)
        return Result::Cancelled;
    if (writer->Finish() != PD_OK)
        return Result::Failed;
    writer.reset();
    m_jobId = CupsQueue::Submit(m_settings.printer, path, title, PrintPlan::SidesFor(m_settings), &m_error);
    return m_jobId > 0 ? Result::Completed : Result::Failed;
}
