/*
 * Sends a text to one of three translation services and turns the answer, or the reason there is
 * none, into a TranslationResult. Translate checks service, keys and address, then calls the
 * service's own method, which builds the request, passes it to Send and reads the JSON reply. Send
 * holds the calling thread until the transfer ends, so the card calls it from a worker and stops
 * it through the shared flag. Each service method sorts out transfer failures first, then the
 * service's refusals, then replies of an unexpected shape.
 */
#include "online/Translator.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>

#include "online/TranslateLanguages.h"
#include "services/HttpTransfer.h"
#include "services/TransferObserver.h"
#include "services/WebServiceAddress.h"

namespace {

// Ends the transfer once the request's whole time is used up, whatever the server trickles, or
// when the caller no longer wants the answer.
class CDeadlineObserver : public ITransferObserver {
public:
    // Time counts from construction and covers the whole request: 30 seconds become 30000 ms. The
    // widening comes before the multiplication, so that it can't overflow an int.
    CDeadlineObserver(int seconds, const std::atomic<bool>* stop) : m_deadline(qint64(seconds) * 1000), m_stop(stop) {}
    int IsCancelled() override { return Expired() || Stopped() ? 1 : 0; }
    void OnProgress(float) override {}
    bool Expired() const { return m_deadline.hasExpired(); }
    bool Stopped() const { return m_stop && m_stop->load(); }

private:
    QDeadlineTimer m_deadline;
    // Borrowed, and null when nobody can stop the request. The card's worker holds a shared
    // pointer to the flag for as long as the call runs.
    const std::atomic<bool>* m_stop;
};

// The flags don't exclude each other: a transfer that completes just as the time runs out has both
// transferred and timedOut set. Callers test transferred first, so such an answer still counts.
struct Reply {
    bool transferred = false;
    bool timedOut = false;
    bool stopped = false;
    long status = 0;
    QByteArray body;
    QString error;
};

// Keeps a "&", "=" or "+" in the text from being read as form syntax; "a&b" becomes "a%26b".
// Signatures are made from the raw text, not from this form.
QByteArray Encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);  // RFC 3986: all but the unreserved set
}

// One request; the reply is read whole, however long.
Reply Send(const QString& url, const QByteArray* formBody, int timeoutSeconds, const std::atomic<bool>* stop)
{
    Reply reply;
    CDeadlineObserver deadline(timeoutSeconds, stop);
    // A request can be overtaken while it waits for a free worker; it then ends here without
    // connecting.
    if (deadline.Stopped()) {
        reply.stopped = true;
        return reply;
    }
    // Declared after the observer and the reply, so it is destroyed before both: it holds a
    // pointer to the one, and its body sink a reference to the other.
    CHttpTransfer transfer(&deadline);
    if (!transfer.IsValid() || !transfer.SetUrl(url)) {
        reply.error = QStringLiteral("no transfer");
        return reply;
    }
    // Each limit alone may use the whole time, and together they could exceed it. With 30 seconds,
    // 20 for connecting and 25 of silence would make 45; the observer ends the transfer at 30.
    HttpTimeouts timeouts;
    timeouts.connectMs = long(timeoutSeconds) * 1000;
    timeouts.idleMs = long(timeoutSeconds) * 1000;
    transfer.SetTimeouts(timeouts);
    if (formBody) {
        transfer.AddHeader(QStringLiteral("Content-Type: application/x-www-form-urlencoded;charset=UTF-8"));
        transfer.SetPostBytes(*formBody);
    }
    transfer.SetBodySink([&reply](const char* data, std::size_t size) {
        reply.body.append(data, qsizetype(size));
        return true;
    });
    const CURLcode code = transfer.Perform();
    // The transfer's code alone doesn't tell a stop from a used-up deadline, so the observer is
    // asked again for the cause.
    reply.stopped = deadline.Stopped();
    reply.timedOut = deadline.Expired() || code == CURLE_OPERATION_TIMEDOUT;
    reply.transferred = code == CURLE_OK;
    reply.status = transfer.Status();
    if (!reply.transferred)
        reply.error = QString::fromUtf8(curl_easy_strerror(code));
    return reply;
}

