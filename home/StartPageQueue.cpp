// The start page's single-file conversion queue: each file is uploaded on a worker, its result
// polled every two seconds (each poll a worker of its own, so the window never waits on the
// network), and the converted file downloaded on a worker into "OrvendPDF Convert" under the
// Documents folder. Workers share only the progress object and their own result with the page;
// every widget is touched on the page's thread.
#include "home/StartPageWnd.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "conversion/BatchPaths.h"
#include "conversion/QueueConverter.h"
#include "conversion/SelectLanDlg.h"
#include "conversion/SignedInToken.h"
#include "home/QueueTexts.h"
#include "home/StartPageProgress.h"
#include "services/LangService.h"
#include "uikit/ProgressPopup.h"

namespace {

constexpr int kPollMs = 2000;
constexpr int kProgressMs = 100;
// Each "running" answer moves the conversion's share of the bar on by this, never to its end.
constexpr int kCreepPercent = 5;
constexpr int kCreepLimit = 95;
const char* const kConvertFolder = "OrvendPDF Convert";

}  // namespace

void CStartPageWnd::InitQueue()
{
    m_services.queueConversion = [this](const QString& path, int mode) { QueueConversion(path, mode); };
    m_services.queueMode = [this] { return m_queueMode; };
    m_resultTimer = new QTimer(this);
    m_resultTimer->setInterval(kPollMs);
    connect(m_resultTimer, &QTimer::timeout, this, &CStartPageWnd::OnConvertResultTimer);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressMs);
    connect(m_progressTimer, &QTimer::timeout, this, &CStartPageWnd::ShowQueuePosition);
}

void CStartPageWnd::EndQueueWorkers()
{
    if (m_progress)
        m_progress->Cancel();
    ++m_queueRun;
    for (QThread* worker : std::as_const(m_queueWorkers)) {
        worker->wait();
        delete worker;
    }
    m_queueWorkers.clear();
    delete m_progressPopup.data();
}

void CStartPageWnd::QueueConversion(QString path, int mode)
{
    if (mode != kQueueOcr && mode != kQueueWord)
        return;
    if (m_queueMode == kQueueIdle) {
        StartQueue(path, mode);
        return;
    }
    if (m_queueMode != mode)
        return;
    m_queueFiles << path;
    ShowQueuePosition();
}

void CStartPageWnd::StartQueue(QString path, int mode)
{
    if (!CQueueConverter().HasService()) {
        QueueMessage(LangText(queue_text::kNoService));
        return;
    }
    QString languages;
    if (mode == kQueueOcr) {
        CSelectLanDlg choose(this);
        if (choose.exec() != QDialog::Accepted)
            return;
        languages = choose.Result().isEmpty() ? QStringLiteral("English,") : choose.Result();
    }
    ResetQueue();
    m_queueMode = mode;
    m_queueLanguages = languages;
    m_queueFiles = QStringList{path};
    m_progressTitle = LangText(mode == kQueueOcr ? queue_text::kOcr : queue_text::kToWord);
    m_progress = std::make_shared<CStartPageProgress>();
    m_progressPopup = new CProgressPopup(this, m_progressTitle);
    m_progressPopup->SetRange(CStartPageProgress::kLower, CStartPageProgress::kUpper, 1);
    connect(m_progressPopup, &CProgressPopup::userCancelled, this, &CStartPageWnd::OnQueueStop);
    m_progressTimer->start();
    m_queueIndex = -1;
    const int run = m_queueRun;
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            if (run == m_queueRun)
                OnQueueStep();
        },
        Qt::QueuedConnection);
}

void CStartPageWnd::OnQueueStep()
{
    if (m_queueMode == kQueueIdle)
        return;
    ++m_queueIndex;
    if (m_queueIndex < m_queueFiles.size())
        UploadQueueItem();
    else
        OnQueueFinished();
}

