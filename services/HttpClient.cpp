/*
 * Carries out blocking HTTP requests over CHttpTransfer: JSON GET and POST, multipart upload and
 * download to a file. The public GET and POST calls mostly prepare headers or body and pass them
 * to GetJson or PostJsonBytes, which check the address, set up the transfer, run it and judge the
 * reply in TakeJsonReply. Upload and download drive their own transfer, because one streams its
 * body from a source and the other writes its reply through a sink. The path of the certificate
 * file is the one piece of state kept between calls, and a mutex guards it. The rest finds a
 * hardware address and converts text.
 */
#include "services/HttpClient.h"

#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <mutex>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include "services/HttpMultipartBody.h"
#include "services/HttpTransfer.h"
#include "services/TransferObserver.h"

namespace {
const HttpTimeouts kJsonPostTimeouts{5000, 5000, 3};
const HttpTimeouts kUploadTimeouts{100000, 100000, 3};

// Guards g_caFile, which one thread may set while another reads it.
std::mutex g_caMutex;
QString g_caFile;

// libcurl would otherwise ask "Expect: 100-continue" for large bodies and wait for the answer.
const QString kNoExpect = QStringLiteral("Expect:");

// A JSON reply is handed out; with another status than 200 it is a failure (0) whose reply still
// tells the caller the service's reason (a refusal of the token, say).
int TakeJsonReply(const CHttpTransfer& transfer, QByteArray& out)
{
    // A reply that isn't JSON leaves out untouched, even with status 200.
    if (!CHttpTransfer::IsJsonReply(transfer.ContentType(), transfer.Body()))
        return 0;
    // Assigned before the status is judged, so that a JSON error reply reaches the caller along
    // with the result 0.
    out = transfer.Body();
    return transfer.Status() == 200 ? 1 : 0;
}

// The negative results mark how far the setup got: -1 for the address, -2 for the transfer, -3 for
// setting the URL. From the headers on, every failure is 0.
int GetJson(const QString& url, const QStringList& headers, QByteArray& out, ITransferObserver* observer,
            HttpRedirects redirects = HttpRedirects::kFollow)
{
    if (!CHttpTransfer::IsHttpUrl(url))
        return -1;
    CHttpTransfer transfer(observer);
    if (!transfer.IsValid())
        return -2;
    if (!transfer.SetUrl(url))
        return -3;
    transfer.SetFollowRedirects(redirects == HttpRedirects::kFollow);
    for (const QString& header : headers) {
        if (!transfer.AddHeader(header))
            return 0;
    }
    // Cancelling is checked apart from the transport result, so a cancelled request fails even if
    // the transfer itself ended well.
    if (transfer.Perform() != CURLE_OK || transfer.IsCancelled())
        return 0;
    return TakeJsonReply(transfer, out);
}

// Unlike GetJson it reports each setup failure as a plain 0. There is no observer, so the caller
// gets no progress and can't cancel through one.
int PostJsonBytes(const QString& url, const QString& token, const QByteArray& body, QByteArray& out)
{
    if (url.isEmpty() || !CHttpTransfer::IsHttpUrl(url))
        return 0;
    CHttpTransfer transfer(nullptr);
    if (!transfer.IsValid() || !transfer.SetUrl(url))
        return 0;
    transfer.SetTimeouts(kJsonPostTimeouts);
    QStringList headers = {QStringLiteral("Accept: */*"), QStringLiteral("Content-Type: application/json"),
                           QStringLiteral("Connection: keep-alive"), QStringLiteral("Cache-Control:\tno-cache")};
    // The token is sent exactly as given; a scheme word, if the service wants one, must already be
    // part of it.
    if (!token.isEmpty())
        headers << QStringLiteral("Authorization: ") + token;
    headers << kNoExpect;
    for (const QString& header : headers) {
        if (!transfer.AddHeader(header))
            return 0;
    }
    transfer.SetPostBytes(body);
    if (transfer.Perform() != CURLE_OK)
        return 0;
    return TakeJsonReply(transfer, out);
}

// When withFields is set, both lists must be of equal length, since values is read at every index
// of names.
QStringList UploadHeaders(const QStringList& names, const QStringList& values, bool withFields)
{
    QStringList headers = {QStringLiteral("Accept: */*"), QStringLiteral("Connection: keep-alive"),
                           QStringLiteral("Cache-Control:\tno-cache")};
    if (withFields) {
        for (qsizetype i = 0; i < names.size(); ++i)
            headers << names[i] + QStringLiteral(": ") + values[i];
    }
    // The boundary must be the one the body writes between its parts, hence the shared constant;
    // with another one the server could not split the body.
    headers << QStringLiteral("Content-Type:multipart/form-data; boundary=") +
            QLatin1String(CHttpMultipartBody::kBoundary);
    headers << kNoExpect;
    return headers;
}
}  // namespace

