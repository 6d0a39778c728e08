#include "conversion/BatchDesignWorker.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "conversion/BatchPaths.h"
#include "conversion/BatchWorkers.h"
#include "conversion/MultiplDlg.h"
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
                      int count, IBatchSink& sink)
{
    DesignRange range;
    design->GetRange(kind, &range.first, &range.last, &range.odd, &range.even);
    const QList<int> pages = PagesOfRange(range, document->CountPages());
    for (int n = 0; n < pages.size(); ++n) {
        if (sink.IsCancelled())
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
        sink.SetProgress(int((qint64(file) * 100 + (n + 1) * 90 / pages.size()) / count));
    }
    return Stamped::kDone;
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
    CBatchMarks marks(sink, outcome);
    const int count = int(job.files.size());
    const int kind = DesignKindOfMode(job.mode);
    IPD_PageDesign* settings = holder ? holder->GetPageDesign() : nullptr;
    for (int i = 0; i < count; ++i) {
        const FileStart start = BeginPdf(job, i, sink, marks, outcome);
        if (start == FileStart::kStop)
            break;
        if (start == FileStart::kSkip)
            continue;
        const QString& path = job.files[i];
        const QString folder = ResultFolder(job, path, &outcome);
        const QString target = job.sameFolder ? QFileInfo(path).absoluteFilePath()
                                              : BatchPaths::FreeFileName(folder, BatchPaths::BaseName(path),
                                                                         QLatin1Char('.') + BatchPaths::Extension(path));
        const QString temp = target.isEmpty() ? QString() : MakeTemporary(target, ".orvdesign-");
        Stamped stamped = Stamped::kFailed;
        bool saved = false;
        {
            // The file's own document and design object; both go before the result is moved.
            EngineRef<IPD_Document> document(OpenPdf(path, job.passwords.value(path)));
            IPD_PageDesign* design = document ? document->GetPageDesign() : nullptr;
            if (design && settings && kind >= 0 && !temp.isEmpty() && settings->CopySettingsTo(design, kind) == 0)
                stamped = StampDocument(document.get(), design, job, kind, i, count, sink);
            saved = stamped == Stamped::kDone && SaveDocument(document.get(), temp, kDesignSaveFlags, false);
        }
        const bool ok = saved && !sink.IsCancelled() && PutInPlace(temp, target, job.sameFolder);
        EndFile(job, i, temp, ok ? target : QString(), sink, marks, outcome);
        if (stamped == Stamped::kCancelled || outcome.cancelled) {
            outcome.cancelled = true;
            break;
        }
    }
    return outcome;
}

}  // namespace BatchWorkers
