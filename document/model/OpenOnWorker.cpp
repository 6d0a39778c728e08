/*
 * Runs an engine load on a worker thread while the calling thread loops in short waits and keeps a
 * progress window alive. Both sides share one progress object on the caller's stack: the worker
 * stores position and size in it, the calling thread reads them for the bar and sets the cancel
 * flag. The load's status comes back through a promise, whose future ends the loop.
 */
#include "document/model/OpenOnWorker.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "services/LangService.h"
#include "services/SingleInstanceHold.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_OpenProgress.h"

namespace {
constexpr unsigned kOpeningTextId = 34491;
// How long the UI thread waits for the worker between two turns of the progress window.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

// Called by the engine on the worker: keeps the position for the bar and answers the cancel the
// UI thread set.
class CSharedOpenProgress : public IPD_OpenProgress {
public:
    int OnOpenProgress(int64_t position, int64_t fileSize) override
    {
        m_position.store(position);
        m_size.store(fileSize);
        return m_cancel.load() ? 1 : 0;
    }
    // Gives 0 until a size above zero is reported, which also avoids dividing by zero; position 50
    // of 200 gives 25.
    int Percent() const
    {
        const int64_t size = m_size.load();
        return size > 0 ? static_cast<int>(m_position.load() * 100 / size) : 0;
    }
    void Cancel() { m_cancel.store(true); }

private:
    std::atomic<int64_t> m_position{0};
    std::atomic<int64_t> m_size{0};
    std::atomic<bool> m_cancel{false};
};
}  // namespace

COpenOnWorker::COpenOnWorker(ProgressMaker beginProgress, CSingleInstance* handOvers)
    : m_beginProgress(std::move(beginProgress)), m_handOvers(handOvers)
{
}

int COpenOnWorker::Load(IPD_Document* document, const QString& path)
{
    m_windowShown = false;
    const QByteArray utf8Path = path.toUtf8();
    CSharedOpenProgress progress;
    document->SetOpenProgress(&progress);
    std::promise<int> loaded;
    std::future<int> status = loaded.get_future();
    std::thread worker;
    try {
        // The lambda captures locals by reference, so Load must not return before the join below.
        worker = std::thread([&] { loaded.set_value(document->Load(utf8Path.constData(), 0)); });
    } catch (const std::system_error&) {
        // No thread to be had: open here, as before.
        loaded.set_value(document->Load(utf8Path.constData(), 0));
    }

    CSingleInstanceHold holdHandOvers(m_handOvers);
    std::unique_ptr<IDocumentProgress> window;
    bool cancelled = false;
    bool windowAsked = false;
    QElapsedTimer clock;
    clock.start();
    while (status.wait_for(kPumpInterval) != std::future_status::ready) {
        // windowAsked is set even when the maker returns null, so it is not asked again on every
        // turn.
        if (!windowAsked && m_beginProgress && clock.elapsed() >= kWindowDelayMs) {
            windowAsked = true;
            const QString text = LoadLangString("OrvendPDF", kOpeningTextId);
            window = m_beginProgress(text);
            if (window) {
                window->SetText(text + u' ' + QFileInfo(path).fileName());
                window->SetRange(0, 100);
                m_windowShown = true;
            }
        }
        if (!window)
            continue;
        window->SetPos(progress.Percent());
        window->PumpMessages();
        // Cancelling only sets the flag; the loop goes on until the load has delivered its status.
        if (window->IsCancelled() && !cancelled) {
            cancelled = true;
            progress.Cancel();
        }
    }
    // Not joinable when no thread could be started and the load ran above.
    if (worker.joinable())
        worker.join();
    // The progress object dies with this call, so the engine has to drop its pointer, and only
    // once the worker has ended.
    document->SetOpenProgress(nullptr);
    window.reset();
    const int result = status.get();
    return cancelled ? static_cast<int>(PD_LOAD_CANCELLED) : result;
}
