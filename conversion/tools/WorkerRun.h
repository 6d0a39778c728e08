#pragma once
// One worker thread of a conversion dialog. The work gets nothing of the dialog but its inputs,
// the cancel flag and calls that post to the dialog; Wait keeps the window's events flowing
// while the thread ends, so that a cancelled dialog closes at once and the work ends after the
// step it is on. The thread is never killed.
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// Calls call(receiver) on the receiver's thread, from any thread; nothing when it is gone.
template <typename Receiver, typename Call>
void PostTo(const QPointer<Receiver>& receiver, Call call)
{
    QMetaObject::invokeMethod(
        receiver.data(),
        [receiver, call] {
            if (receiver)
                call(receiver.data());
        },
        Qt::QueuedConnection);
}

class CWorkerRun {
public:
    ~CWorkerRun() { Wait(); }

    void Start(std::function<void()> work)
    {
        m_thread.reset(QThread::create(std::move(work)));
        m_thread->start();
    }
    void Cancel() { m_cancel = true; }
    const std::atomic<bool>& CancelFlag() const { return m_cancel; }
    bool Running() const { return m_thread && m_thread->isRunning(); }

    void Wait()
    {
        if (!m_thread)
            return;
        if (m_thread->isRunning()) {
            QEventLoop loop;
            QObject::connect(m_thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
            if (m_thread->isRunning())
                loop.exec();
        }
        // The loop also ends when the program quits (closing its last window ends every loop):
        // then the work is cancelled rather than waited for, so the program goes with its window.
        if (m_thread->isRunning())
            Cancel();
        m_thread->wait();
    }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel{false};
};
