#include "conversion/BatchRunner.h"

#include <QEventLoop>
#include <QThread>

CBatchRunner::CBatchRunner(QObject* parent) : QObject(parent)
{
}

CBatchRunner::~CBatchRunner()
{
    if (m_thread) {
        Cancel();
        m_thread->wait();
        delete m_thread;
    }
}

bool CBatchRunner::Start(Work work)
{
    if (IsRunning())
        return false;
    delete m_thread;
    m_cancelled = false;
    m_outcome = BatchOutcome();
    m_thread = QThread::create([this, work = std::move(work)]() { m_outcome = work(*this); });
    connect(m_thread, &QThread::finished, this, &CBatchRunner::OnThreadFinished, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

bool CBatchRunner::IsRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void CBatchRunner::WaitWhileDispatching()
{
    if (!m_thread)
        return;
    QEventLoop loop;
    connect(m_thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (!m_thread->isFinished())
        loop.exec();
    // The loop also ends when the program quits: the run is then cancelled, not waited for.
    if (!m_thread->isFinished()) {
        Cancel();
        m_thread->wait();
    }
}

void CBatchRunner::OnThreadFinished()
{
    Q_EMIT finished();
}

void CBatchRunner::SetCurrent(int index, int count, const QString& name)
{
    Q_EMIT currentChanged(index, count, name);
}

void CBatchRunner::SetProgress(int percent)
{
    Q_EMIT progressChanged(percent);
}

void CBatchRunner::SetFileResult(int index, int state)
{
    Q_EMIT fileResult(index, state);
}

void CBatchRunner::SetFileReason(int index, const QString& reason)
{
    Q_EMIT fileReason(index, reason);
}