TranslationResult Failure(TranslationResult::Status status, const QString& detail = QString())
{
    TranslationResult result;
    result.status = status;
    result.detail = detail;
    return result;
}

// A stop outranks a timeout when both are set: the card shows no message for kCancelled.
TranslationResult TransferFailure(const Reply& reply)
{
    if (reply.stopped)
        return Failure(TranslationResult::kCancelled);
    return Failure(reply.timedOut ? TranslationResult::kTimedOut : TranslationResult::kUnreachable, reply.error);
}

// With broken JSON or an array at the top, ok is false and the object is empty. Callers may still
// look up values in it and get empty ones, which lets them judge the HTTP status before ok.
QJsonObject JsonObject(const QByteArray& body, bool* ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    *ok = error.error == QJsonParseError::NoError && document.isObject();
    return document.object();
}

QString Hex(QCryptographicHash::Algorithm algorithm, const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

}  // namespace

bool CTranslator::IsAllowedAddress(const QString& address)
{
    return IsUsableServiceAddress(address);
}

// Exactly 20 characters are still signed whole. From 21 on, the first ten, the length and the last
// ten stand for the text: 25 characters give 10 + "25" + 10, a string of 22.
QString CTranslator::YoudaoSignInput(const QString& text)
{
    if (text.size() <= 20)
        return text;
    return text.left(10) + QString::number(text.size()) + text.right(10);
}

TranslationResult CTranslator::Translate(int service, int sourceKey, int targetKey, const QString& text) const
{
    if (service != translate::kGoogle && service != translate::kBaidu && service != translate::kYoudao)
        return Failure(TranslationResult::kUnsupported);
    // The card makes this check too before it starts a worker; here it covers every caller.
    if (!m_settings.HasKeys(service))
        return Failure(TranslationResult::kNoKey);
    if (!IsAllowedAddress(m_settings.Address(service)))
        return Failure(TranslationResult::kBadAddress);
    // The first check left three ids, so default can only mean Youdao. A new service needs a place
    // in both.
    switch (service) {
    case translate::kGoogle: return Google(sourceKey, targetKey, text);
    case translate::kBaidu: return Baidu(sourceKey, targetKey, text);
    default: return Youdao(sourceKey, targetKey, text);
    }
}

TranslationResult CTranslator::Google(int sourceKey, int targetKey, const QString& text) const
{
    const QString source = translate::LanguageCode(translate::kGoogle, sourceKey);
    const QString target = translate::LanguageCode(translate::kGoogle, targetKey);
    QByteArray query = "key=" + Encoded(m_settings.googleKey);
    // "Detect" has an empty code with Google; leaving the parameter out is what makes the service
    // detect the language.
    if (!source.isEmpty())
        query += "&source=" + Encoded(source);
    if (!target.isEmpty())
        query += "&target=" + Encoded(target);
    query += "&q=" + Encoded(text) + "&format=text";
    const QString url = m_settings.Address(translate::kGoogle) + QStringLiteral("/language/translate/v2?") +
                        QString::fromLatin1(query);
    const Reply reply = Send(url, nullptr, m_settings.timeoutSeconds, m_stop);
    if (!reply.transferred)
        return TransferFailure(reply);
    bool ok = false;
    const QJsonObject root = JsonObject(reply.body, &ok);
    // Judged before ok, so that an error page that isn't JSON still counts as a refusal: a 502
    // with HTML gives "502", while a JSON error gives its own message.
    if (reply.status != 200) {
        const QString message = root.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
        return Failure(TranslationResult::kRefused, message.isEmpty() ? QString::number(reply.status) : message);
    }
    const QJsonValue translations = root.value(QLatin1String("data")).toObject().value(QLatin1String("translations"));
    if (!ok || !translations.isArray())
        return Failure(TranslationResult::kBadReply);
    TranslationResult result;
    result.status = TranslationResult::kOk;
    for (const QJsonValue& item : translations.toArray())
        result.text += item.toObject().value(QLatin1String("translatedText")).toString();
    return result;
}