void CStartPageWnd::ShowQueuePosition()
{
    if (!m_progressPopup || m_queueMode == kQueueIdle)
        return;
    const int shown = std::clamp(m_queueIndex + 1, 1, std::max(1, int(m_queueFiles.size())));
    m_progressPopup->SetText(m_progressTitle + QStringLiteral("(%1/%2)").arg(shown).arg(m_queueFiles.size()));
    if (m_progress)
        m_progressPopup->SetPos(m_progress->GetPos());
}

void CStartPageWnd::RunQueueWorker(std::function<void()> work, std::function<void()> done)
{
    QThread* worker = QThread::create(std::move(work));
    m_queueWorkers << worker;
    const int run = m_queueRun;
    connect(worker, &QThread::finished, this, [this, worker, run, done = std::move(done)] {
        m_queueWorkers.removeOne(worker);
        worker->deleteLater();
        if (run == m_queueRun)
            done();
    });
    worker->start();
}

void CStartPageWnd::UploadQueueItem()
{
    m_progress->SetStage(CStartPageProgress::kUpload);
    ShowQueuePosition();
    m_queueToken = SignedInAccessToken();
    struct Job {
        QString path, languages, token;
        int mode;
        CQueueConverter::Upload result;
    };
    auto job = std::make_shared<Job>(Job{m_queueFiles[m_queueIndex], m_queueLanguages, m_queueToken, m_queueMode, {}});
    auto progress = m_progress;
    RunQueueWorker(
        [job, progress] {
            job->result = CQueueConverter().UploadFile(job->path, job->mode, job->languages, job->token, progress.get());
        },
        [this, job] { OnUploaded(job->result.outcome, job->result.pollKey); });
}

void CStartPageWnd::OnUploaded(int outcome, const QString& pollKey)
{
    switch (outcome) {
    case CQueueConverter::kUploaded:
        m_pollKey = pollKey;
        m_progress->SetStage(CStartPageProgress::kConversion);
        m_convertPercent = 0;
        m_polling = false;
        m_pollDeadline = std::chrono::steady_clock::now() + m_queueTimeLimit;
        m_resultTimer->start();
        break;
    case CQueueConverter::kUploadCancelled: OnQueueStop(); break;
    case CQueueConverter::kUploadRefused: StopQueue(queue_text::kRefused); break;
    case CQueueConverter::kUploadBadReply: StopQueue(queue_text::kBadReply); break;
    default: StopQueue(queue_text::kUploadFailed); break;
    }
}

void CStartPageWnd::OnConvertResultTimer()
{
    if (m_queueMode == kQueueIdle || !m_progress || m_progress->IsCancelled()) {
        m_resultTimer->stop();
        return;
    }
    if (m_polling)
        return;
    if (std::chrono::steady_clock::now() >= m_pollDeadline) {
        StopQueue(queue_text::kTimedOut);
        return;
    }
    m_polling = true;
    struct Job {
        QString key, token;
        CQueueConverter::Poll result;
    };
    auto job = std::make_shared<Job>(Job{m_pollKey, m_queueToken, {}});
    auto progress = m_progress;
    RunQueueWorker([job, progress] { job->result = CQueueConverter().PollResult(job->key, job->token, progress.get()); },
                   [this, job] { OnPolled(job->result.outcome, job->result.key); });
}

void CStartPageWnd::OnPolled(int outcome, const QString& key)
{
    m_polling = false;
    switch (outcome) {
    case CQueueConverter::kPollDone:
        m_resultTimer->stop();
        m_pollKey = key;
        DownloadQueueItem();
        break;
    case CQueueConverter::kPollRunning:
        m_convertPercent = std::min(kCreepLimit, m_convertPercent + kCreepPercent);
        m_progress->OnProgress(float(m_convertPercent));
        break;
    case CQueueConverter::kPollFailed: StopQueue(queue_text::kConvertFailed); break;
    case CQueueConverter::kPollRefused: StopQueue(queue_text::kRefused); break;
    case CQueueConverter::kPollBadReply: StopQueue(queue_text::kBadReply); break;
    default: break;  // no answer: the next tick asks again
    }
}

