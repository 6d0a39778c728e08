#include "online/AccountRequest.h"

CAccountRequest::CAccountRequest(QObject* parent)
    : QObject(parent)
{
}

CAccountRequest::~CAccountRequest()
{
    Cancel();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void CAccountRequest::Start(std::function<int(const std::atomic<bool>*)> work, std::function<void(int)> done)
{
    if (m_thread) {
        // A cancelled request may still be on its way: it ends before the next one starts.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    m_result = std::make_shared<std::atomic<int>>(0);
    m_done = std::move(done);
    m_running = true;
    auto cancelled = m_cancelled;
    auto result = m_result;
    m_thread = QThread::create([work = std::move(work), cancelled, result] { *result = work(cancelled.get()); });
    const auto flag = m_cancelled;
    connect(m_thread, &QThread::finished, this, [this, flag] {
        if (flag == m_cancelled)
            Collect();
    });
    m_thread->start();
}

void CAccountRequest::Cancel()
{
    if (!m_running)
        return;
    *m_cancelled = true;
    m_running = false;
    m_done = nullptr;
}

void CAccountRequest::Collect()
{
    if (!m_running || *m_cancelled)
        return;
    m_running = false;
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(*m_result);
}
