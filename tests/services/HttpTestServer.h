#pragma once
// A real HTTP or HTTPS server on 127.0.0.1 for the HTTP helper tests (cpp-httplib on its own
// thread), with the replies the tests need and a record of the last request it received.
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// One part of a multipart/form-data body as the server parsed it.
struct RecordedPart {
    std::string name, fileName, contentType, content;
    bool operator==(const RecordedPart&) const = default;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;  // names as received
    std::string body;  // the raw body, except for multipart bodies:
    std::vector<RecordedPart> parts;  // those are parsed into their parts
    int count = 0;  // requests received so far
};

class HttpTestServer {
public:
    // Plain HTTP.
    HttpTestServer();
    // HTTPS with the given certificate chain and key (PEM files).
    HttpTestServer(const QString& certificatePem, const QString& keyPem);
    ~HttpTestServer();

    bool IsRunning() const { return m_port > 0; }
    // "http://127.0.0.1:<port>" or "https://…" followed by the path.
    QString Url(const char* path) const;
    RecordedRequest LastRequest() const;
    // The first value of a header of the last request (names ignoring case), or "<none>".
    std::string Header(const std::string& name) const;

private:
    void AddRoutes();
    void Start();
    void Record(const std::string& method, const std::string& path,
                const std::multimap<std::string, std::string>& headers, const std::string& body,
                std::vector<RecordedPart> parts = {});

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    bool m_tls = false;
    mutable std::mutex m_mutex;
    RecordedRequest m_last;
};

// A test certificate authority and a server certificate for 127.0.0.1 that it signed, made with
// the openssl command in a scratch folder.
struct TestCertificates {
    QString caPem;
    QString serverPem;
    QString serverKey;
    bool ok = false;
};
TestCertificates MakeTestCertificates(const QString& folder);
