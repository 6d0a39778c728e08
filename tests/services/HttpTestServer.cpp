/*
 * Runs a small HTTP or HTTPS server inside the test process and makes the certificates for the
 * HTTPS case. Construction registers the routes, binds a free port and then starts a thread for
 * the accept loop; destruction stops the loop and joins that thread. The handlers pass what they
 * received to Record, which replaces the last request under a mutex, and the test thread reads it
 * back through LastRequest and Header. Recording happens before the reply goes out, so a test that
 * has its answer finds the request recorded.
 */
#include "services/HttpTestServer.h"
#include "common/WaitFor.h"

#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <chrono>

namespace {
const char* kJson = "application/json";

std::string JsonOfSize(std::size_t size)
{
    // {"data":"xxx…"} of exactly `size` bytes (size >= 11).
    const std::string head = "{\"data\":\"", tail = "\"}";
    // The frame takes 9 + 2 = 11 bytes, so size 64 is filled with 53 x's and size 11 gives an
    // empty string value.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// The fallback stands in only for an absent parameter; a value that does not start with a number
// makes std::stoul throw.
std::size_t SizeParam(const httplib::Request& request, const char* name, std::size_t fallback)
{
    return request.has_param(name) ? std::stoul(request.get_param_value(name)) : fallback;
}

bool RunOpenssl(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is also false when the program could not be started, so a machine without
    // openssl gives false here. The exit code means something only after a normal exit, hence the
    // order of the checks.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
}  // namespace

HttpTestServer::HttpTestServer() : m_server(std::make_unique<httplib::Server>())
{
    Start();
}

HttpTestServer::HttpTestServer(const QString& certificatePem, const QString& keyPem)
    : m_server(std::make_unique<httplib::SSLServer>(certificatePem.toLocal8Bit().constData(),
                                                    keyPem.toLocal8Bit().constData())),
      m_tls(true)
{
    // An SSLServer that could not load the certificate or key is not valid. The port then stays 0
    // and IsRunning answers false.
    if (m_server->is_valid())
        Start();
}

HttpTestServer::~HttpTestServer()
{
    // The thread uses m_server, and the handlers use the mutex and the record, so it must have
    // ended before the members go. It was never started if the server was invalid or found no
    // port, hence the joinable check.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

// Routes are registered before the thread exists, so the table does not change while requests are
// being matched. Binding happens on the calling thread, which makes m_port final before the
// constructor returns; a failed bind leaves it at 0 or below.
void HttpTestServer::Start()
{
    AddRoutes();
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waits for the accept loop, so that a destructor running right after the constructor finds a
    // running server to stop rather than joining a loop that has yet to start.
    EXPECT_TRUE(orvend::test::WaitFor([this] { return m_server->is_running(); }, "the test server listening"));
}

QString HttpTestServer::Url(const char* path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(QString::fromUtf8(path));
}

// Returns a copy made under the lock, because a handler may replace the record as soon as the lock
// is released.
RecordedRequest HttpTestServer::LastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_last;
}

std::string HttpTestServer::Header(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    // The map orders names by their exact bytes, so a find would miss other spellings; the scan
    // lets "content-type" match "Content-Type".
    for (const auto& [key, value] : m_last.headers) {
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return value;
    }
    return "<none>";
}

void HttpTestServer::Record(const std::string& method, const std::string& path,
                            const std::multimap<std::string, std::string>& headers, const std::string& body,
                            std::vector<RecordedPart> parts)
{
    std::lock_guard lock(m_mutex);
    // The assignment below replaces the whole record, so the running count has to be carried over:
    // after two requests the third is stored with count 3.
    const int count = m_last.count + 1;
    m_last = RecordedRequest{method, path, {headers.begin(), headers.end()}, body, std::move(parts), count};
}

void HttpTestServer::AddRoutes()
{
    auto record = [this](const httplib::Request& request) {
        // The headers are copied as a range because httplib's header map has a different
        // comparison type from the std::multimap in the record.
        Record(request.method, request.path, {request.headers.begin(), request.headers.end()}, request.body);
    };
    m_server->Get("/json", [record](const httplib::Request& request, httplib::Response& response) {
        record(request);
        response.set_content(R"({"successful":true,"message":"ok","data":{"token":"t"}})", kJson);
    });
    m_server->Get("/sized-json", [record](const httplib::Request& request, httplib::Response& response) {
        record(request);
        response.set_content(JsonOfSize(SizeParam(request, "size", 64)), kJson);
    });
    m_server->Get("/text", [record](const httplib::Request& request, httplib::Response& response) {
        record(request);
        response.set_content("plain words", "text/plain");
    });
    m_server->Get("/broken-json", [record](const httplib::Request& request, httplib::Response& response) {
        record(request);
        // Labelled as JSON although the body is HTML, so the content type gives no hint that
        // parsing will fail.
        response.set_content("<html>not json</html>", kJson);
    });
    m_server->Get("/missing", [record](const httplib::Request& request, httplib::Response& response) {
        record(request);
        response.status = 404;
        response.set_content(R"({"successful":false})", kJson);
    });
    m_server->Get("/redirect-json", [record](const httplib::Request& request, httplib::Response& response) {
        record(request);
        // A client that follows the redirect is recorded twice, and the last request is then the
        // one for "/json".
        response.set_redirect("/json");
    });
    // A file body of `size` bytes (byte i is i % 251) sent in 64 KiB pieces, `delay` ms apart;
    // "length=0" leaves out Content-Length.
    m_server->Get("/file", [record](const httplib::Request& request, httplib::Response& response) {
        record(request);
        const std::size_t size = SizeParam(request, "size", 1000);
        const auto delay = std::chrono::milliseconds(SizeParam(request, "delay", 0));
        // Captures by value, since httplib calls the provider after the handler has returned. It
        // keeps no position of its own: the offset alone decides which bytes come next.
        auto provide = [size, delay](std::size_t offset, httplib::DataSink& sink) {
            // Ends the chunked transfer, which has no announced length to show that the body is
            // complete.
            if (offset >= size) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(delay);
            // The last piece is cut to what remains: 100000 bytes go out as 65536 and then 34464.
            std::string piece(std::min<std::size_t>(65536, size - offset), '\0');
            // Counting from the start of the file makes the second piece begin with 65536 % 251 =
            // 25 instead of 0, so a piece that is lost, repeated or misplaced shows up in the
            // content.
            for (std::size_t i = 0; i < piece.size(); ++i)
                piece[i] = static_cast<char>((offset + i) % 251);
            return sink.write(piece.data(), piece.size());
        };
        if (SizeParam(request, "length", 1) == 0) {
            response.set_chunked_content_provider("application/octet-stream", provide);
        } else {
            response.set_content_provider(
                size, "application/octet-stream",
                [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) { return provide(offset, sink); });
        }
    });
    // The handlers keep the reply and type pointers, not copies, so callers must pass strings that
    // outlive the server; the literals below do.
    auto post = [this](const char* path, int status, const char* reply, const char* type) {
        m_server->Post(path,
                       [this, status, reply, type](const httplib::Request& request, httplib::Response& response,
                                                   const httplib::ContentReader& reader) {
                           std::string body;
                           std::vector<RecordedPart> parts;
                           // Bytes go to the raw body until a part has been opened, and from then
                           // on to the newest part. A part's content may arrive in several calls,
                           // hence append instead of assign.
                           auto append = [&](const char* data, std::size_t size) {
                               (parts.empty() ? body : parts.back().content).append(data, size);
                               return true;
                           };
                           bool complete = false;
                           if (request.is_multipart_form_data()) {
                               complete = reader(
                                   [&parts](const httplib::MultipartFormData& head) {
                                       parts.push_back({head.name, head.filename, head.content_type, {}});
                                       return true;
                                   },
                                   append);
                           } else {
                               complete = reader(append);
                           }
                           if (!complete)
                               return;  // an aborted upload is not a request the tests count
                           Record(request.method, request.path, {request.headers.begin(), request.headers.end()}, body,
                                  std::move(parts));
                           response.status = status;
                           response.set_content(reply, type);
                       });
    };
    post("/post", 200, R"({"successful":true,"data":{"code":7}})", kJson);
    post("/post-text", 200, "accepted", "text/plain");
    post("/refuse", 403, "<Error>denied</Error>", "application/xml");
}

TestCertificates MakeTestCertificates(const QString& folder)
{
    TestCertificates files{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    // The signing step reads this file. Clients connect by address, and host checking compares an
    // address with the certificate's IP entries, so the common name alone would not do.
    QFile extensions(folder + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly))
        return files;
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    extensions.close();
    // With -nodes the keys are written unencrypted, so openssl asks for no passphrase and the
    // server can load its key without one.
    const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The order matters: the first command makes the authority's key and certificate, the second
    // the server's key and signing request, and the third signs that request with the authority.
    // The first failure skips the rest and leaves ok false.
    files.ok = RunOpenssl(folder,
                          QStringList{"req", "-x509"} + ecKey +
                              QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                          "/CN=OrvendPDF Test CA"}) &&
        RunOpenssl(folder,
                   QStringList{"req"} + ecKey +
                       QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
        RunOpenssl(folder,
                   {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                    "server.pem", "-days", "2", "-extfile", "server.ext"});
    return files;
}