TranslationResult CTranslator::Baidu(int sourceKey, int targetKey, const QString& text) const
{
    const QString salt = QString::number(QRandomGenerator::global()->bounded(1u << 30));
    // The order of the parts is fixed by the service, and the salt must be the one sent in the
    // body. App id "12", text "hi", salt "7" and secret "ab" are hashed as "12hi7ab"; the secret
    // itself is not sent.
    const QString sign = Hex(QCryptographicHash::Md5, m_settings.baiduAppId + text + salt + m_settings.baiduSecret);
    const QByteArray body = "appid=" + Encoded(m_settings.baiduAppId) + "&q=" + Encoded(text) +
                            "&from=" + Encoded(translate::LanguageCode(translate::kBaidu, sourceKey)) +
                            "&to=" + Encoded(translate::LanguageCode(translate::kBaidu, targetKey)) +
                            "&salt=" + salt.toLatin1() + "&sign=" + sign.toLatin1();
    const Reply reply = Send(m_settings.Address(translate::kBaidu) + QStringLiteral("/api/trans/vip/translate"), &body,
                             m_settings.timeoutSeconds, m_stop);
    if (!reply.transferred)
        return TransferFailure(reply);
    bool ok = false;
    const QJsonObject root = JsonObject(reply.body, &ok);
    // The presence of error_code marks a refusal, whatever the HTTP status, so it is tested first.
    // toVariant() takes the code as a number or a string.
    if (ok && root.contains(QLatin1String("error_code")))
        return Failure(TranslationResult::kRefused, root.value(QLatin1String("error_code")).toVariant().toString() +
                                                        QLatin1Char(' ') +
                                                        root.value(QLatin1String("error_msg")).toString());
    if (reply.status != 200)
        return Failure(TranslationResult::kRefused, QString::number(reply.status));
    const QJsonValue segments = root.value(QLatin1String("trans_result"));
    if (!ok || !segments.isArray())
        return Failure(TranslationResult::kBadReply);
    // Each segment becomes a line of its own: "a" and "b" are shown as two lines.
    QStringList lines;
    for (const QJsonValue& item : segments.toArray())
        lines << item.toObject().value(QLatin1String("dst")).toString();
    TranslationResult result;
    result.status = TranslationResult::kOk;
    result.text = lines.join(u'\n');
    return result;
}

TranslationResult CTranslator::Youdao(int sourceKey, int targetKey, const QString& text) const
{
    const QString salt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Held in a variable because the signature and the body must carry the same second; a second
    // reading of the clock could differ.
    const QString curtime = QString::number(QDateTime::currentSecsSinceEpoch());  // 64-bit seconds
    const QString sign = Hex(QCryptographicHash::Sha256,
                             m_settings.youdaoAppKey + YoudaoSignInput(text) + salt + curtime + m_settings.youdaoSecret);
    const QByteArray body = "q=" + Encoded(text) +
                            "&from=" + Encoded(translate::LanguageCode(translate::kYoudao, sourceKey)) +
                            "&to=" + Encoded(translate::LanguageCode(translate::kYoudao, targetKey)) +
                            "&appKey=" + Encoded(m_settings.youdaoAppKey) + "&salt=" + Encoded(salt) +
                            "&sign=" + sign.toLatin1() + "&signType=v3&curtime=" + curtime.toLatin1();
    const Reply reply = Send(m_settings.Address(translate::kYoudao) + QStringLiteral("/api"), &body,
                             m_settings.timeoutSeconds, m_stop);
    if (!reply.transferred)
        return TransferFailure(reply);
    bool ok = false;
    const QJsonObject root = JsonObject(reply.body, &ok);
    // Unlike Baidu's field, this one may also come with a good answer, where it is "0"; only
    // another value is a refusal.
    const QString errorCode = root.value(QLatin1String("errorCode")).toVariant().toString();
    if (ok && !errorCode.isEmpty() && errorCode != QLatin1String("0"))
        return Failure(TranslationResult::kRefused, errorCode);
    if (reply.status != 200)
        return Failure(TranslationResult::kRefused, QString::number(reply.status));
    const QJsonValue segments = root.value(QLatin1String("translation"));
    if (!ok || !segments.isArray())
        return Failure(TranslationResult::kBadReply);
    TranslationResult result;
    result.status = TranslationResult::kOk;
    // The items are plain strings here, not objects, and are joined without a separator.
    for (const QJsonValue& item : segments.toArray())
        result.text += item.toString();
    return result;
}
