/*
 * Accepts HTTP requests on a loopback port and answers them with JSON built from the request
 * itself, keeping a record that tests can read. Configure must run first, because it stores this
 * server's address and the matching keys in the settings. Each connection then passes through
 * OnConnection to OnData, which gathers bytes until a request is complete and hands it to Answer
 * for checking and a reply. Everything is driven by socket signals, so the thread that owns the
 * server must keep its event loop running while a request is outstanding.
 */
#include "TranslationStandIn.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrlQuery>

#include "services/AppSettings.h"

// Configure writes these values and Answer checks against the same ones. The key and the two ids
// are compared directly, while the two secrets only enter the signatures.
const QString CTranslationStandIn::kGoogleKey = QStringLiteral("AIzaTestKey0123456789abcdefghijklmnopq");
const QString CTranslationStandIn::kBaiduAppId = QStringLiteral("20240101000000001");
const QString CTranslationStandIn::kBaiduSecret = QStringLiteral("baiduSecretForTests1");
const QString CTranslationStandIn::kYoudaoAppKey = QStringLiteral("0123456789abcdef");
const QString CTranslationStandIn::kYoudaoSecret = QStringLiteral("youdaoSecretForTests0123456789ab");

namespace {

// Splits before decoding, so an encoded "&" or "=" inside a value stays part of it. A pair without
// "=" is skipped, and a repeated name keeps its last value.
QMap<QString, QString> Params(const QByteArray& encoded)
{
    QMap<QString, QString> params;
    for (const QByteArray& pair : encoded.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        // Form bodies may carry "+" for a space; the program sends %20, but accept both.
        QByteArray value = pair.mid(equals + 1);
        // Must come before the percent-decoding, or a real plus sent as %2B would turn into a
        // space: "a+b%2Bc" gives "a b+c".
        value.replace('+', ' ');
        params.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(equals))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return params;
}

QString Hex(QCryptographicHash::Algorithm algorithm, const QString& text)
{
    // The digits come out in lower case and Answer compares them exactly, so a signature in upper
    // case is refused.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

QByteArray Json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

CTranslationStandIn::CTranslationStandIn()
{
    // Port 0 lets the system pick a free port, which Address then reads back.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, &CTranslationStandIn::OnConnection);
}

QString CTranslationStandIn::Address() const
{
    // serverPort() is 0 once the server is closed, so a test that wants a dead address calls
    // Configure before close().
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void CTranslationStandIn::Configure(int timeoutSeconds) const
{
    CAppSettings settings;
    const QString section = QStringLiteral("Online\\Translate");
    // All three services share one address; Answer tells them apart by method and path.
    settings.WriteString(section, QStringLiteral("GoogleAddress"), Address());
    settings.WriteString(section, QStringLiteral("BaiduAddress"), Address());
    settings.WriteString(section, QStringLiteral("YoudaoAddress"), Address());
    settings.WriteString(section, QStringLiteral("GoogleKey"), kGoogleKey);
    settings.WriteString(section, QStringLiteral("BaiduAppId"), kBaiduAppId);
    settings.WriteString(section, QStringLiteral("BaiduSecret"), kBaiduSecret);
    settings.WriteString(section, QStringLiteral("YoudaoAppKey"), kYoudaoAppKey);
    settings.WriteString(section, QStringLiteral("YoudaoSecret"), kYoudaoSecret);
    settings.WriteInt(section, QStringLiteral("TimeoutSeconds"), timeoutSeconds);
}

void CTranslationStandIn::OnConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied until it
    // returns null.
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void CTranslationStandIn::OnData(QTcpSocket* socket)
{
    // A request may arrive in pieces, so each socket's bytes are kept here between calls.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // Stays 0 when the header is absent, as in a GET without a body.
    qsizetype length = 0;
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    // The 4 is the blank line's "\r\n\r\n"; until the whole body is there, the next readyRead
    // continues.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    const QList<QByteArray> request = lines.front().trimmed().split(' ');
    const QByteArray body = buffer.mid(headerEnd + 4, length);
    // Ends the life of what "buffer" refers to, so the request line and body are copied out first.
    m_buffers.remove(socket);
    ++requests;
    // The request is already counted here, but in silent mode its path and parameters are not
    // recorded and the connection stays open.
    if (silent || request.size() < 2)
        return;
    int status = 200;
    const QByteArray reply = Answer(request[0], request[1], body, &status);
    // Google names the target language "target", the other two "to". Answer has run by now, so a
    // held request is still recorded.
    const QString target = lastParams.value(QStringLiteral("to"), lastParams.value(QStringLiteral("target")));
    if (!answerOnlyTo.isEmpty() && target != answerOnlyTo)
        return;
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json; charset=utf-8\r\n" +
                  "Content-Length: " + QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
    // Closes only after the pending reply bytes are written; each connection serves one request.
    socket->disconnectFromHost();
}

QByteArray CTranslationStandIn::Answer(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                                       int* status)
{
    const qsizetype question = target.indexOf('?');
    lastPath = QString::fromLatin1(target.left(question < 0 ? target.size() : question));
    // A GET carries its parameters after the "?", other methods in the body.
    lastParams = Params(method == "GET" ? (question < 0 ? QByteArray() : target.mid(question + 1)) : body);
    allParams.append(lastParams);
    allPaths.append(lastPath);
    const QString pad(padding, u'.');
    const QString q = lastParams.value(QStringLiteral("q"));
    if (method == "GET" && lastPath == QLatin1String("/language/translate/v2")) {
        if (lastParams.value(QStringLiteral("key")) != kGoogleKey) {
            *status = 400;
            return Json({{"error", QJsonObject{{"code", 400}, {"message", "API key not valid."}}}});
        }
        const QString text = QLatin1Char('[') + lastParams.value(QStringLiteral("target")) + QLatin1String("] ") + q + pad;
        return Json({{"data", QJsonObject{{"translations", QJsonArray{QJsonObject{{"translatedText", text}}}}}}});
    }
    if (method == "POST" && lastPath == QLatin1String("/api/trans/vip/translate")) {
        const QString sign = Hex(QCryptographicHash::Md5, lastParams.value(QStringLiteral("appid")) + q +
                                                              lastParams.value(QStringLiteral("salt")) + kBaiduSecret);
        // A refusal here keeps HTTP status 200 and shows only in the body, unlike Google's 400.
        if (lastParams.value(QStringLiteral("appid")) != kBaiduAppId || lastParams.value(QStringLiteral("sign")) != sign)
            return Json({{"error_code", "54001"}, {"error_msg", "Invalid Sign"}});
        QJsonArray segments;
        // Each line becomes its own segment with its own prefix and padding, so "a\nb" yields two.
        for (const QString& line : q.split(u'\n'))
            segments.append(QJsonObject{{"src", line},
                                        {"dst", QLatin1Char('[') + lastParams.value(QStringLiteral("to")) +
                                                    QLatin1String("] ") + line + pad}});
        return Json({{"from", lastParams.value(QStringLiteral("from"))},
                     {"to", lastParams.value(QStringLiteral("to"))},
                     {"trans_result", segments}});
    }
    if (method == "POST" && lastPath == QLatin1String("/api")) {
        // Up to 20 UTF-16 units are signed whole; a 21-unit text becomes its first ten, "21" and
        // its last ten.
        const QString input = q.size() <= 20 ? q : q.left(10) + QString::number(q.size()) + q.right(10);
        const QString sign = Hex(QCryptographicHash::Sha256, lastParams.value(QStringLiteral("appKey")) + input +
                                                                 lastParams.value(QStringLiteral("salt")) +
                                                                 lastParams.value(QStringLiteral("curtime")) + kYoudaoSecret);
        if (lastParams.value(QStringLiteral("appKey")) != kYoudaoAppKey ||
            lastParams.value(QStringLiteral("signType")) != QLatin1String("v3") ||
            lastParams.value(QStringLiteral("sign")) != sign)
            return Json({{"errorCode", "202"}});
        const QString text = QLatin1Char('[') + lastParams.value(QStringLiteral("to")) + QLatin1String("] ") + q + pad;
        return Json({{"errorCode", "0"}, {"query", q}, {"translation", QJsonArray{text}}});
    }
    *status = 404;
    return QByteArray();
}
