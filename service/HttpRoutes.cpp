#include "service/HttpRoutes.h"

void HttpRoutes::Get(const std::string& path, Handler handler, Lane lane) {
    m_routes.push_back({"GET", path, false, {}, std::move(handler), Body::Small, lane});
}

void HttpRoutes::Post(const std::string& path, Handler handler, Lane lane, Body body) {
    m_routes.push_back({"POST", path, false, {}, std::move(handler), body, lane});
}

void HttpRoutes::GetPattern(const std::string& pattern, Handler handler) {
    m_routes.push_back({"GET", pattern, true, std::regex(pattern), std::move(handler), Body::Small, Lane::General});
}

const HttpRoutes::Route* HttpRoutes::Find(const std::string& method, const std::string& path,
                                          std::vector<std::string>& matches) const {
    const std::string& wanted = method == "HEAD" ? std::string("GET") : method;
    for (const Route& route : m_routes) {
        if (route.method != wanted) continue;
        if (!route.isPattern) {
            if (route.path == path) return &route;
            continue;
        }
        std::smatch found;
        if (std::regex_match(path, found, route.pattern)) {
            matches.assign(found.begin(), found.end());
            return &route;
        }
    }
    return nullptr;
}
