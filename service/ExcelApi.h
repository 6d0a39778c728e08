#pragma once
// The invoice spreadsheet: columns of texts in, a real .xlsx out, handed back as a download address.
#include "service/ServiceContext.h"
#include "service/StorageApi.h"

#include <semaphore>

class ExcelApi {
public:
    ExcelApi(ServiceContext& context, StorageApi& storage)
        : m_ctx(context), m_storage(storage), m_slots(context.config.spreadsheetsAtOnce) {}
    void Register(httplib::Server& server);

private:
    void Build(const httplib::Request& req, httplib::Response& res);
    void BuildHeld(const httplib::Request& req, httplib::Response& res);
    ServiceContext& m_ctx;
    StorageApi& m_storage;
    // A request's columns are read whole into memory (several times the body's size), so only
    // a few are built at once; the others wait their turn.
    std::counting_semaphore<1024> m_slots;
};
