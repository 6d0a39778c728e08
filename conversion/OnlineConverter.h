#pragma once
// Converts one local file on the web service: an upload ticket, the upload to the storage host
// the ticket names, a nonce, the conversion task, its status polled once a second, and the
// result downloaded. Blocking: it runs on its owner's worker thread and tells the owner through
// the observer; the owner's cancel flag is read before every request and wait.
//
// Every address the service hands out (storage host, result) must be the configured service's
// own, so neither the file nor the access token ever goes anywhere else.
#include <QByteArray>
#include <QString>

#include <chrono>

#include "services/TransferObserver.h"

class IConvertObserver : public ITransferObserver {
public:
    enum Stage { kParsing, kConverting, kSaving };
    virtual void OnConvertStage(int stage) = 0;
    // The task runs: its position of total, as the service reports them (0 when it does not).
    virtual void OnTaskRunning(int current, int total) = 0;
};

struct OnlineConvertRequest {
    QString source;
    QString operateType;
    // OCR languages as "ChinesePRC,English,"; empty: English and Simplified Chinese.
    QString languages;
    bool batch = false;  // the batch sends its file's "sort"
    QString token;  // the signed-in account's access token, or empty
};

class COnlineConverter {
public:
    enum Outcome { kDone, kFailed, kCancelled };
    enum PollOutcome { kPollWaiting, kPollRunning, kPollDone, kPollFailed, kPollOther };

    // apiBase: the service's base address (…/orvend-api); empty: the configured one.
    explicit COnlineConverter(const QString& apiBase = QString());

    Outcome Run(const OnlineConvertRequest& request, IConvertObserver* observer, QByteArray* resultUrl);
    // Downloads the result into a new file of target's folder and gives it target's name only
    // when whole; target must not exist. Nothing is left behind on failure or cancel.
    bool DownloadResult(const QByteArray& url, const QString& target, ITransferObserver* observer);
    PollOutcome PollTask(const QString& taskId, QByteArray* url, int* current, int* total);
    // Why the last run failed, in the service's words ("this service cannot convert …", "the
    // conversion took longer than …"), or the time limit of this side; "" when no answer told why
    // (the network, say), the one kind of failure that a later try may get past.
    const QString& FailureReason() const { return m_failureReason; }

    // The longest a task may run before the run gives up, and the pause between polls.
    void SetTimeLimits(std::chrono::milliseconds overall, std::chrono::milliseconds pollInterval);
    // True when url is an address of the service at apiBase (same scheme, host and port, below
    // its path).
    static bool IsServiceAddress(const QString& url, const QString& apiBase);
    // The body of the conversion request, compact JSON.
    static QByteArray ConversionBody(const QString& object, qint64 size, const QString& extension,
                                     const QString& operateType, const QString& languages, const QString& nonce,
                                     bool batch);
    const QString& ApiBase() const { return m_apiBase; }

private:
    bool Wait(ITransferObserver* observer, std::chrono::milliseconds pause) const;
    // Ends the task on the service (its converter stops, its work is removed); the answer is not
    // waited for beyond the request's own.
    void CancelTask(const QString& taskId);
    // Keeps the reason a refusing reply gives ("message"), when it gives one.
    void KeepReason(const QByteArray& reply);

    QString m_apiBase;
    QString m_failureReason;
    std::chrono::milliseconds m_overall{std::chrono::minutes(30)};
    std::chrono::milliseconds m_pollInterval{1000};
};
