#pragma once
// Puts the service together: the server (HTTPS, or plain HTTP on loopback), the routes of every
// part, and the conversion workers.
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
    // Asks Run to end; safe in a signal handler.
    void Stop();
    ServiceContext& Context() { return *m_ctx; }

private:
    std::unique_ptr<ServiceContext> m_ctx;
    int m_stopPipe[2] = {-1, -1};
};