int HttpGet(const QString& url, const QString& header, QByteArray& body, ITransferObserver* observer)
{
    return GetJson(url, header.isEmpty() ? QStringList() : QStringList{header}, body, observer);
}

int HttpGetWithHeaders(const QString& url, const QString& headers, QByteArray& text, ITransferObserver* observer)
{
    return HttpGetWithHeadersEx(url, headers, text, observer, HttpRedirects::kFollow);
}

int HttpGetWithHeadersEx(const QString& url, const QString& headers, QByteArray& text, ITransferObserver* observer,
                         HttpRedirects redirects)
{
    QStringList lines;
    // Only the first line break splits, and its two characters are skipped: in "A: 1\r\nB: 2"
    // split is 4, which gives "A: 1" and, from position 6, "B: 2".
    const qsizetype split = headers.indexOf(QStringLiteral("\r\n"));
    if (split > 0)
        lines << headers.left(split) << headers.mid(split + 2);
    else if (!headers.isEmpty())
        lines << headers;
    return GetJson(url, lines, text, observer, redirects);
}

int HttpPostJson(const QString& url, const QString& token, const QString& json, QByteArray& body)
{
    // The conversion stops at a zero character, so JSON text holding one is sent only up to that
    // point.
    return PostJsonBytes(url, token, WideToUtf8(json), body);
}

int HttpPostJsonEx(const QString& url, const QString& token, const QString& json, QByteArray& text)
{
    return PostJsonBytes(url, token, WideToUtf8(json), text);
}

int HttpPostEmptyJson(const QString& url, const QString& token, QByteArray& text)
{
    return PostJsonBytes(url, token, QByteArrayLiteral("{}\r\n"), text);
}

int HttpPostMultipart(const QString& url, const QString& filePath, const QStringList& fieldNames,
                      const QStringList& fieldValues, QByteArray& text, ITransferObserver* observer,
                      HttpRedirects redirects)
{
    if (url.isEmpty() || !CHttpTransfer::IsHttpUrl(url))
        return 0;
    if (observer && observer->IsCancelled())
        return 0;
    // Declared before the transfer, which is given its address below; locals are destroyed in
    // reverse order, so the body outlives the transfer that reads from it.
    CHttpMultipartBody body(filePath, fieldNames, fieldValues, observer);
    // Opening the body first means that a file that can't be read fails before any connection is
    // made.
    if (!body.Open())
        return 0;
    CHttpTransfer transfer(observer);
    if (!transfer.IsValid() || !transfer.SetUrl(url))
        return 0;
    transfer.SetTimeouts(kUploadTimeouts);
    transfer.SetFollowRedirects(redirects == HttpRedirects::kFollow);
    for (const QString& header : UploadHeaders(fieldNames, fieldValues, body.HasFields())) {
        if (!transfer.AddHeader(header))
            return 0;
    }
    transfer.SetPostSource(&body);
    if (transfer.Perform() != CURLE_OK || transfer.IsCancelled())
        return 0;
    if (transfer.Status() != 200) {
        text = transfer.Body();  // the storage host explains a refusal in its reply
        return 0;
    }
    // With status 200 the reply must be JSON; if it is not, the upload counts as failed and text
    // stays as it was.
    if (!CHttpTransfer::IsJsonReply(transfer.ContentType(), transfer.Body()))
        return 0;
    text = transfer.Body();
    return 1;
}

