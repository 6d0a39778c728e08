#include "conversion/QueueConverter.h"

#include <QStringList>
#include <QUrl>

#include <json/json.h>

#include <memory>

#include "conversion/InstallIdentifier.h"
#include "conversion/NewFileDownload.h"
#include "conversion/ServiceReply.h"
#include "services/HttpClient.h"
#include "services/WebServiceAddress.h"

using ServiceReply::ParseObject;
using ServiceReply::Query;
using ServiceReply::Text;

namespace {

// The reply's "status" as a number; -1 when it has none.
int StatusOf(const Json::Value& reply)
{
    const Json::Value& status = reply["status"];
    return status.isInt() ? status.asInt() : -1;
}

bool IsCancelled(ITransferObserver* observer)
{
    return observer && observer->IsCancelled();
}

bool IsRefusal(int status)
{
    return status == 401 || status == 403;
}

}  // namespace

CQueueConverter::CQueueConverter(const QString& apiBase) : m_apiBase(apiBase.isEmpty() ? WebServiceApiBase() : apiBase)
{
    // The token and the file travel with every request: only https, or http on this machine.
    const QUrl base(m_apiBase);
    if (!base.isValid() || !IsUsableServiceAddress(base.scheme() + QStringLiteral("://") + base.authority()))
        m_apiBase.clear();
}

QString CQueueConverter::ResultSuffix(int mode)
{
    return mode == kOcr ? QStringLiteral("_OCR.pdf") : QStringLiteral(".docx");
}

QString CQueueConverter::Address(const QString& pathAndQuery) const
{
    return m_apiBase + QStringLiteral("/PCApi/pc/api/converter/") + pathAndQuery;
}

QString CQueueConverter::TokenHeader(const QString& token)
{
    return token.isEmpty() ? QString() : QStringLiteral("token: ") + token;
}

CQueueConverter::Upload CQueueConverter::UploadFile(const QString& path, int mode, const QString& languages,
                                                    const QString& token, ITransferObserver* observer) const
{
    Upload result;
    if (!HasService() || (mode != kOcr && mode != kWord))
        return result;
    QStringList names{QStringLiteral("identifier")};
    QStringList values{InstallIdentifier()};
    if (mode == kOcr) {
        names << QStringLiteral("languages");
        values << ServiceReply::OcrLanguages(languages);
    }
    if (!token.isEmpty()) {
        names << QStringLiteral("token");
        values << token;
    }
    QByteArray text;
    // The form carries the token: a redirect would hand it to wherever it points.
    HttpPostMultipart(Address(mode == kOcr ? QStringLiteral("ocr2pdf") : QStringLiteral("pdf2word")), path, names, values,
                      text, observer, HttpRedirects::kNone);
    if (IsCancelled(observer)) {
        result.outcome = kUploadCancelled;
        return result;
    }
    Json::Value reply;
    if (text.isEmpty()) {
        result.outcome = kUploadFailed;
        return result;
    }
    if (!ParseObject(text, &reply)) {
        result.outcome = kUploadBadReply;
        return result;
    }
    const int status = StatusOf(reply);
    const Json::Value& data = reply["data"];
    if (status == 1 && data.isObject() && !Text(data["signature"]).isEmpty()) {
        result.outcome = kUploaded;
        result.pollKey = Text(data["signature"]) + QLatin1Char('-') + Text(data["timeStamp"]);
    } else if (IsRefusal(status)) {
        result.outcome = kUploadRefused;
    } else if (status >= 400 && status < 600) {
        result.outcome = kUploadFailed;
    } else {
        result.outcome = kUploadBadReply;
    }
    return result;
}

CQueueConverter::Poll CQueueConverter::PollResult(const QString& pollKey, const QString& token,
                                                  ITransferObserver* observer) const
{
    Poll result;
    result.key = pollKey;
    QByteArray text;
    Json::Value reply;
    if (!HasService() ||
        HttpGetWithHeadersEx(Address(QStringLiteral("result?signature=") + Query(pollKey)), TokenHeader(token), text,
                             observer, HttpRedirects::kNone) != 1 ||
        !ParseObject(text, &reply))
        return result;
    const int status = StatusOf(reply);
    switch (status) {
    case 1: {
        const Json::Value& data = reply["data"];
        if (data.isObject() && !Text(data["signature"]).isEmpty())
            result.key = Text(data["signature"]);
        result.outcome = kPollDone;
        break;
    }
    case 2: result.outcome = kPollRunning; break;
    case 0:
    case 3: result.outcome = kPollFailed; break;
    default: result.outcome = IsRefusal(status) ? kPollRefused : kPollBadReply; break;
    }
    return result;
}

bool CQueueConverter::Download(const QString& key, const QString& token, const QString& target,
                               ITransferObserver* observer) const
{
    if (!HasService())
        return false;
    const QString address =
        Address(QStringLiteral("download?fileName=Unknow&signature=") + Query(key) + QStringLiteral("&deleteAfter=0"));
    return DownloadToNewFile(address, TokenHeader(token), target, observer, HttpRedirects::kNone);
}
