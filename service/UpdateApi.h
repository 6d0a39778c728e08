#pragma once
// The update description and the installer, from the folder updates/ of the data folder that the
// operator fills: release.ini ([SetupInfo] Version, installer = the installer's file name in that
// folder; [Setup_desc] 0 and 6, the release notes) and the installer itself.
#include "service/HttpRoutes.h"
#include "service/ServiceContext.h"

class UpdateApi {
public:
    explicit UpdateApi(ServiceContext& context) : m_ctx(context) {}
    void Register(HttpRoutes& routes);

private:
    void Description(const HttpRequest& req, HttpResponse& res);
    void Installer(const HttpRequest& req, HttpResponse& res);
    ServiceContext& m_ctx;
};
