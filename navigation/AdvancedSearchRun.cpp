#include "navigation/AdvancedSearchRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>

#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"

CAdvancedSearchRun::CAdvancedSearchRun(QObject* receiver, QList<AdvancedSearchSource> documents, QString folder,
                                       QString text, int findFlags, Callbacks callbacks)
    : m_receiver(receiver),
      m_documents(std::move(documents)),
      m_folder(std::move(folder)),
      m_text(std::move(text)),
      m_flags(findFlags),
      m_callbacks(std::move(callbacks)),
      m_stop(std::make_shared<std::atomic<bool>>(false))
{
    m_thread = std::thread([this] { Run(); });
}

CAdvancedSearchRun::~CAdvancedSearchRun()
{
    Stop();
    if (m_thread.joinable())
        m_thread.join();
}

void CAdvancedSearchRun::Post(std::function<void()> call)
{
    // Dropped once the run was stopped, also when it had been queued before.
    std::shared_ptr<std::atomic<bool>> stop = m_stop;
    QMetaObject::invokeMethod(
        m_receiver,
        [stop, call = std::move(call)] {
            if (!*stop)
                call();
        },
        Qt::QueuedConnection);
}

QStringList CAdvancedSearchRun::WalkFolder(const QString& folder, const std::atomic<bool>* stop)
{
    QStringList files;
    QSet<QString> seen;
    std::function<void(const QString&)> walk = [&](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            return;
        seen.insert(canonical);
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (stop && *stop)
                return;
            if (entry.isDir()) {
                if (!entry.isSymLink())
                    walk(entry.filePath());
            } else if (entry.isFile() && entry.suffix() == QLatin1String("pdf")) {
                files.append(entry.filePath());
            }
        }
    };
    walk(folder);
    return files;
}

void CAdvancedSearchRun::Run()
{
    for (const AdvancedSearchSource& source : m_documents) {
        if (*m_stop)
            return;
        SearchDocument(source);
    }
    if (!m_folder.isEmpty()) {
        for (const QString& path : WalkFolder(m_folder, m_stop.get())) {
            if (*m_stop)
                return;
            SearchDocument({path, QString()});
        }
    }
    if (!*m_stop && m_callbacks.finished)
        Post(m_callbacks.finished);
}

void CAdvancedSearchRun::SearchDocument(const AdvancedSearchSource& source)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return;
    if (!source.password.isEmpty())
        document->SetPassword(source.password.toUtf8().constData());
    // A file that needs a password nobody gave is skipped, as one that does not open.
    if (document->Load(QFile::encodeName(source.path).constData(), 0) != PD_LOAD_OK)
        return;
    ++m_documentCount;
    const QByteArray pattern = m_text.toUtf8();
    QList<AdvancedSearchHit> hits;
    for (int page = 0; page < document->CountPages() && !*m_stop; ++page) {
        EngineRef<IPD_Page> enginePage(document->GetPage(page));
        EngineRef<IPD_TextPage> text(enginePage ? enginePage->GetTextPage() : nullptr);
        if (!text || text->Load() != 0)
            continue;
        if (text->FindStart(pattern.constData(), m_flags, 0) < 1)
            continue;
        while (!*m_stop && text->FindNext() >= 1) {
            AdvancedSearchHit hit;
            hit.page = page;
            const char* context = text->GetText(text->GetMatchIndex(), 30);
            hit.context =
                QString::fromUtf8(context ? context : "").replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            for (int r = 0; r < text->CountMatchRects(); ++r) {
                FloatRect rect;
                if (text->GetMatchRect(r, &rect) == 0)
                    hit.rects.append(rect);
            }
            hits.append(hit);
            ++m_hitCount;
        }
    }
    const int documents = m_documentCount, total = m_hitCount;
    if (!hits.isEmpty() && m_callbacks.documentHits) {
        auto callback = m_callbacks.documentHits;
        const QString path = source.path;
        Post([callback, path, hits] { callback(path, hits); });
    }
    if (m_callbacks.counts) {
        auto callback = m_callbacks.counts;
        Post([callback, documents, total] { callback(documents, total); });
    }
}
