// The client of the web service's cloud documents: list (every page), download, removal, and the
// two-step upload (an upload form from the service, then the content posted to the storage host it
// names) of new documents and new versions.
#include "home/FileListStore.h"

#include "services/HttpClient.h"
#include "services/InterfaceLocale.h"
#include "services/TransferObserver.h"
#include "services/WebServiceAddress.h"

#include <json/json.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

// A list longer than this many pages of 200 is cut (a bound against a service that never ends).
constexpr int kMaxListPages = 500;
constexpr int kListPageSize = 200;

bool ParseReply(const QByteArray& text, Json::Value* value)
{
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return !text.isEmpty() && reader->parse(text.constData(), text.constData() + text.size(), value, &errors) &&
           value->isObject();
}

bool Successful(const Json::Value& reply)
{
    return reply.isObject() && reply["successful"].isBool() && reply["successful"].asBool();
}

QString Text(const Json::Value& object, const char* name)
{
    if (!object.isObject())
        return QString();
    const Json::Value& value = object[name];
    return value.isString() ? QString::fromStdString(value.asString()) : QString();
}

qint64 Number(const Json::Value& object, const char* name)
{
    if (!object.isObject())
        return 0;
    const Json::Value& value = object[name];
    if (value.isIntegral())
        return value.asInt64();
    if (value.isString())
        return QString::fromStdString(value.asString()).toLongLong();
    return 0;
}

QString Api(const QString& path)
{
    const QString base = WebServiceApiBase();
    return base.isEmpty() ? QString() : base + path;
}

QString Query(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString Compact(const Json::Value& body)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return QString::fromStdString(Json::writeString(builder, body)) + QLatin1Char('\n');
}

QString AuthorizationHeader(const QString& token)
{
    return QStringLiteral("Authorization: ") + token;
}

QString NameOfPath(const QString& path)
{
    return QFileInfo(path).fileName();
}

}  // namespace

QString CloudSizeText(qint64 bytes)
{
    return LocaleFileSize(bytes);
}

QDateTime ParseCloudTime(const QString& text)
{
    const int blank = text.indexOf(u' ');
    if (blank <= 0)
        return QDateTime();
    auto number = [](const QString& part) {
        int value = 0;
        for (QChar c : part) {
            if (!c.isDigit())
                break;
            value = value * 10 + c.digitValue();
        }
        return value;
    };
    const QStringList date = text.left(blank).split(u'-');
    const QStringList time = text.mid(blank + 1).split(u':');
    auto at = [&](const QStringList& parts, int fromRight) {
        return fromRight < parts.size() ? number(parts.at(parts.size() - 1 - fromRight)) : 0;
    };
    return QDateTime(QDate(at(date, 2), at(date, 1), at(date, 0)), QTime(at(time, 2), at(time, 1), at(time, 0)));
}

QString SafeCloudFileName(const QString& name)
{
    QString part = name;
    const int slash = std::max(part.lastIndexOf(u'/'), part.lastIndexOf(u'\\'));
    if (slash >= 0)
        part = part.mid(slash + 1);
    for (QChar& c : part) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral(":*?\"<>|").contains(c))
            c = u'_';
    }
    while (!part.isEmpty() && (part.front().isSpace() || part.front() == u'.'))
        part.remove(0, 1);
    while (!part.isEmpty() && (part.back().isSpace() || part.back() == u'.'))
        part.chop(1);
    // Long names are cut below the usual 255-byte limit, keeping the extension.
    while (part.toUtf8().size() > 200) {
        const int dot = part.lastIndexOf(u'.');
        const int cut = dot > 0 && part.size() - dot <= 10 ? dot - 1 : part.size() - 1;
        part.remove(cut, 1);
    }
    return part.isEmpty() ? QStringLiteral("document.pdf") : part;
}

QString FileMd5Text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool IsOnServiceSite(const QString& address)
{
    const QString site = WebServiceSite();
    if (site.isEmpty() || !IsUsableServiceAddress(site))
        return false;
    const QUrl base(site);
    const QUrl url(address, QUrl::StrictMode);
    const int defaultPort = base.scheme() == QLatin1String("https") ? 443 : 80;
    return url.isValid() && url.userInfo().isEmpty() && url.scheme() == base.scheme() &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == base.port(defaultPort);
}

