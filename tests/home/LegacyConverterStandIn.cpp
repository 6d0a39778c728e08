#include "tests/home/LegacyConverterStandIn.h"

#include <httplib.h>

#include <chrono>

namespace {

const std::string kPrefix = "/orvend-api/PCApi/pc/api/converter/";

void ReplyJson(httplib::Response& res, const std::string& body)
{
    res.set_content(body, "application/json");
}

}  // namespace

CLegacyConverterStandIn::CLegacyConverterStandIn(const std::string& bindAddress) : m_server(std::make_unique<httplib::Server>())
{
    upload = [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.has_file("file") ? req.get_file_value("file").filename : "none";
        ReplyJson(res, R"({"status":1,"data":{"signature":")" + name + R"(","timeStamp":"7"}})");
    };
    result = [](const httplib::Request& req, httplib::Response& res) {
        const std::string key = req.get_param_value("signature");
        ReplyJson(res, R"({"status":1,"data":{"signature":")" + key.substr(0, key.find('-')) + R"(","fileName":"x"}})");
    };
    download = [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("converted " + req.get_param_value("signature"), "application/octet-stream");
    };
    auto recorded = [this](Handler CLegacyConverterStandIn::*handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            (this->*handler)(req, res);
        };
    };
    m_server->Post(kPrefix + "ocr2pdf", recorded(&CLegacyConverterStandIn::upload));
    m_server->Post(kPrefix + "pdf2word", recorded(&CLegacyConverterStandIn::upload));
    m_server->Get(kPrefix + "result", recorded(&CLegacyConverterStandIn::result));
    m_server->Get(kPrefix + "download", recorded(&CLegacyConverterStandIn::download));
    m_port = m_server->bind_to_any_port(bindAddress);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

CLegacyConverterStandIn::~CLegacyConverterStandIn()
{
    m_server->stop();
    m_thread.join();
}

QString CLegacyConverterStandIn::Site(const char* host) const
{
    return QStringLiteral("http://%1:%2").arg(QString::fromLatin1(host)).arg(m_port);
}

void CLegacyConverterStandIn::Record(const httplib::Request& req)
{
    Seen seen;
    seen.path = req.path;
    for (const auto& [name, value] : req.params)
        seen.params.emplace(name, value);
    for (const auto& [name, part] : req.files) {
        if (part.filename.empty())
            seen.fields[name] = part.content;
        else
            seen.fileName = part.filename;
    }
    seen.tokenHeader = req.has_header("token") ? req.get_header_value("token") : "<none>";
    std::lock_guard lock(m_mutex);
    m_seen.push_back(seen);
}

std::vector<CLegacyConverterStandIn::Seen> CLegacyConverterStandIn::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

std::vector<CLegacyConverterStandIn::Seen> CLegacyConverterStandIn::RequestsTo(const std::string& last) const
{
    std::vector<Seen> out;
    for (const Seen& seen : Requests())
        if (seen.path == kPrefix + last)
            out.push_back(seen);
    return out;
}
