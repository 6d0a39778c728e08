#pragma once
// Cloud documents: each account's list, upload forms, new documents and versions, download
// addresses and removal. Every request names its account by its access token; a document of
// another account is answered as unknown.
#include "service/ServiceContext.h"
#include "service/StorageApi.h"

class CloudApi {
public:
    CloudApi(ServiceContext& context, StorageApi& storage) : m_ctx(context), m_storage(storage) {}
    void Register(httplib::Server& server);

private:
    using Handler = void (CloudApi::*)(const httplib::Request&, httplib::Response&, int64_t);
    httplib::Server::Handler Authed(Handler handler);
    void List(const httplib::Request& req, httplib::Response& res, int64_t account);
    void DownloadUrl(const httplib::Request& req, httplib::Response& res, int64_t account);
    void Remove(const httplib::Request& req, httplib::Response& res, int64_t account);
    void UploadForm(const httplib::Request& req, httplib::Response& res, int64_t account);
    void Save(const httplib::Request& req, httplib::Response& res, int64_t account);
    void Update(const httplib::Request& req, httplib::Response& res, int64_t account);
    // The stored object of an upload form this account finished, not yet part of a document.
    std::optional<DbRow> FreshObject(const std::string& key, int64_t account);

    ServiceContext& m_ctx;
    StorageApi& m_storage;
};