int HttpDownloadToFile(const QString& url, const QString& outputPath, const QString& header,
                       ITransferObserver* observer, HttpRedirects redirects)
{
    // Written beside the target and renamed over it only when complete: a failed or cancelled
    // download leaves no partial file and does not destroy an earlier one.
    QSaveFile file(outputPath);
    // Returning early from here on needs no clean-up: a QSaveFile destroyed without a commit
    // discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || !CHttpTransfer::IsHttpUrl(url))
        return 0;
    CHttpTransfer transfer(observer);
    if (!transfer.IsValid() || !transfer.SetUrl(url))
        return 0;
    transfer.SetFollowRedirects(redirects == HttpRedirects::kFollow);
    if (!header.isEmpty() && !transfer.AddHeader(header))
        return 0;
    qint64 received = 0;
    transfer.SetBodySink([&](const char* data, std::size_t size) {
        // The status is checked before each write, so the text of an error page never gets into
        // the file. A short write, as on a full disk, also makes the sink return false.
        if (transfer.Status() != 200 || file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
            return false;
        received += static_cast<qint64>(size);
        // Without a positive length there is nothing to divide by and no progress is reported from
        // here. With it, 512 of 2048 bytes give 25 percent; values below 1 are held back.
        const std::int64_t total = transfer.ContentLength();
        if (observer && total > 0) {
            const double percent = static_cast<double>(received) / static_cast<double>(total) * 100.0;
            if (percent >= 1.0)
                observer->OnProgress(static_cast<float>(percent));
        }
        return true;
    });
    // The status is needed again here because a reply with an empty body may never reach the sink,
    // for example a 404 without text.
    if (transfer.Perform() != CURLE_OK || transfer.IsCancelled() || transfer.Status() != 200) {
        file.cancelWriting();
        return 0;
    }
    // The target is replaced only at this point; if that fails, the download fails although every
    // byte arrived.
    if (!file.commit())
        return 0;
    // Sent after the commit, so this last report also covers a reply of unknown length. An
    // observer may see 100 twice, as the sink can reach it with the final bytes.
    if (observer)
        observer->OnProgress(100.0f);
    return 1;
}

void HttpSetCaFile(const QString& pemPath)
{
    std::lock_guard lock(g_caMutex);
    g_caFile = pemPath;
}

QString HttpCaFile()
{
    // The copy for the return value is made while the lock is held.
    std::lock_guard lock(g_caMutex);
    return g_caFile;
}

QString GetMacAddress()
{
    // The first interface, in the system's order, that is not the loopback and has a hardware
    // address of six bytes that are not all zero.
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return QString();
    QString found;
    for (const ifaddrs* entry = interfaces; entry && found.isEmpty(); entry = entry->ifa_next) {
        // An interface can have no address at all, so null is tested first. The family test must
        // come before the cast below, as only AF_PACKET addresses have the sockaddr_ll layout.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6 || std::all_of(link->sll_addr, link->sll_addr + 6, [](unsigned char b) { return b == 0; }))
            continue;
        QStringList bytes;
        // Each byte becomes two hexadecimal digits padded with a zero, so 10 is written "0A".
        for (int i = 0; i < 6; ++i)
            bytes << QStringLiteral("%1").arg(link->sll_addr[i], 2, 16, QLatin1Char('0')).toUpper();
        found = bytes.join(u'-');
    }
    ::freeifaddrs(interfaces);
    // Empty when no interface qualified; the list has been released by now, and found is a
    // separate string.
    return found;
}

QByteArray WideToUtf8(const QString& text)
{
    // Text without a zero gives -1 and is converted whole; "ab", a zero and "cd" give just "ab".
    const qsizetype zero = text.indexOf(QChar(0));
    return (zero < 0 ? text : text.left(zero)).toUtf8();
}

QString Utf8ToWide(const QByteArray& text)
{
    // The cut is made on the bytes before decoding, which is sound because UTF-8 uses a zero byte
    // for the zero character alone.
    const qsizetype zero = text.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? text : text.left(zero));
}
