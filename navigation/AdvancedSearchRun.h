#pragma once
// One run of the advanced search, on a thread of its own: every document of the run is opened
// afresh through the engine in the thread's own context (the open documents are taken as paths
// and passwords, snapshotted on the UI thread before the run starts), and every page is searched
// through its text page. Results are handed to the receiver's thread as queued calls; nothing of
// the UI is touched from the run's thread. A folder is walked depth first without following
// symbolic links to folders, so a link back up the tree cannot make the walk go round.
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/EngineTypes.h"

struct AdvancedSearchHit {
    int page = 0;
    QString context;
    QList<FloatRect> rects;
};

struct AdvancedSearchSource {
    QString path;
    QString password;
};

class CAdvancedSearchRun {
public:
    struct Callbacks {
        // Each called on the receiver's thread, only while the run is not stopped.
        std::function<void(const QString& path, const QList<AdvancedSearchHit>& hits)> documentHits;
        std::function<void(int documents, int hits)> counts;
        std::function<void()> finished;
    };

    // Documents: searched in order; folder (when not empty): walked after them.
    CAdvancedSearchRun(QObject* receiver, QList<AdvancedSearchSource> documents, QString folder, QString text,
                       int findFlags, Callbacks callbacks);
    // Stops the run and waits for its thread.
    ~CAdvancedSearchRun();

    void Stop() { *m_stop = true; }

    // The PDF files of a folder, depth first in name order, without following links to folders.
    static QStringList WalkFolder(const QString& folder, const std::atomic<bool>* stop = nullptr);

private:
    void Run();
    void SearchDocument(const AdvancedSearchSource& source);
    void Post(std::function<void()> call);

    QObject* m_receiver;
    QList<AdvancedSearchSource> m_documents;
    QString m_folder;
    QString m_text;
    int m_flags;
    Callbacks m_callbacks;
    std::shared_ptr<std::atomic<bool>> m_stop;
    int m_documentCount = 0;
    int m_hitCount = 0;
    std::thread m_thread;
};
