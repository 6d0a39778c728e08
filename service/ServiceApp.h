#pragma once
// Puts the service together: the server (HTTPS, or plain HTTP on loopback), its bounds, the
// routes of every part, and the conversion workers.
#include "service/ServiceContext.h"

#include <memory>

class ServiceApp {
public:
    explicit ServiceApp(ServiceConfig config);
    ~ServiceApp();
    // Opens the data folder and the records; false with a message.
    bool Open(std::string& error);
    // Binds, announces the address and serves until Stop.
    int Run();
    void Stop();
    ServiceContext& Context() { return *m_ctx; }

private:
    void InstallBounds();
    std::unique_ptr<ServiceContext> m_ctx;
    std::unique_ptr<httplib::Server> m_server;
};
