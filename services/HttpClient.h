#pragma once
// Blocking HTTP calls to the web service and to the object-storage host it names.
//
// Every function opens its own transfer and closes it before it returns; nothing is shared between
// calls, so they may run on several threads at once. Results: 1 is success; any other value is a
// failure and leaves the out-parameters as they were, except that a JSON reply of a status other
// than 200 is handed out (it holds the service's reason; the multipart upload hands out any reply
// of such a status). TLS certificates and host names are always verified.
#include <QByteArray>
#include <QString>
#include <QStringList>

class ITransferObserver;

// Whether a request follows the redirects its server answers with. kFollow (up to ten; from https
// never to plain http) suits requests that carry nothing secret, or only an "Authorization" header,
// which libcurl keeps from other hosts. kNone is for requests whose own headers or form carry a
// secret that only the addressed site may see: a redirect then ends the request as a failure.
enum class HttpRedirects { kFollow, kNone };

// Largest reply body that is accepted; a longer reply fails instead of being cut.
constexpr qsizetype kHttpMaxReplyBytes = 2 * 1024 * 1024;

// GET; the body is handed out only when the reply is JSON. -1: the URL is not an absolute http or
// https address; -2: no transfer could be made; -3: the request could not be set up; 0: cancelled,
// status other than 200, transport error, rejected header, reply too long or not JSON.
int HttpGet(const QString& url, const QString& header, QByteArray& body, ITransferObserver* observer);

// GET with one header line, or two joined by "\r\n". Results as HttpGet.
int HttpGetWithHeaders(const QString& url, const QString& headers, QByteArray& text, ITransferObserver* observer);
// The same with the redirect rule given (HttpGetWithHeaders follows redirects).
int HttpGetWithHeadersEx(const QString& url, const QString& headers, QByteArray& text, ITransferObserver* observer,
                         HttpRedirects redirects);

// POST of a JSON body (sent as UTF-8) with "Authorization: <token>" when the token is not empty.
// 1 on status 200 with a JSON reply; 0 otherwise.
int HttpPostJson(const QString& url, const QString& token, const QString& json, QByteArray& body);
int HttpPostJsonEx(const QString& url, const QString& token, const QString& json, QByteArray& text);

// POST of the fixed body "{}\r\n".
int HttpPostEmptyJson(const QString& url, const QString& token, QByteArray& text);

// multipart/form-data upload: the fields (used only when both lists have the same length) as
// headers and as the first parts, then the file. 1 on status 200 with a JSON reply; 0 otherwise,
// with the reply text handed out when the status was not 200.
int HttpPostMultipart(const QString& url, const QString& filePath, const QStringList& fieldNames,
                      const QStringList& fieldValues, QByteArray& text, ITransferObserver* observer,
                      HttpRedirects redirects = HttpRedirects::kFollow);

// GET into a file. 1 when the whole body was written; on any failure or cancel the file is not
// left behind (an existing file of that name keeps its old content).
int HttpDownloadToFile(const QString& url, const QString& outputPath, const QString& header,
                       ITransferObserver* observer, HttpRedirects redirects = HttpRedirects::kFollow);

// Certificate authorities to trust instead of the system's (a PEM file); empty restores the
// system's. Process-wide; the program sets it from its settings, the tests from their own CA.
void HttpSetCaFile(const QString& pemPath);
QString HttpCaFile();

// The hardware address of the first network adapter that has one, as "AA-BB-CC-DD-EE-FF", or "".
QString GetMacAddress();

// UTF-16 <-> UTF-8; both stop at the first zero character.
QByteArray WideToUtf8(const QString& text);
QString Utf8ToWide(const QByteArray& text);
