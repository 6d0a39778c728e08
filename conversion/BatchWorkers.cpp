#include "conversion/BatchWorkers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <utility>
#include <vector>

#include "conversion/BatchPaths.h"
#include "conversion/ParallelFileRun.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Optimizer.h"
#include "engine/IPD_PageOrganizer.h"
#include "pages/SplitEngine.h"
#include "services/NewFileMode.h"

namespace BatchWorkers {

namespace {

constexpr int kCombinedFlags = PD_CREATE_REMOVE_UNUSED | PD_CREATE_COMPRESS_RESOURCES;

QString Password(const BatchJob& job, const QString& path)
{
    return job.passwords.value(path);
}

// Removes what a cancelled split of one file had written, and its folder.
void RemoveParts(const QStringList& parts, const QString& folder)
{
    for (const QString& part : parts)
        QFile::remove(part);
    QDir().rmdir(folder);
}

// Puts the source's own bytes at temp: a compacted file larger than its source is no gain.
bool KeepSourceBytes(const QString& source, const QString& temp)
{
    QFile in(source);
    QFile out(temp);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size())
            return false;
    }
    return out.flush() && in.error() == QFile::NoError;
}

// The optimiser's percentages as the file's share of the run; a cancelled run stops it.
class COptimizeProgress : public IPD_OptimizeProgress {
public:
    COptimizeProgress(CParallelFileRun& run, int index) : m_run(run), m_index(index) {}
    bool OnProgress(int percent) override
    {
        m_run.SetFileProgress(m_index, percent);
        return !m_run.IsCancelled();
    }

private:
    CParallelFileRun& m_run;
    int m_index;
};

// The folder of every PDF's parts, made in list order before any file starts, as a run of one
// file at a time makes them: a later file of the same name gets the next number. Empty for a
// file that is no PDF or whose folder could not be made.
QStringList PartsFolders(const BatchJob& job, BatchOutcome* outcome)
{
    QStringList folders;
    for (const QString& path : job.files) {
        const bool pdf = BatchPaths::IsPdfPath(path);
        folders << (pdf ? SplitEngine::MakePartsFolder(ResultFolder(job, path, outcome), BatchPaths::BaseName(path))
                        : QString());
    }
    return folders;
}

// The optimiser at level from source into output; true when output holds a copy no bigger than
// the source (optimised, or the source's bytes when optimising did not help).
bool Optimize(const QString& source, const QString& password, const QString& output, int level,
              IPD_OptimizeProgress* progress)
{
    EngineRef<IPD_Optimizer> optimizer(PDSDK_NewOptimizer());
    if (!optimizer)
        return false;
    const int result = optimizer->Optimize(QFile::encodeName(source).constData(), password.toUtf8().constData(),
                                           QFile::encodeName(output).constData(), qBound(0, level, 3), progress);
    return result == PD_OPTIMIZE_OK || result == PD_OPTIMIZE_KEPT;
}

// One file through the optimiser into target; target when it was written, else empty.
QString CompressOne(const BatchJob& job, const QString& path, const QString& target, IPD_OptimizeProgress* progress,
                    const CParallelFileRun& run)
{
    // Written beside the target under a temporary name, renamed when whole; the optimiser
    // never gives more bytes than the source has (it then writes the source's own bytes).
    const QString temp = target.isEmpty() ? QString() : MakeTemporary(target, ".orvcompress-");
    bool ok = !temp.isEmpty() && Optimize(path, Password(job, path), temp, job.compressionLevel, progress);
    if (ok && QFileInfo(temp).size() > QFileInfo(path).size())
        ok = KeepSourceBytes(path, temp);
    ok = ok && !run.IsCancelled() && QFile::rename(temp, target);
    if (!temp.isEmpty() && QFileInfo::exists(temp))
        QFile::remove(temp);
    return ok ? target : QString();
}

}  // namespace

