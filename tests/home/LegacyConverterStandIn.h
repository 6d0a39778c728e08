#pragma once
// A loopback stand-in for the web service's older converter interface, for the cases where the
// service itself must misbehave (replies that are not JSON, statuses it never sends, a download
// that fails). It records every request. By default an upload is answered with a signature made
// from the file's name, the result is ready at once and the download gives "converted <name>".
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

class CLegacyConverterStandIn {
public:
    struct Seen {
        std::string path;                                // without the query
        std::multimap<std::string, std::string> params;  // decoded query values
        std::map<std::string, std::string> fields;       // form fields (not the file)
        std::string fileName;                            // the uploaded file's name
        std::string tokenHeader;                         // the "token" header, or "<none>"
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // bindAddress "0.0.0.0" also answers on 127.0.0.2 and the machine's other addresses.
    explicit CLegacyConverterStandIn(const std::string& bindAddress = "127.0.0.1");
    ~CLegacyConverterStandIn();

    // "http://<host>:<port>", the site to configure.
    QString Site(const char* host = "127.0.0.1") const;
    std::vector<Seen> Requests() const;
    std::vector<Seen> RequestsTo(const std::string& last) const;  // by the path's last segment

    Handler upload, result, download;

private:
    void Record(const httplib::Request& req);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
};