void CStartPageWnd::DownloadQueueItem()
{
    m_progress->SetStage(CStartPageProgress::kDownload);
    ShowQueuePosition();
    const QString source = m_queueFiles[m_queueIndex];
    const QString folder = QDir(m_services.documentsFolder ? m_services.documentsFolder() : QDir::homePath())
                               .filePath(QString::fromLatin1(kConvertFolder));
    // Under a name no file has: a result never replaces a file.
    const QString target = QDir().mkpath(folder)
                               ? BatchPaths::FreeFileName(folder, BatchPaths::BaseName(source),
                                                          CQueueConverter::ResultSuffix(m_queueMode))
                               : QString();
    struct Job {
        QString key, token, target;
        bool saved = false;
    };
    auto job = std::make_shared<Job>(Job{m_pollKey, m_queueToken, target});
    auto progress = m_progress;
    RunQueueWorker(
        [job, progress] {
            job->saved = !job->target.isEmpty() &&
                         CQueueConverter().Download(job->key, job->token, job->target, progress.get());
        },
        [this, job, source] {
            if (m_progress->IsCancelled()) {
                OnQueueStop();
                return;
            }
            if (job->saved)
                m_lastOutput = job->target;
            else
                m_queueFailures << QFileInfo(source).fileName();
            OnQueueStep();
        });
}

void CStartPageWnd::OnQueueStop()
{
    ResetQueue();
}

void CStartPageWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_progressPopup) {
        OnQueueStop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CStartPageWnd::StopQueue(unsigned textId)
{
    const QString name =
        m_queueIndex >= 0 && m_queueIndex < m_queueFiles.size() ? QFileInfo(m_queueFiles[m_queueIndex]).fileName() : QString();
    ResetQueue();
    const QString text = LangText(textId);
    QueueMessage(text.contains(QLatin1String("%1")) ? text.arg(name) : text);
}

void CStartPageWnd::ResetQueue()
{
    m_resultTimer->stop();
    m_progressTimer->stop();
    if (m_progress)
        m_progress->Cancel();
    // Results of workers still running are dropped; they end at their next look at the flag.
    ++m_queueRun;
    m_polling = false;
    m_queueMode = kQueueIdle;
    m_queueIndex = 0;
    m_queueFiles.clear();
    m_queueFailures.clear();
    m_lastOutput.clear();
    m_pollKey.clear();
    m_queueToken.clear();
    CloseQueueProgress();
}

void CStartPageWnd::CloseQueueProgress()
{
    if (m_progressPopup)
        m_progressPopup->deleteLater();
    m_progressPopup = nullptr;
    m_queueMode = kQueueIdle;
}

void CStartPageWnd::OnQueueFinished()
{
    const int mode = m_queueMode;
    const QString last = m_lastOutput;
    const QStringList failures = m_queueFailures;
    ResetQueue();
    const QString notSaved =
        failures.isEmpty() ? QString() : LangText(queue_text::kNotSaved) + QLatin1Char('\n') + failures.join(QLatin1Char('\n'));
    if (last.isEmpty() || mode == kQueueOcr) {
        if (!notSaved.isEmpty())
            QueueMessage(notSaved);
        if (!last.isEmpty() && m_services.openFile)
            m_services.openFile(last);
        return;
    }
    QString text = LangText(queue_text::kOpenTargetFolder) + QStringLiteral("\n\n") + last;
    if (!notSaved.isEmpty())
        text = notSaved + QStringLiteral("\n\n") + text;
    QMessageBox ask(QMessageBox::Question, LangText(queue_text::kTitle), text, QMessageBox::Ok | QMessageBox::Cancel, this);
    if (ask.exec() == QMessageBox::Ok && m_services.revealInFolder)
        m_services.revealInFolder(last);
}

void CStartPageWnd::QueueMessage(const QString& text)
{
    QMessageBox::warning(this, LangText(queue_text::kTitle), text);
}
