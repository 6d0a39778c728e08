#pragma once
// The web service's older converter interface (below /PCApi/pc/api/converter/), used by the start
// page's queue: a file uploaded with a form ("ocr2pdf" or "pdf2word"), its result polled by the
// signature the upload answered, and the converted file downloaded. Each call is one blocking
// request for a worker thread.
//
// Every address is built on the configured service's own base (https, or http on this machine),
// so the file and the access token go nowhere else. Neither the document's open password nor a
// hardware address is sent: the "identifier" is this installation's random one.
#include <QString>

#include "services/TransferObserver.h"

class CQueueConverter {
public:
    enum Mode { kOcr = 0, kWord = 1 };

    enum UploadOutcome {
        kUploaded,         // pollKey holds "signature-timeStamp"
        kUploadRefused,    // the service answered 401 or 403: the sign-in is no longer valid
        kUploadFailed,     // no transfer, or the service refused the file
        kUploadBadReply,   // a reply that is not JSON, or a status this client does not know
        kUploadCancelled,
    };
    struct Upload {
        UploadOutcome outcome = kUploadFailed;
        QString pollKey;
    };

    enum PollOutcome {
        kPollDone,       // the result is ready; key is the signature to download it with
        kPollRunning,
        kPollNoAnswer,   // the request failed or its reply was not JSON: poll again later
        kPollFailed,     // the service could not convert the file (status 3, or 0: no result)
        kPollRefused,    // 401 or 403
        kPollBadReply,   // JSON with a status this client does not know
    };
    struct Poll {
        PollOutcome outcome = kPollNoAnswer;
        QString key;
    };

    // apiBase: the service's base address (…/orvend-api); empty: the configured one. An address
    // that is not https or http on this machine is not taken (HasService() is then false).
    explicit CQueueConverter(const QString& apiBase = QString());
    bool HasService() const { return !m_apiBase.isEmpty(); }

    Upload UploadFile(const QString& path, int mode, const QString& languages, const QString& token,
                      ITransferObserver* observer) const;
    Poll PollResult(const QString& pollKey, const QString& token, ITransferObserver* observer) const;
    // Writes the result into a new file named target (which must not exist); nothing is left
    // behind on failure or cancel.
    bool Download(const QString& key, const QString& token, const QString& target, ITransferObserver* observer) const;

    // The suffix of a mode's result ("_OCR.pdf", ".docx").
    static QString ResultSuffix(int mode);

private:
    QString Address(const QString& pathAndQuery) const;
    static QString TokenHeader(const QString& token);

    QString m_apiBase;
};
