#include "service/ServiceApp.h"

#include "service/AccountApi.h"
#include "service/CloudApi.h"
#include "service/ConnectionFront.h"
#include "service/ConnectionWatchdog.h"
#include "service/ConvertApi.h"
#include "service/ExcelApi.h"
#include "service/Housekeeper.h"
#include "service/Secrets.h"
#include "service/StorageApi.h"
#include "service/TaskRunner.h"
#include "service/UpdateApi.h"
#include "service/WebPages.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

const size_t kJsonBodyBytes = 8 * 1024 * 1024; // the invoice columns are the largest JSON body

bool IsUploadRoute(const std::string& path) {
    return path == "/orvend-api/storage/upload" || path.rfind("/orvend-api/PCApi/pc/api/converter/", 0) == 0;
}

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

} // namespace

ServiceApp::ServiceApp(ServiceConfig config) : m_ctx(std::make_unique<ServiceContext>()) {
    m_ctx->config = std::move(config);
}

ServiceApp::~ServiceApp() = default;

bool ServiceApp::Open(std::string& error) {
    const std::string& data = m_ctx->config.dataDir;
    if (!MakeFolder(data) || !MakeFolder(data + "/objects") || !MakeFolder(data + "/tmp") ||
        !MakeFolder(data + "/updates")) {
        error = "cannot make the data folder " + data;
        return false;
    }
    return m_ctx->db.Open(data + "/orvend-service.db", error);
}

void ServiceApp::InstallBounds() {
    ServiceConfig& config = m_ctx->config;
    httplib::Server& server = *m_server;
    int workers = config.workers;
    server.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<size_t>(workers)); };
    server.set_read_timeout(config.ioTimeoutSeconds, 0);
    server.set_write_timeout(config.ioTimeoutSeconds, 0);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(100);
    server.set_payload_max_length(static_cast<size_t>(config.maxUploadBytes) + 1024 * 1024);
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The head has come whole; its body and answer are bounded by request-seconds.
        ConnectionWatchdog::HeadDone(req.remote_addr, req.remote_port);
        // Bodies are bounded before they are read: uploads by the upload bound, the rest by the
        // largest JSON any client sends. A body of unknown length is refused.
        bool upload = IsUploadRoute(req.path);
        // A refused body is never read, so the connection cannot carry another request.
        if (req.has_header("Transfer-Encoding")) {
            res.set_header("Connection", "close");
            ServiceContext::Fail(res, 411, "send the body with a Content-Length");
            return httplib::Server::HandlerResponse::Handled;
        }
        uint64_t length = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
        uint64_t bound = upload ? static_cast<uint64_t>(m_ctx->config.maxUploadBytes) + 1024 * 1024 : kJsonBodyBytes;
        if (length > bound) {
            res.set_header("Connection", "close");
            ServiceContext::Fail(res, 413, "the request body is larger than this service takes");
            return httplib::Server::HandlerResponse::Handled;
        }
        // What is sent to be stored needs room on the data disk; while it is nearly full, new
        // uploads and spreadsheets are refused and what is stored already stays readable.
        if ((upload || req.path == "/orvend-api/api/excel") && !m_ctx->DiskHasRoomFor(static_cast<int64_t>(length))) {
            res.set_header("Connection", "close");
            ServiceContext::Fail(res, 507, "the service's disk is full; try again later", 507);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        ConnectionWatchdog::RequestDone(req.remote_addr, req.remote_port);
        m_ctx->LogRequest(req, res);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) ServiceContext::Fail(res, res.status, "no such request", res.status);
    });
    server.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        m_ctx->Log("handler failed: " + req.method + " " + req.path);
        ServiceContext::Fail(res, 500, "the service failed on this request", 500);
    });
}

int ServiceApp::Run() {
    ServiceConfig& config = m_ctx->config;
    if (config.UsesTls())
        m_server = std::make_unique<httplib::SSLServer>(config.certFile.c_str(), config.keyFile.c_str());
    else
        m_server = std::make_unique<httplib::Server>();
    if (!m_server->is_valid()) {
        std::fprintf(stderr, "orvend-service: the TLS certificate or key cannot be used\n");
        return 2;
    }
    InstallBounds();
    Secrets::LimitHashing(config.hashThreads);
    // The library listens with a queue of 5 connections: a burst of clients connecting at once
    // (a team starting work, a load test) would see connections dropped. The listening socket is
    // taken here and its queue deepened once it listens.
    int listener = -1;
    m_server->set_socket_options([&listener](int fd) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listener = fd;
    });

    int port = config.listenPort;
    if (port == 0) port = m_server->bind_to_any_port(config.listenHost);
    else if (!m_server->bind_to_port(config.listenHost, port)) port = -1;
    if (port > 0 && listener >= 0) ::listen(listener, SOMAXCONN);
    if (port <= 0) {
        std::fprintf(stderr, "orvend-service: cannot listen on %s:%d\n", config.listenHost.c_str(), config.listenPort);
        return 2;
    }
    if (config.publicBase.empty()) {
        std::string host = config.listenHost.find(':') != std::string::npos ? "[" + config.listenHost + "]" : config.listenHost;
        config.publicBase = std::string(config.UsesTls() ? "https://" : "http://") + host + ":" + std::to_string(port);
    }

    AccountApi accounts(*m_ctx);
    WebPages pages(*m_ctx, accounts);
    StorageApi storage(*m_ctx);
    CloudApi cloud(*m_ctx, storage);
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    TaskRunner runner(*m_ctx, storage, length > 0 ? std::string(self, static_cast<size_t>(length)) : "orvend-service");
    ConvertApi convert(*m_ctx, storage, runner);
    ExcelApi excel(*m_ctx, storage);
    UpdateApi updates(*m_ctx);
    accounts.Register(*m_server);
    pages.Register(*m_server);
    storage.Register(*m_server);
    cloud.Register(*m_server);
    convert.Register(*m_server);
    excel.Register(*m_server);
    updates.Register(*m_server);
    Housekeeper housekeeper(*m_ctx);
    housekeeper.ClearTemporaryFiles();
    runner.Start();
    housekeeper.Start();

    if (!config.portFile.empty()) {
        std::string temp = config.portFile + ".tmp";
        std::ofstream(temp) << port << "\n";
        std::rename(temp.c_str(), config.portFile.c_str());
    }
    m_ctx->Log("orvend-service listening on " + config.publicBase);
    ConnectionWatchdog::Start(config.requestSeconds, config.headSeconds);
    ConnectionFront::Start(config.headSeconds, config.connectionsPerAddress, config.UsesTls());
    bool ok = m_server->listen_after_bind();
    ConnectionFront::Stop();
    ConnectionWatchdog::Stop();
    housekeeper.Stop();
    runner.Stop();
    return ok ? 0 : 1;
}

void ServiceApp::Stop() {
    if (m_server) m_server->stop();
}
