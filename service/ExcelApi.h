#pragma once
// The invoice spreadsheet: columns of texts in, a real .xlsx out, handed back as a download address.
#include "service/HttpRoutes.h"
#include "service/ServiceContext.h"
#include "service/StorageApi.h"

class SpreadsheetColumns;

class ExcelApi {
public:
    ExcelApi(ServiceContext& context, StorageApi& storage) : m_ctx(context), m_storage(storage) {}
    // The requests run on a lane of their own (spreadsheets-at-once threads, a short queue):
    // each holds its columns in memory while its workbook is written.
    void Register(HttpRoutes& routes);

private:
    void Build(const HttpRequest& req, HttpResponse& res);
    void BuildHeld(const HttpRequest& req, HttpResponse& res);
    // Writes the workbook to path; false when it could not be written.
    static bool WriteWorkbook(const SpreadsheetColumns& columns, const std::string& path, const std::string& tempDir);
    ServiceContext& m_ctx;
    StorageApi& m_storage;
};
