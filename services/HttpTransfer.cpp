#include "services/HttpTransfer.h"

#include <json/json.h>

#include <QUrl>
#include <memory>
#include <mutex>

#include "services/HttpBodySource.h"
#include "services/HttpClient.h"
#include "services/TransferObserver.h"

namespace {
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long SecondsAtLeastOne(long ms)
{
    return ms <= 1000 ? 1 : (ms + 999) / 1000;
}
}  // namespace

CHttpTransfer::CHttpTransfer(ITransferObserver* observer) : m_observer(observer)
{
    InitCurlOnce();
    m_curl = curl_easy_init();
    if (!m_curl)
        return;
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Verification is never relaxed, whatever the request.
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = HttpCaFile().toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, 10L);
    // An empty list asks for every encoding libcurl can decode, and libcurl then decodes it.
    curl_easy_setopt(m_curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CHttpTransfer::OnWrite);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, 65536L);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CHttpTransfer::OnTransferInfo);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    SetTimeouts(HttpTimeouts{});
}

CHttpTransfer::~CHttpTransfer()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
    curl_slist_free_all(m_headers);
}

bool CHttpTransfer::IsHttpUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty();
}

bool CHttpTransfer::IsSafeHeaderText(const QString& text)
{
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

bool CHttpTransfer::IsJsonReply(const QByteArray& contentType, const QByteArray& body)
{
    if (!contentType.toLower().contains("application/json"))
        return false;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    return reader->parse(body.constData(), body.constData() + body.size(), &root, &errors);
}

bool CHttpTransfer::SetUrl(const QString& url)
{
    const QByteArray encoded = QUrl(url).toEncoded();
    if (url.startsWith(u"https:", Qt::CaseInsensitive))
        curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");  // never fall back to plain
    else
        curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    return curl_easy_setopt(m_curl, CURLOPT_URL, encoded.constData()) == CURLE_OK;
}

bool CHttpTransfer::AddHeader(const QString& line)
{
    if (!IsSafeHeaderText(line))
        return false;
    curl_slist* grown = curl_slist_append(m_headers, line.toUtf8().constData());
    if (!grown)
        return false;
    m_headers = grown;
    return curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers) == CURLE_OK;
}

void CHttpTransfer::SetTimeouts(const HttpTimeouts& timeouts)
{
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    // "Less than one byte a second for the whole idle time" is libcurl's form of a send and
    // receive time-out.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, SecondsAtLeastOne(timeouts.idleMs));
    m_connectRetries = timeouts.connectRetries;
}

void CHttpTransfer::SetFollowRedirects(bool follow)
{
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
}

void CHttpTransfer::SetPostBytes(const QByteArray& body)
{
    m_postBytes = body;
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_postBytes.size()));
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, m_postBytes.constData());
}

void CHttpTransfer::SetPostSource(IHttpBodySource* source)
{
    m_source = source;
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(source->TotalLength()));
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CHttpTransfer::OnRead);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
}

void CHttpTransfer::SetBodySink(BodySink sink)
{
    m_sink = std::move(sink);
}

CURLcode CHttpTransfer::Perform()
{
    CURLcode result = CURLE_COULDNT_CONNECT;
    for (int attempt = 0; attempt <= m_connectRetries; ++attempt) {
        if (IsCancelled())
            return CURLE_ABORTED_BY_CALLBACK;
        if (m_source && !m_source->Rewind())
            return CURLE_READ_ERROR;
        m_body.clear();
        m_bodyTooLong = false;
        result = curl_easy_perform(m_curl);
        // Only a connection that was never made is tried again: nothing has been sent then.
        if (result != CURLE_COULDNT_CONNECT)
            break;
    }
    return result;
}

bool CHttpTransfer::IsCancelled()
{
    if (!m_cancelled && m_observer && m_observer->IsCancelled())
        m_cancelled = true;
    return m_cancelled;
}

long CHttpTransfer::Status() const
{
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

QByteArray CHttpTransfer::ContentType() const
{
    const char* type = nullptr;
    curl_easy_getinfo(m_curl, CURLINFO_CONTENT_TYPE, &type);
    return type ? QByteArray(type) : QByteArray();
}

std::int64_t CHttpTransfer::ContentLength() const
{
    curl_off_t length = -1;
    curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
}

bool CHttpTransfer::KeepInBody(const char* data, std::size_t size)
{
    if (m_body.size() + static_cast<qsizetype>(size) > kHttpMaxReplyBytes) {
        m_bodyTooLong = true;
        return false;
    }
    m_body.append(data, static_cast<qsizetype>(size));
    return true;
}

std::size_t CHttpTransfer::OnWrite(char* data, std::size_t size, std::size_t count, void* self)
{
    auto* transfer = static_cast<CHttpTransfer*>(self);
    const std::size_t bytes = size * count;
    if (transfer->IsCancelled())
        return 0;
    const bool keep = transfer->m_sink ? transfer->m_sink(data, bytes) : transfer->KeepInBody(data, bytes);
    return keep ? bytes : 0;
}

std::size_t CHttpTransfer::OnRead(char* buffer, std::size_t size, std::size_t count, void* self)
{
    auto* transfer = static_cast<CHttpTransfer*>(self);
    const std::int64_t read = transfer->m_source->Read(buffer, size * count);
    return read < 0 ? CURL_READFUNC_ABORT : static_cast<std::size_t>(read);
}

int CHttpTransfer::OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<CHttpTransfer*>(self)->IsCancelled() ? 1 : 0;
}
