#pragma once
// One libcurl transfer with the settings every call of the HTTP helpers shares: only http and
// https, certificates and host names verified, time-outs, cancel and a bounded reply.
#include <QByteArray>
#include <QString>
#include <functional>

#include <curl/curl.h>

class ITransferObserver;
class IHttpBodySource;

struct HttpTimeouts {
    long connectMs = 60000;  // to set up the connection (TLS included)
    long idleMs = 60000;  // longest time without a byte in either direction
    int connectRetries = 0;  // further attempts when the connection cannot be made
};

class CHttpTransfer {
public:
    // Receives each piece of the reply body; false stops the transfer.
    using BodySink = std::function<bool(const char* data, std::size_t size)>;

    explicit CHttpTransfer(ITransferObserver* observer);
    ~CHttpTransfer();
    CHttpTransfer(const CHttpTransfer&) = delete;
    CHttpTransfer& operator=(const CHttpTransfer&) = delete;

    // False when libcurl could not make a transfer object.
    bool IsValid() const { return m_curl != nullptr; }

    // An absolute http or https address with a host.
    static bool IsHttpUrl(const QString& url);
    // True when the text cannot end a header line or start another (no CR, LF or NUL).
    static bool IsSafeHeaderText(const QString& text);
    // The reply is JSON: its Content-Type says so and the body parses.
    static bool IsJsonReply(const QByteArray& contentType, const QByteArray& body);

    bool SetUrl(const QString& url);
    // Adds one header line; refuses (false) a line that would inject further lines.
    bool AddHeader(const QString& line);
    void SetTimeouts(const HttpTimeouts& timeouts);
    // Redirects are followed unless this turns them off (a redirect is then the reply).
    void SetFollowRedirects(bool follow);
    void SetPostBytes(const QByteArray& body);
    void SetPostSource(IHttpBodySource* source);
    // Replaces the default sink, which keeps up to kHttpMaxReplyBytes in Body().
    void SetBodySink(BodySink sink);

    // Runs the transfer (repeating a refused connection as the time-outs allow).
    CURLcode Perform();

    // Asks the observer whether to stop; remembers a yes.
    bool IsCancelled();
    long Status() const;
    QByteArray ContentType() const;
    // Content-Length of the reply, -1 when the server sent none.
    std::int64_t ContentLength() const;
    const QByteArray& Body() const { return m_body; }

private:
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* self);
    static int OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool KeepInBody(const char* data, std::size_t size);

    CURL* m_curl = nullptr;
    curl_slist* m_headers = nullptr;
    ITransferObserver* m_observer = nullptr;
    IHttpBodySource* m_source = nullptr;
    QByteArray m_postBytes;
    BodySink m_sink;
    QByteArray m_body;
    bool m_bodyTooLong = false;
    bool m_cancelled = false;
    int m_connectRetries = 0;
};
