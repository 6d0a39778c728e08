#pragma once
// One request of the account dialogs on a worker thread, so the window keeps answering while the
// service is slow; its time-out is the HTTP helpers'. The result comes back on the UI thread.
// Cancel leaves the work to end on its own and drops its result; the owner waits for the worker
// when it goes, so the work never outlives the objects it uses.
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class CAccountRequest : public QObject {
    Q_OBJECT
public:
    explicit CAccountRequest(QObject* parent = nullptr);
    ~CAccountRequest() override;

    // work runs on the worker with the cancel flag it may hand to the account object; done(result)
    // runs on the UI thread unless the request was cancelled. One request at a time.
    void Start(std::function<int(const std::atomic<bool>* cancelled)> work, std::function<void(int)> done);
    void Cancel();
    bool IsRunning() const { return m_running; }

private:
    void Collect();

    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::shared_ptr<std::atomic<int>> m_result;
    std::function<void(int)> m_done;
    bool m_running = false;
};
