#pragma once
// The update description and the installer, from the folder updates/ of the data folder that the
// operator fills: release.ini ([SetupInfo] Version, installer = the installer's file name in that
// folder; [Setup_desc] 0 and 6, the release notes) and the installer itself.
#include "service/ServiceContext.h"

class UpdateApi {
public:
    explicit UpdateApi(ServiceContext& context) : m_ctx(context) {}
    void Register(httplib::Server& server);

private:
    void Description(const httplib::Request& req, httplib::Response& res);
    void Installer(const httplib::Request& req, httplib::Response& res);
    ServiceContext& m_ctx;
};
