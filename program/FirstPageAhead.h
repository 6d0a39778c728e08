#pragma once
// The file named on the command line, opened and its first page recorded on a thread started at
// the top of main, before the Qt application is made: Qt's start-up (its libraries, the display
// connection, fonts), the main window and the engine's opening overlap instead of following one
// another. The document's own opening of that path takes the result (IOpenedAhead); whatever
// cannot be taken as it is — a file that needs a password, one the engine cannot open, one that
// changed since — is opened the usual way, with its prompts and messages.
#include <QString>

#include <atomic>
#include <future>
#include <thread>

#include <sys/types.h>

#include "document/model/IOpenedAhead.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"

class CFirstPageAhead final : public IOpenedAhead {
public:
    // How long the document's opening waits for an opening still under way before it opens the
    // file itself (a sound file is opened, and its page recorded, in a few milliseconds).
    static constexpr int kTakeWaitMs = 200;

    CFirstPageAhead();
    ~CFirstPageAhead() override;
    CFirstPageAhead(const CFirstPageAhead&) = delete;
    CFirstPageAhead& operator=(const CFirstPageAhead&) = delete;

    // The file that start-up opens first: the first argument (after the program's name) that is
    // not empty, not a switch ("-x") and not the restart marker; "" when there is none. Taken from
    // argv as the Qt application will read it, made absolute as the document template makes it.
    static QString FileOfCommandLine(int argc, char** argv);

    // Starts opening the file on a thread of its own. The engine must be loaded (PDF_LoadSDK).
    void Start(const QString& path);
    // Stops the thread (its opening and page work are cancelled) and lets go of a document not
    // taken. Called before the engine is unloaded; harmless when nothing was started.
    void Stop();
    // True once the thread has ended (opened, failed or stopped), or when none was started.
    bool IsDone() const;
    // True once the document's opening took the document opened here.
    bool WasTaken() const { return m_taken; }

    IPD_Document* TakeOpenedAhead(const QString& path) override;

private:
    // What identifies the file's contents at one moment.
    struct FileStamp {
        bool valid = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long mtimeSeconds = 0;
        long mtimeNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp StampOf(const QByteArray& path);
    void Run();

    QString m_path;
    QByteArray m_utf8Path;
    EngineRef<IPD_Document> m_document;
    std::thread m_thread;
    std::future<void> m_done;
    std::atomic<bool> m_stop{false};
    // Set on the thread before it ends: read after m_done is ready.
    int m_status = -1;
    FileStamp m_stamp;
    bool m_taken = false;
};
