#include "conversion/BatchConvertWorker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include "conversion/BatchOperationTable.h"
#include "conversion/BatchPaths.h"
#include "conversion/BatchTexts.h"
#include "conversion/DecryptedCopy.h"
#include "conversion/BatchWorkers.h"
#include "conversion/OnlineConverter.h"
#include "conversion/ParallelFileRun.h"
#include "conversion/tools/PageImageWriter.h"
#include "conversion/tools/PdfToImageExport.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_PageOrganizer.h"
#include "services/LangService.h"

namespace BatchWorkers {

namespace {

constexpr int kCreateMode = 2;
constexpr int kOcrMode = 3;
constexpr int kCreatedFlags = PD_CREATE_REMOVE_UNUSED | PD_CREATE_COMPRESS_RESOURCES;

// The keys of pages as pictures, made here rather than on the web service.
bool IsImageKey(const QString& key)
{
    return key.compare(QLatin1String("pdf-to-png"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("pdf-to-jpg"), Qt::CaseInsensitive) == 0;
}

// The picture format of a job: the one chosen, else the key's.
int ImageFormatOf(const BatchJob& job)
{
    if (job.imageFormat >= CPageImageWriter::Bmp && job.imageFormat <= CPageImageWriter::Gif)
        return job.imageFormat;
    return job.key.compare(QLatin1String("pdf-to-jpg"), Qt::CaseInsensitive) == 0 ? CPageImageWriter::Jpeg
                                                                                  : CPageImageWriter::Png;
}

// The converter's and the transfers' reports as the batch's percentage: upload 0–30, task 30–70,
// download 70–100 of the current file.
class CFileProgress : public IConvertObserver {
public:
    CFileProgress(IBatchSink& sink, int index, int count) : m_sink(sink), m_index(index), m_count(count) {}
    int IsCancelled() override { return m_sink.IsCancelled() ? 1 : 0; }
    void OnProgress(float percent) override { Show(m_base + int(percent * m_scale)); }
    void OnConvertStage(int stage) override
    {
        if (stage == kConverting)
            Show(30);
        else if (stage == kSaving)
            Show(70);
    }
    void OnTaskRunning(int current, int total) override
    {
        m_running = total > 0 && current > 0 ? current * 100.0 / total : std::min(100.0, m_running + 0.1);
        Show(30 + int(m_running * 0.4));
    }
    void Phase(int base, double scale)
    {
        m_base = base;
        m_scale = scale;
    }

private:
    void Show(int within)
    {
        if (m_count > 0)
            m_sink.SetProgress(int((qint64(m_index) * 100 + within) / m_count));
    }
    IBatchSink& m_sink;
    int m_index;
    int m_count;
    int m_base = 0;
    double m_scale = 0.3;
    double m_running = 0;
};

struct Created {
    int index;
    QString temporary;
    QString folder;
    QString base;
};

// Saves the converted file of one entry as a PDF of its own; its path, or empty on failure.
QString SaveSeparate(const Created& entry)
{
    EngineRef<IPD_Document> document(OpenPdf(entry.temporary, QString()));
    if (!document)
        return QString();
    const QString target = BatchPaths::FreeFileName(entry.folder, entry.base, QStringLiteral(".pdf"));
    return SaveDocument(document.get(), target, kCreatedFlags, false) ? target : QString();
}

// Merges the converted files of the run into one PDF; the entries it took are marked done.
QString SaveMerged(const std::vector<Created>& entries, const QString& folder, CBatchMarks& marks)
{
    EngineRef<IPD_Document> merged(PDSDK_NewDocument());
    if (!merged || merged->CreateNew(612.0f, 792.0f, 0) != 0)
        return QString();
    std::vector<EngineRef<IPD_Document>> sources;
    std::vector<int> taken;
    for (const Created& entry : entries) {
        EngineRef<IPD_Document> source(OpenPdf(entry.temporary, QString()));
        EngineRef<IPD_PageOrganizer> organizer(merged->GetPageOrganizer());
        std::vector<int> pages;
        for (int p = 0; source && p < source->CountPages(); ++p)
            pages.push_back(p);
        if (source && organizer && organizer->InsertPages(merged->CountPages(), source.get(), pages.data(), int(pages.size())) == 0) {
            taken.push_back(entry.index);
            sources.push_back(std::move(source));
        } else {
            marks.Mark(entry.index, kBatchFileFailed);
        }
    }
    const QString target = BatchPaths::FreeFileName(folder, QStringLiteral("OrvendPDF_Combine"), QStringLiteral(".pdf"));
    const bool saved = !taken.empty() && SaveDocument(merged.get(), target, kCreatedFlags, true);
    for (int index : taken)
        marks.Mark(index, saved ? kBatchFileDone : kBatchFileFailed);
    return saved ? target : QString();
}

// Pages as pictures, made here: up to job.parallelFiles files at once, each into a sub-folder of
// its result folder named after it, the names chosen in list order before the first file starts.
BatchOutcome ExportImages(const BatchJob& job, const BatchConvertHooks& hooks, IBatchSink& sink)
{
    BatchOutcome outcome;
    const int count = int(job.files.size());
    const QStringList folders = FreeTargets(job, &outcome, [](const QString& path) {
        return std::make_pair(QFileInfo(path).completeBaseName(), QString());
    });
    std::vector<QString> written(size_t(std::max(count, 0)));
    CParallelFileRun run(sink, outcome, count);
    run.RunPdfs(job.parallelFiles, job.files, [&](int i) {
        std::atomic<bool> cancelled{false};
        const auto pages = [&run, &cancelled, i](int page, int pageCount) {
            run.SetFileProgress(i, pageCount > 0 ? page * 100 / pageCount : 100);
            if (run.IsCancelled())
                cancelled = true;
        };
        const QString& path = job.files[i];
        if (hooks.exportImages && !folders[i].isEmpty() && !run.IsCancelled())
            written[size_t(i)] =
                hooks.exportImages(path, job.passwords.value(path), folders[i], ImageFormatOf(job), cancelled, pages);
        // The pictures a file stopped by Cancel had written stay, each a whole page: its folder
        // is part of what the run wrote.
        if (written[size_t(i)].isEmpty() && run.IsCancelled() && !folders[i].isEmpty() && QDir(folders[i]).exists()) {
            written[size_t(i)] = folders[i];
            return false;
        }
        return !written[size_t(i)].isEmpty();
    });
    for (const QString& folder : written) {
        if (folder.isEmpty())
            continue;
        outcome.written << folder;
        outcome.resultPath = job.sameFolder ? folder : job.outputFolder;
    }
    return outcome;
}

}  // namespace

QString ExportPagesAsImages(const QString& pdf, const QString& password, const QString& folder, int format,
                            const std::atomic<bool>& cancelled, const std::function<void(int, int)>& progress)
{
    CPdfToImageJob job;
    job.source = pdf;
    job.password = password;
    job.base = QFileInfo(pdf).completeBaseName();
    job.folder = folder;
    job.format = format;
    // A folder that appeared since its name was chosen is someone else's: nothing is written into it.
    if (job.folder.isEmpty() || !QDir().mkdir(job.folder))
        return QString();
    const CPdfToImageResult result = CPdfToImageExport::Run(job, cancelled, progress);
    if (result.loaded && !result.cancelled && result.failed == 0 && result.written == result.pageCount)
        return job.folder;
    // A file that did not open leaves no folder; the pictures of pages that were written stay
    // when another page failed (the file is marked failed) or Cancel stopped the export (the
    // folder is the run's result), and a cancelled export that wrote none leaves no folder.
    if (!result.loaded || (result.cancelled && result.written == 0))
        QDir(job.folder).removeRecursively();
    return QString();
}

BatchOutcome Convert(const BatchJob& job, const BatchConvertHooks& hooks, IBatchSink& sink)
{
    if (job.mode != kCreateMode && IsImageKey(job.key))
        return ExportImages(job, hooks, sink);
    BatchOutcome outcome;
    CBatchMarks marks(sink, outcome);
    const int count = int(job.files.size());
    // Converted files of the create mode wait in a private folder until the create step.
    QTemporaryDir pending;
    std::vector<Created> created;
    COnlineConverter converter(hooks.apiBase);
    for (int i = 0; i < count; ++i) {
        if (sink.IsCancelled()) {
            outcome.cancelled = true;
            return outcome;
        }
        const QString& path = job.files[i];
        sink.SetCurrent(i, count, QFileInfo(path).fileName());
        marks.Mark(i, kBatchFileRunning);
        const QString extension = BatchPaths::Extension(path);
        const QString base = BatchPaths::BaseName(path);
        const QString folder = BatchPaths::OutputFolderFor(path, job.sameFolder, job.outputFolder);
        if (job.sameFolder && !outcome.folders.contains(folder))
            outcome.folders << folder;
        QString key = job.key;
        if (job.mode == kCreateMode) {
            if (extension.compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0) {
                const QString target = BatchPaths::FreeFileName(folder, base, QStringLiteral(".pdf"));
                const bool ok = hooks.convertOfd && !target.isEmpty() && hooks.convertOfd(path, target);
                marks.Mark(i, ok ? kBatchFileDone : kBatchFileFailed);
                continue;
            }
            key = BatchOperationTable::ExtensionToConvertKey(extension);
        }
        if (key.isEmpty() || (job.mode != kCreateMode && !BatchPaths::IsPdfPath(path))) {
            marks.Mark(i, kBatchFileSkipped);
            continue;
        }
        // A protected PDF goes up as a copy without its encryption, made here with the password
        // typed when it was added; the password itself is never sent.
        QString upload = path;
        const QString copy = pending.isValid() ? QDir(pending.path()).filePath(QStringLiteral("open-%1.pdf").arg(i)) : QString();
        if (BatchPaths::IsPdfPath(path)) {
            const CDecryptedCopy::Result decrypted = copy.isEmpty() ? CDecryptedCopy::kNotWritten
                                                                    : CDecryptedCopy::Make(path, job.passwords.value(path), copy);
            if (decrypted == CDecryptedCopy::kWrongPassword || decrypted == CDecryptedCopy::kNotWritten) {
                marks.Fail(i, LangText(decrypted == CDecryptedCopy::kWrongPassword ? kBatchTextPasswordDoesNotOpen
                                                                                   : kBatchTextDecryptedCopyNotWritten));
                continue;
            }
            if (decrypted == CDecryptedCopy::kMade)
                upload = copy;
        }
        CFileProgress progress(sink, i, count);
        QByteArray url;
        const COnlineConverter::Outcome converted =
            converter.Run({upload, key, QString(), true, hooks.token}, &progress, &url);
        if (upload != path)
            QFile::remove(upload);
        if (converted == COnlineConverter::kCancelled || sink.IsCancelled()) {
            outcome.cancelled = true;
            marks.Mark(i, kBatchFileStopped);
            return outcome;
        }
        if (converted != COnlineConverter::kDone) {
            const QString reason = converter.FailureReason();
            marks.Fail(i, reason.isEmpty() ? LangText(kBatchTextConvertFailed) : reason);
            continue;
        }
        progress.Phase(70, 0.3);
        if (job.mode == kCreateMode) {
            const QString temporary = pending.isValid() ? QDir(pending.path()).filePath(QStringLiteral("%1.pdf").arg(i)) : QString();
            if (!temporary.isEmpty() && converter.DownloadResult(url, temporary, &progress))
                created.push_back({i, temporary, folder, base});
            else if (!sink.IsCancelled())
                marks.Fail(i, LangText(kBatchTextDownloadFailed));
        } else {
            const QString suffix = job.mode == kOcrMode ? QStringLiteral("_OCR.pdf") : job.suffix;
            const QString target = BatchPaths::FreeFileName(folder, base, suffix);
            const bool ok = !target.isEmpty() && converter.DownloadResult(url, target, &progress);
            if (ok) {
                outcome.written << target;
                outcome.resultPath = job.sameFolder ? target : folder;
            }
            if (!ok && sink.IsCancelled()) {
                outcome.cancelled = true;
                marks.Mark(i, kBatchFileStopped);
                return outcome;
            }
            if (ok)
                marks.Mark(i, kBatchFileDone);
            else
                marks.Fail(i, LangText(kBatchTextDownloadFailed));
        }
        sink.SetProgress(int((qint64(i) + 1) * 100 / count));
    }
    if (job.mode != kCreateMode || created.empty())
        return outcome;
    // The create step: one PDF per file, or all of them merged into one.
    if (job.mergeAll) {
        const QString folder = job.sameFolder ? created.front().folder : job.outputFolder;
        outcome.resultPath = SaveMerged(created, folder, marks);
        if (!outcome.resultPath.isEmpty())
            outcome.written << outcome.resultPath;
    } else {
        for (const Created& entry : created) {
            const QString written = SaveSeparate(entry);
            if (!written.isEmpty())
                outcome.written << written;
            marks.Mark(entry.index, written.isEmpty() ? kBatchFileFailed : kBatchFileDone);
        }
        outcome.resultPath = job.sameFolder ? QString() : job.outputFolder;
    }
    sink.SetProgress(100);
    return outcome;
}

}  // namespace BatchWorkers