bool CFileListStore::Accept(int transfer, const QByteArray& text, Json::Value* reply)
{
    m_failure = CCloudFailure();
    // A refusal may come with another status than 200 (401 for a token the service does not know).
    const bool parsed = (transfer == 1 || transfer == 0) && ParseReply(text, reply);
    if (transfer == 1 && parsed && Successful(*reply))
        return true;
    m_failure.failed = true;
    if (!parsed)
        return false;
    m_failure.answered = true;
    m_failure.code = static_cast<int>(Number(*reply, "code"));
    m_failure.message = Text(*reply, "message");
    return false;
}

bool CFileListStore::PostJson(const QString& path, const QString& token, const Json::Value& body, Json::Value* reply)
{
    const QString url = Api(path);
    QByteArray text;
    m_failure = CCloudFailure();
    return !url.isEmpty() && Accept(HttpPostJsonEx(url, token, Compact(body), text), text, reply);
}

// ---------------------------------------------------------------- list

int CFileListStore::LoadCloudFiles(const QString& token)
{
    m_records.clear();
    m_failure = CCloudFailure();
    const QString address = Api(QStringLiteral("/api/file/page"));
    m_failure.failed = address.isEmpty();
    if (address.isEmpty())
        return 0;
    std::vector<CCloudFileRecord> records;
    qint64 totalPages = 1;
    for (int page = 1; page <= totalPages && page <= kMaxListPages; ++page) {
        const QString url = address + QStringLiteral("?current=%1&size=%2").arg(page).arg(kListPageSize);
        QByteArray text;
        Json::Value reply;
        if (!Accept(HttpGet(url, AuthorizationHeader(token), text, nullptr), text, &reply))
            return 0;
        const Json::Value& data = reply["data"];
        totalPages = Number(data, "totalPage");
        const Json::Value& result = data.isObject() ? data["result"] : Json::Value::nullSingleton();
        if (!result.isArray() || result.empty())
            break;
        for (const Json::Value& item : result) {
            if (!item.isObject())
                continue;
            CCloudFileRecord record;
            record.name = Text(item, "name");
            record.objectKey = Text(item, "objectKey");
            record.md5 = Text(item, "md5");
            record.id = Text(item, "id");
            record.updateTime = Text(item, "updateTime");
            record.size = CloudSizeText(Number(item, "size"));
            records.push_back(std::move(record));
        }
    }
    m_records = std::move(records);
    return static_cast<int>(m_records.size());
}

// ---------------------------------------------------------------- download and removal

int CFileListStore::DownloadCloudFile(const QString& localPath, const QString& id, const QString& token,
                                      ITransferObserver* callback)
{
    m_failure = CCloudFailure();
    if (id.isEmpty() || localPath.isEmpty())
        return 0;
    const QString url = Api(QStringLiteral("/api/file/downloadUrl?id=") + Query(id));
    QByteArray text;
    Json::Value reply;
    if (url.isEmpty() || !Accept(HttpGetWithHeaders(url, AuthorizationHeader(token), text, nullptr), text, &reply))
        return 0;
    const Json::Value& data = reply["data"];
    const QString content = data.isString() ? QString::fromStdString(data.asString()) : QString();
    // The download address must lie on the service's own site: a reply cannot send the program
    // (or the file it writes) anywhere else.
    if (!IsOnServiceSite(content))
        return 0;
    if (HttpDownloadToFile(content, localPath, QString(), callback) != 1)
        return 0;
    AddCloudCopy(localPath, id);
    return 1;
}

int CFileListStore::RemoveCloudFile(const QString& id, const QString& token)
{
    m_failure = CCloudFailure();
    if (id.isEmpty())
        return 0;
    const QString url = Api(QStringLiteral("/api/file/remove?id=") + Query(id));
    QByteArray text;
    Json::Value reply;
    if (url.isEmpty() || !Accept(HttpPostEmptyJson(url, token, text), text, &reply))
        return 0;
    const auto found = std::find_if(m_records.begin(), m_records.end(), [&](const auto& r) { return r.id == id; });
    if (found != m_records.end())
        m_records.erase(found);
    return 1;
}

