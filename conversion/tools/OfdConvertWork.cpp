#include "conversion/tools/OfdConvertWork.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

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
                                       : ConvertOne(converter.get(), jobs[i], file, refreshPages);
        result.failures << failure;
        result.converted << (failure == PD_OFD_OK);
        QFile::remove(file);
        if (progress)
            progress(i + 1, int(jobs.size()));
    }
    return result;
}

int COfdConvertWork::ConvertOne(IPD_OfdConverter* converter, const COfdJob& job, const QString& temporary,
                                bool refreshPages)
{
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
    if (refreshPages)
        RefreshPages(document.get());
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    const bool saved = creator && creator->Attach(document.get(), 10) == 0 &&
        creator->Save(QFile::encodeName(job.output).constData(), nullptr, nullptr) == 0;
    return saved ? PD_OFD_OK : PD_OFD_WRITE_FAILED;
}

void COfdConvertWork::RefreshPages(IPD_Document* document)
{
    for (int i = 0; i < document->CountPages(); ++i) {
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
}