QString ResultFolder(const BatchJob& job, const QString& path, BatchOutcome* outcome)
{
    const QString folder = BatchPaths::OutputFolderFor(path, job.sameFolder, job.outputFolder);
    if (job.sameFolder && !outcome->folders.contains(folder))
        outcome->folders << folder;
    return folder;
}

QString MakeTemporary(const QString& target, const char* prefix)
{
    QTemporaryFile temp(QFileInfo(target).dir().filePath(QLatin1String(prefix) + QStringLiteral("XXXXXX.pdf")));
    if (!temp.open() || !GiveNewFileMode(temp.fileName(), target))
        return QString();
    temp.setAutoRemove(false);
    return temp.fileName();
}

QStringList FreeTargets(const BatchJob& job, BatchOutcome* outcome, const NameOf& nameOf)
{
    QStringList targets;
    QSet<QString> taken;
    for (const QString& path : job.files) {
        QString target;
        if (BatchPaths::IsPdfPath(path)) {
            const auto [base, extension] = nameOf(path);
            target = BatchPaths::FreeFileName(ResultFolder(job, path, outcome), base, extension, taken);
            taken.insert(target);
        }
        targets << target;
    }
    return targets;
}

IPD_Document* OpenPdf(const QString& path, const QString& password)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return nullptr;
    if (!password.isEmpty())
        document->SetPassword(password.toUtf8().constData());
    if (document->Load(QFile::encodeName(path).constData(), 0) != PD_LOAD_OK || document->CountPages() <= 0)
        return nullptr;
    return document.release();
}

bool SaveDocument(IPD_Document* document, const QString& target, int flags, bool clearSecurity)
{
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    if (!creator || !document || target.isEmpty() || creator->Attach(document, flags) != 0)
        return false;
    if (clearSecurity)
        creator->ClearSecurity();
    return creator->Save(QFile::encodeName(target).constData(), nullptr, nullptr) == PD_SAVE_OK;
}

BatchOutcome Combine(const BatchJob& job, IBatchSink& sink)
{
    BatchOutcome outcome;
    CBatchMarks marks(sink, outcome);
    const int count = int(job.files.size());
    EngineRef<IPD_Document> combined(PDSDK_NewDocument());
    if (!combined || combined->CreateNew(612.0f, 792.0f, 0) != 0) {
        for (int i = 0; i < count; ++i)
            marks.Mark(i, kBatchFileFailed);
        return outcome;
    }
    // The sources stay open until the merged file is written: its pages still read from them.
    std::vector<EngineRef<IPD_Document>> sources;
    std::vector<int> taken;
    QString baseName;
    QString firstFolder;
    for (int i = 0; i < count; ++i) {
        if (sink.IsCancelled()) {
            outcome.cancelled = true;
            return outcome;
        }
        const QString& path = job.files[i];
        const QString base = BatchPaths::BaseName(path);
        sink.SetCurrent(i, count, base + QStringLiteral(".pdf"));
        marks.Mark(i, kBatchFileRunning);
        if (!BatchPaths::IsPdfPath(path)) {
            marks.Mark(i, kBatchFileSkipped);
            continue;
        }
        EngineRef<IPD_Document> source(OpenPdf(path, Password(job, path)));
        EngineRef<IPD_PageOrganizer> organizer(combined->GetPageOrganizer());
        std::vector<int> pages;
        for (int p = 0; source && p < source->CountPages(); ++p)
            pages.push_back(p);
        if (!source || !organizer ||
            organizer->InsertPages(combined->CountPages(), source.get(), pages.data(), int(pages.size())) != 0) {
            marks.Mark(i, kBatchFileFailed);
        } else {
            taken.push_back(i);
            sources.push_back(std::move(source));
            if (baseName.isEmpty()) {
                baseName = base;
                firstFolder = BatchPaths::OutputFolderFor(path, job.sameFolder, job.outputFolder);
            }
        }
        sink.SetProgress(int(100.0 / count * (i + 1) * 0.8));
    }
    if (taken.empty())
        return outcome;
    if (sink.IsCancelled()) {
        outcome.cancelled = true;
        return outcome;
    }
    const QString target = BatchPaths::FreeFileName(firstFolder, baseName + QStringLiteral("_Combin"), QStringLiteral(".pdf"));
    const bool saved = SaveDocument(combined.get(), target, kCombinedFlags, true);
    // The files count as done only when the merged file holding them was written.
    for (int index : taken)
        marks.Mark(index, saved ? kBatchFileDone : kBatchFileFailed);
    if (saved) {
        outcome.resultPath = target;
        outcome.written << target;
        if (job.sameFolder)
            outcome.folders << firstFolder;
    }
    sink.SetProgress(100);
    return outcome;
}

