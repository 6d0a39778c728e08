#include "conversion/BatchDesignWorker.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "conversion/BatchPaths.h"
#include "conversion/BatchWorkers.h"
#include "conversion/MultiplDlg.h"
#include "conversion/ParallelFileRun.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageDesign.h"
#include "pages/DesignPageRange.h"

namespace BatchWorkers {

namespace {

constexpr int kDesignSaveFlags = PD_CREATE_REMOVE_UNUSED | PD_CREATE_COMPRESS_RESOURCES;

enum class Stamped { kDone, kFailed, kCancelled };

// The action on one page; false when the element could not be put on it.
bool StampPage(IPD_PageDesign* design, IPD_Page* page, int index, int kind, int action)
{
    if (action == 2)
        return design->Remove(page, kind) >= 0;
    if (action == 1)
        design->Remove(page, kind);
    return design->Apply(page, index, kind) == 0;
}

// Walks the element's pages of document; a page that cannot be had or stamped fails the file.
Stamped StampDocument(IPD_Document* document, IPD_PageDesign* design, const BatchJob& job, int kind, int file,
                      CParallelFileRun& run)
{
    DesignRange range;
    design->GetRange(kind, &range.first, &range.last, &range.odd, &range.even);
    const QList<int> pages = PagesOfRange(range, document->CountPages());
    for (int n = 0; n < pages.size(); ++n) {
        if (run.IsCancelled())
            return Stamped::kCancelled;
        EngineRef<IPD_Page> page(document->GetPage(pages[n]));
        if (!page)
            return Stamped::kFailed;
        if (!page->IsParsed() && page->Parse() != 0)
            return Stamped::kFailed;
        if (!StampPage(design, page.get(), pages[n], kind, job.designAction))
            return Stamped::kFailed;
        page->UpdateContent();
        // The pages fill the first nine tenths of a file's share; writing it the rest.
        run.SetFileProgress(file, int((n + 1) * 90 / pages.size()));
    }
    return Stamped::kDone;
}

// The file's own document with the settings' element applied and written to temp; the
// document and its design object are gone when it returns. The settings' object is shared by
// the run's threads and read by one at a time.
bool StampFile(const BatchJob& job, int file, IPD_PageDesign* settings, std::mutex& settingsLock, const QString& temp,
               CParallelFileRun& run)
{
    const QString& path = job.files[file];
    const int kind = DesignKindOfMode(job.mode);
    EngineRef<IPD_Document> document(OpenPdf(path, job.passwords.value(path)));
    IPD_PageDesign* design = document ? document->GetPageDesign() : nullptr;
    if (!design || !settings || kind < 0 || temp.isEmpty())
        return false;
    {
        std::lock_guard lock(settingsLock);
        if (settings->CopySettingsTo(design, kind) != 0)
            return false;
    }
    return StampDocument(document.get(), design, job, kind, file, run) == Stamped::kDone &&
           SaveDocument(document.get(), temp, kDesignSaveFlags, false);
}

// Moves the finished temporary file (which has target's mode already) onto target: onto a free
// name without replacing anything, onto the source itself (same-folder choice) in one step.
bool PutInPlace(const QString& temp, const QString& target, bool replacesSource)
{
    if (!replacesSource)
        return QFile::rename(temp, target);
    return std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) == 0;
}

}  // namespace

int DesignKindOfMode(int mode)
{
    switch (mode) {
    case CMultiplDlg::kBackground: return PD_DESIGN_BACKGROUND;
    case CMultiplDlg::kWatermark: return PD_DESIGN_WATERMARK;
    case CMultiplDlg::kHeaderFooter: return PD_DESIGN_HEADER_FOOTER;
    case CMultiplDlg::kBates: return PD_DESIGN_BATES;
    default: return -1;
    }
}

DesignHolder MakeDesignHolder(IPD_PageDesign* design, int kind)
{
    EngineRef<IPD_Document> holder(PDSDK_NewDocument());
    if (!holder || holder->CreateNew(612.0f, 792.0f, 0) != 0 || !holder->GetPageDesign())
        return nullptr;
    if (design && design->CopySettingsTo(holder->GetPageDesign(), kind) != 0)
        return nullptr;
    return DesignHolder(holder.release(), EngineReleaser<IPD_Document>());
}

BatchOutcome ApplyDesign(const BatchJob& job, const DesignHolder& holder, IBatchSink& sink)
{
    BatchOutcome outcome;
    const int count = int(job.files.size());
    IPD_PageDesign* settings = holder ? holder->GetPageDesign() : nullptr;
    std::mutex settingsLock;
    // Each result keeps its source's name: the source itself with the same-folder choice, else a
    // free name in the output folder.
    QStringList targets = FreeTargets(job, &outcome, [](const QString& path) {
        return std::make_pair(BatchPaths::BaseName(path), QLatin1Char('.') + BatchPaths::Extension(path));
    });
    if (job.sameFolder)
        for (int i = 0; i < count; ++i)
            targets[i] = targets[i].isEmpty() ? QString() : QFileInfo(job.files[i]).absoluteFilePath();
    std::vector<QString> written(size_t(std::max(count, 0)));
    CParallelFileRun run(sink, outcome, count);
    run.RunPdfs(job.parallelFiles, job.files, [&](int i) {
        const QString& target = targets[i];
        const QString temp = target.isEmpty() ? QString() : MakeTemporary(target, ".orvdesign-");
        const bool ok = StampFile(job, i, settings, settingsLock, temp, run) && !run.IsCancelled() &&
                        PutInPlace(temp, target, job.sameFolder);
        if (!temp.isEmpty() && QFileInfo::exists(temp))
            QFile::remove(temp);
        written[size_t(i)] = ok ? target : QString();
        return ok;
    });
    // The report keeps the list's order, whichever file ended first.
    for (const QString& target : written) {
        if (target.isEmpty())
            continue;
        outcome.written << target;
        outcome.resultPath = job.sameFolder ? target : job.outputFolder;
    }
    return outcome;
}

}  // namespace BatchWorkers
