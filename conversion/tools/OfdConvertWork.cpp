#include "conversion/tools/OfdConvertWork.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

namespace {

// The cancel flag for the engine's page loops: the converter's and the save's.
class CCancelProgress : public IPD_OfdProgress, public IPD_SaveProgress {
public:
    explicit CCancelProgress(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
    bool OnPage(int, int) override { return !m_cancel; }
    int IsCancelled() override { return m_cancel ? 1 : 0; }
    void SetRange(float, float) override {}
    int SetPosition(float) override { return IsCancelled(); }

private:
    const std::atomic<bool>& m_cancel;
};

}  // namespace

COfdConvertResult COfdConvertWork::Run(const QList<COfdJob>& jobs, bool refreshPages, const std::atomic<bool>& cancel,
                                       const std::function<void(int, int)>& progress)
{
    COfdConvertResult result;
    // A private folder (mode 0700) for the temporary PDFs, removed with everything in it.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/orvend-ofd-XXXXXX"));
    EngineRef<IPD_OfdConverter> converter(PDSDK_NewOfdConverter());
    for (int i = 0; i < jobs.size(); ++i) {
        if (cancel) {
            result.cancelled = true;
            break;
        }
        const QString file = temporary.isValid()
            ? temporary.filePath(QStringLiteral("orvofdconved_%1.pdf").arg(i + 1))
            : QString();
        const int failure = !converter ? int(PD_OFD_ENGINE)
            : file.isEmpty()           ? int(PD_OFD_WRITE_FAILED)
                                       : ConvertOne(converter.get(), jobs[i], file, refreshPages, cancel);
        if (failure == PD_OFD_CANCELLED || cancel) {
            QFile::remove(file);
            result.cancelled = true;
            break;
        }
        result.failures << failure;
        result.converted << (failure == PD_OFD_OK);
        QFile::remove(file);
        if (progress)
            progress(i + 1, int(jobs.size()));
    }
    return result;
}

int COfdConvertWork::ConvertOne(IPD_OfdConverter* converter, const COfdJob& job, const QString& temporary,
                                bool refreshPages, const std::atomic<bool>& cancel)
{
    CCancelProgress progress(cancel);
    converter->SetProgress(&progress);
    struct Detach {
        IPD_OfdConverter* converter;
        ~Detach() { converter->SetProgress(nullptr); }
    } detach{converter};
    // The output is never the file being read.
    if (QFileInfo(job.output) == QFileInfo(job.source))
        return PD_OFD_WRITE_FAILED;
    const int converted =
        converter->Convert(QFile::encodeName(job.source).constData(), QFile::encodeName(temporary).constData());
    if (converted != PD_OFD_OK)
        return converted;
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(QFile::encodeName(temporary).constData(), 0) != 0 || document->CountPages() == 0)
        return PD_OFD_WRITE_FAILED;
    if (refreshPages && !RefreshPages(document.get(), cancel))
        return PD_OFD_CANCELLED;
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    const int saved = !creator || creator->Attach(document.get(), 10) != 0
        ? int(PD_SAVE_NO_DOCUMENT)
        : creator->Save(QFile::encodeName(job.output).constData(), nullptr, &progress);
    if (saved == PD_SAVE_CANCELLED)
        return PD_OFD_CANCELLED;
    return saved == PD_SAVE_OK ? PD_OFD_OK : PD_OFD_WRITE_FAILED;
}

bool COfdConvertWork::RefreshPages(IPD_Document* document, const std::atomic<bool>& cancel)
{
    for (int i = 0; i < document->CountPages(); ++i) {
        if (cancel)
            return false;
        EngineRef<IPD_Page> page(document->GetPage(i));
        if (!page)
            continue;
        page->Parse();
        page->UpdateContent();
        EngineRef<IPD_AnnotList> annotations(page->GetAnnotList());
        for (int k = 0; annotations && k < annotations->Count(); ++k) {
            if (IPD_Annot* annot = annotations->GetAnnot(k))
                annot->UpdateAppearance();
        }
    }
    return true;
}
