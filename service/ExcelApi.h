#pragma once
// The invoice spreadsheet: columns of texts in, a real .xlsx out, handed back as a download address.
#include "service/ServiceContext.h"
#include "service/StorageApi.h"

class ExcelApi {
public:
    ExcelApi(ServiceContext& context, StorageApi& storage) : m_ctx(context), m_storage(storage) {}
    void Register(httplib::Server& server);

private:
    void Build(const httplib::Request& req, httplib::Response& res);
    ServiceContext& m_ctx;
    StorageApi& m_storage;
};
