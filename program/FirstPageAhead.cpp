#include "program/FirstPageAhead.h"

#include <QFileInfo>

#include <chrono>
#include <system_error>

#include <sys/stat.h>

#include "engine/IPD_OpenProgress.h"
#include "engine/PDSDK_PageAhead.h"
#include "program/OrvendPDFApp.h"
#include "program/WorkBoundsSettings.h"

namespace {
// Stops the engine's opening once the flag is set (Stop from the UI thread).
class CStopFlagProgress : public IPD_OpenProgress {
public:
    explicit CStopFlagProgress(const std::atomic<bool>& stop) : m_stop(stop) {}
    int OnOpenProgress(int64_t, int64_t) override { return m_stop.load() ? 1 : 0; }

private:
    const std::atomic<bool>& m_stop;
};
}  // namespace

CFirstPageAhead::CFirstPageAhead() = default;

CFirstPageAhead::~CFirstPageAhead()
{
    Stop();
}

QString CFirstPageAhead::FileOfCommandLine(int argc, char** argv)
{
    const QStringList restart = COrvendPDFApp::RestartArguments();
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.isEmpty() || argument.startsWith(u'-') || restart.contains(argument))
            continue;
        return QFileInfo(argument).absoluteFilePath();
    }
    return QString();
}

void CFirstPageAhead::Start(const QString& path)
{
    if (m_thread.joinable() || path.isEmpty())
        return;
    m_document.reset(PDSDK_NewDocument());
    if (!m_document)
        return;
    m_path = path;
    m_utf8Path = path.toUtf8();
    std::packaged_task<void()> task([this] { Run(); });
    m_done = task.get_future();
    try {
        m_thread = std::thread(std::move(task));
    } catch (const std::system_error&) {
        m_document.reset();  // no thread: the file is opened the usual way
        m_done = std::future<void>();
    }
}

void CFirstPageAhead::Run()
{
    // The user's bounds hold for this opening and page as for every other.
    CWorkBoundsSettings::Apply();
    m_stamp = StampOf(m_utf8Path);
    if (!m_stamp.valid || m_stop)
        return;
    CStopFlagProgress progress(m_stop);
    m_document->SetOpenProgress(&progress);
    m_status = m_document->Load(m_utf8Path.constData(), 0);
    m_document->SetOpenProgress(nullptr);
    if (m_status != PD_LOAD_OK || m_stop)
        return;
    if (m_document->CountPages() > 0)
        PDSDK_RecordPageAhead(m_document.get(), 0);
    // Changed while it was read: not the file the stamp describes.
    if (!(StampOf(m_utf8Path) == m_stamp))
        m_stamp.valid = false;
}

void CFirstPageAhead::Stop()
{
    if (!m_thread.joinable()) {
        m_document.reset();
        return;
    }
    m_stop = true;
    // The page's recording is stopped through the document's page work, which only stops what
    // has started: asked again until the thread has ended.
    while (m_done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        m_document->AbortPageWork();
    m_thread.join();
    m_document.reset();
}

bool CFirstPageAhead::IsDone() const
{
    return !m_done.valid() || m_done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

IPD_Document* CFirstPageAhead::TakeOpenedAhead(const QString& path)
{
    if (!m_thread.joinable() || path != m_path)
        return nullptr;
    if (m_done.wait_for(std::chrono::milliseconds(kTakeWaitMs)) != std::future_status::ready) {
        Stop();  // a slow file: opened the usual way, with its progress window and Cancel
        return nullptr;
    }
    m_thread.join();
    const bool usable = m_status == PD_LOAD_OK && m_stamp.valid && m_document->CountPages() > 0 &&
        StampOf(m_utf8Path) == m_stamp;
    if (!usable) {
        m_document.reset();
        return nullptr;
    }
    m_taken = true;
    return m_document.release();
}

CFirstPageAhead::FileStamp CFirstPageAhead::StampOf(const QByteArray& path)
{
    FileStamp stamp;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.valid = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.mtimeSeconds = info.st_mtim.tv_sec;
    stamp.mtimeNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}
