#pragma once
// Opens a file into an engine document on a worker thread, so that a file the engine takes long
// over (a huge damaged file that MuPDF reads from end to end while repairing it) never freezes the
// window. Once the opening has run for a moment, the progress window appears with its bar and
// Cancel; while it keeps the window painted, hand-overs from later starts wait (they open after).
//
// The document is the worker's from the start of Load until the worker has ended (an engine
// document is used by one thread at a time, and Load may run on any); Load returns only then, so
// the caller has it back. Password prompts stay with the caller, on the UI thread, between two
// Loads.
#include <QPointer>
#include <QString>

#include "document/model/DocumentServices.h"

class CSingleInstance;
class IPD_Document;

class COpenOnWorker {
public:
    // An opening that ends sooner shows no window at all.
    static constexpr int kWindowDelayMs = 300;

    using ProgressMaker = decltype(CDocumentServices::beginProgress);

    // beginProgress: makes the progress window (empty: none); handOvers: the single instance
    // whose hand-overs wait meanwhile (null: none).
    COpenOnWorker(ProgressMaker beginProgress, CSingleInstance* handOvers);

    // document->Load(path, 0) on a worker thread with the document's password; the load's
    // PD_LoadStatus, or PD_LOAD_CANCELLED when the user cancelled (whatever the load made of it).
    int Load(IPD_Document* document, const QString& path);

private:
    ProgressMaker m_beginProgress;
    QPointer<CSingleInstance> m_handOvers;
    bool m_windowShown = false;
};