BatchOutcome Split(const BatchJob& job, IBatchSink& sink)
{
    BatchOutcome outcome;
    const int count = int(job.files.size());
    const int value = job.SplitNumber();
    const QStringList folders = PartsFolders(job, &outcome);
    std::vector<QStringList> parts(size_t(std::max(count, 0)));
    CParallelFileRun run(sink, outcome, count);
    run.RunPdfs(job.parallelFiles, job.files, [&](int i) {
        const QString& path = job.files[i];
        const QString& folder = folders[i];
        if (folder.isEmpty())
            return false;
        SplitEngine::Naming naming;
        naming.label = QStringLiteral("Part");
        naming.separator = QStringLiteral("_");
        naming.baseName = BatchPaths::BaseName(path);
        const auto progress = [&run, i](int position, int total) {
            run.SetFileProgress(i, total > 0 ? position * 100 / total : 0);
            return !run.IsCancelled();
        };
        const QString password = Password(job, path);
        SplitEngine::Outcome split;
        if (job.splitMode == BatchJob::kByTopBookmarks)
            split = SplitEngine::ByTopBookmarks(path, password, folder, false, progress);
        else if (job.splitMode == BatchJob::kByFileSize)
            split = SplitEngine::ByFileSize(path, password, value, folder, naming, progress);
        else
            split = SplitEngine::ByPageCount(path, password, value, folder, naming, progress);
        // A cancelled or partial split leaves nothing of the file.
        if (split.status != SplitEngine::kDone || split.written.isEmpty() || run.IsCancelled()) {
            RemoveParts(split.written, folder);
            return false;
        }
        parts[size_t(i)] = split.written;
        return true;
    });
    for (int i = 0; i < count; ++i) {
        if (parts[size_t(i)].isEmpty()) {
            // The folder made for a file that failed or never began.
            if (!folders[i].isEmpty())
                QDir().rmdir(folders[i]);
            continue;
        }
        outcome.written << parts[size_t(i)];
        outcome.resultPath = folders[i];
    }
    if (!job.sameFolder && !outcome.cancelled)
        outcome.resultPath = job.outputFolder;
    return outcome;
}

BatchOutcome Compress(const BatchJob& job, IBatchSink& sink)
{
    BatchOutcome outcome;
    const int count = int(job.files.size());
    const QStringList targets = FreeTargets(job, &outcome, [](const QString& path) {
        return std::make_pair(BatchPaths::BaseName(path) + QStringLiteral("_Compressed"), QStringLiteral(".pdf"));
    });
    std::vector<QString> written(size_t(std::max(count, 0)));
    CParallelFileRun run(sink, outcome, count);
    run.RunPdfs(job.parallelFiles, job.files, [&](int i) {
        COptimizeProgress progress(run, i);
        written[size_t(i)] = CompressOne(job, job.files[i], targets[i], &progress, run);
        return !written[size_t(i)].isEmpty();
    });
    // The report keeps the list's order, whichever file ended first.
    for (const QString& target : written) {
        if (target.isEmpty())
            continue;
        outcome.written << target;
        outcome.resultPath = job.sameFolder ? target : job.outputFolder;
    }
    if (!job.sameFolder && !outcome.written.isEmpty())
        outcome.resultPath = outcome.written.size() == 1 ? outcome.written.first() : job.outputFolder;
    return outcome;
}

}  // namespace BatchWorkers