// ---------------------------------------------------------------- upload

int CFileListStore::RequestUploadForm(const QString& fileName, const QString& token, QString* host,
                                      QStringList* names, QStringList* values)
{
    Json::Value body(Json::objectValue);
    body["fileName"] = fileName.toStdString();
    Json::Value reply;
    if (!PostJson(QStringLiteral("/api/file/oss/token"), token, body, &reply))
        return 0;
    const Json::Value& data = reply["data"];
    const QString storage = Text(data, "host");
    if (!IsOnServiceSite(storage))
        return 0;  // the content goes nowhere but the service's own storage
    if (host)
        *host = storage;
    if (names)
        *names << QStringLiteral("OSSAccessKeyId") << QStringLiteral("policy") << QStringLiteral("signature")
               << QStringLiteral("callback") << QStringLiteral("key");
    if (values)
        *values << Text(data, "ossaccessKeyId") << Text(data, "policy") << Text(data, "signature")
                << Text(data, "callback") << Text(data, "key");
    return 1;
}

int CFileListStore::Upload(const QString& localPath, const QString& name, const QString& token,
                           CCloudFileRecord* uploaded, ITransferObserver* callback)
{
    m_failure = CCloudFailure();
    if (!QFileInfo(localPath).isFile())
        return 0;
    uploaded->name = name.isEmpty() ? NameOfPath(localPath) : name;
    QString host;
    QStringList names, values;
    if (!RequestUploadForm(uploaded->name, token, &host, &names, &values))
        return 0;
    QByteArray text;
    Json::Value reply;
    if (HttpPostMultipart(host, localPath, names, values, text, callback) != 1 || !ParseReply(text, &reply))
        return 0;
    uploaded->objectKey = Text(reply, "object");
    uploaded->md5 = FileMd5Text(localPath);
    uploaded->size = CloudSizeText(QFileInfo(localPath).size());
    return uploaded->objectKey.isEmpty() || uploaded->md5.isEmpty() ? 0 : 1;
}

int CFileListStore::UploadToCloud(const QString& localPath, const QString& name, const QString& token,
                                  QString* objectKey, ITransferObserver* callback)
{
    CCloudFileRecord record;
    if (!Upload(localPath, name, token, &record, callback))
        return 0;
    Json::Value body(Json::objectValue);
    body["md5"] = record.md5.toStdString();
    body["name"] = record.name.toStdString();
    body["objectKey"] = record.objectKey.toStdString();
    Json::Value reply;
    if (!PostJson(QStringLiteral("/api/file/save"), token, body, &reply))
        return 0;
    record.updateTime = Text(reply["data"], "updateTime");
    record.id = Text(reply["data"], "id");
    if (record.id.isEmpty())
        return 0;
    AddCloudCopy(localPath, record.id);
    m_records.insert(m_records.begin(), record);
    if (objectKey)
        *objectKey = record.objectKey;
    return 1;
}

int CFileListStore::UpdateCloudFile(const QString& localPath, const QString& name, const QString& id,
                                    const QString& token, ITransferObserver* callback)
{
    CCloudFileRecord uploaded;
    if (id.isEmpty() || !Upload(localPath, name, token, &uploaded, callback))
        return 0;
    Json::Value body(Json::objectValue);
    body["id"] = id.toStdString();
    body["md5"] = uploaded.md5.toStdString();
    body["objectKey"] = uploaded.objectKey.toStdString();
    Json::Value reply;
    if (!PostJson(QStringLiteral("/api/file/update"), token, body, &reply))
        return 0;
    // The record of this document takes the new content's facts, so that the list shows it in
    // step without another request.
    const QString time = Text(reply["data"], "updateTime");
    for (CCloudFileRecord& record : m_records) {
        if (record.id == id) {
            record.objectKey = uploaded.objectKey;
            record.md5 = uploaded.md5;
            record.size = uploaded.size;
            if (!time.isEmpty())
                record.updateTime = time;
        }
    }
    return 1;
}
