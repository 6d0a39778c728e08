#pragma once
// Cloud documents: each account's list, upload forms, new documents and versions, download
// addresses and removal. Every request names its account by its access token; a document of
// another account is answered as unknown.
#include "service/HttpRoutes.h"
#include "service/ServiceContext.h"
#include "service/StorageApi.h"

class CloudApi {
public:
    CloudApi(ServiceContext& context, StorageApi& storage) : m_ctx(context), m_storage(storage) {}
    void Register(HttpRoutes& routes);

private:
    using Handler = void (CloudApi::*)(const HttpRequest&, HttpResponse&, int64_t);
    HttpRoutes::Handler Authed(Handler handler);
    void List(const HttpRequest& req, HttpResponse& res, int64_t account);
    void DownloadUrl(const HttpRequest& req, HttpResponse& res, int64_t account);
    void Remove(const HttpRequest& req, HttpResponse& res, int64_t account);
    void UploadForm(const HttpRequest& req, HttpResponse& res, int64_t account);
    void Save(const HttpRequest& req, HttpResponse& res, int64_t account);
    void Update(const HttpRequest& req, HttpResponse& res, int64_t account);
    // The stored object of an upload form this account finished, not yet part of a document.
    std::optional<DbRow> FreshObject(const std::string& key, int64_t account);

    ServiceContext& m_ctx;
    StorageApi& m_storage;
};
