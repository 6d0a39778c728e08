#pragma once
// The batch's conversions that give one result per listed file: PDF to Word, PowerPoint, Excel or
// text and OCR on the web service, PDF to pictures, and creating PDFs from other files (each file
// converted, then saved as a PDF of its own or all merged into one). Runs on the batch's worker
// thread like the local workers and reports through the same sink. The pictures, made here, are
// made for several files at once like the local workers' results; the web service's conversions
// go one file after another.
#include <QString>

#include <atomic>
#include <functional>

#include "conversion/BatchJob.h"
#include "conversion/BatchSink.h"

struct BatchConvertHooks {
    QString apiBase;  // the service's base; empty: the configured one
    QString token;  // the signed-in account's access token, or empty
    // Pages of a PDF (opened with password) as pictures of format (CPageImageWriter::Format) in
    // folder, which it makes (a folder that exists already is not written into); the folder, or
    // empty when not every page was written. Stops
    // before the next page once cancelled is set; progress is told after each page. Provided by
    // the picture export; without it such files are marked failed.
    std::function<QString(const QString& pdf, const QString& password, const QString& folder, int format,
                          const std::atomic<bool>& cancelled, const std::function<void(int page, int count)>& progress)>
        exportImages;
    // An OFD file converted to the PDF file target; true when written. Provided by the OFD
    // converter; without it OFD files are marked failed.
    std::function<bool(const QString& ofd, const QString& target)> convertOfd;
};

namespace BatchWorkers {

BatchOutcome Convert(const BatchJob& job, const BatchConvertHooks& hooks, IBatchSink& sink);
// The picture export the dialog gives as exportImages: folder made anew (never one that exists),
// <base>_Page<n> files of format in it; the folder when every page was written, else empty. A
// file that does not open leaves no folder, nor does a cancelled export that wrote no page; the
// pages a cancelled export wrote stay.
QString ExportPagesAsImages(const QString& pdf, const QString& password, const QString& folder, int format,
                            const std::atomic<bool>& cancelled, const std::function<void(int, int)>& progress);

}  // namespace BatchWorkers
