#include "service/ExcelApi.h"

#include "service/JsonFields.h"

#include <xlsxwriter.h>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

const Json::ArrayIndex kMaxColumns = 64;
const Json::ArrayIndex kMaxRows = 100000;
const int kWaitSeconds = 60;

} // namespace

void ExcelApi::Register(httplib::Server& server) {
    server.Post("/orvend-api/api/excel", [this](const auto& req, auto& res) { Build(req, res); });
}

void ExcelApi::Build(const httplib::Request& req, httplib::Response& res) {
    if (!m_slots.try_acquire_for(std::chrono::seconds(kWaitSeconds))) {
        ServiceContext::Fail(res, 503, "the service is busy with other spreadsheets; try again", 503);
        return;
    }
    BuildHeld(req, res);
    m_slots.release();
    // The columns' memory goes back to the system, not kept for the next burst.
    malloc_trim(0);
}

void ExcelApi::BuildHeld(const httplib::Request& req, httplib::Response& res) {
    Json::Value columns;
    if (!ServiceContext::ParseBody(req, columns) || !columns.isArray() || columns.empty() ||
        columns.size() > kMaxColumns) {
        ServiceContext::Fail(res, 400, "the request holds no columns");
        return;
    }
    for (const Json::Value& column : columns) {
        if (!column.isObject() || !column["header"].isString() || !column["value"].isArray() ||
            column["value"].size() > kMaxRows) {
            ServiceContext::Fail(res, 400, "a column is not {\"header\", \"value\": [...]}");
            return;
        }
        std::string text;
        for (const Json::Value& value : column["value"]) {
            if (!JsonFields::AsText(value, text)) {
                ServiceContext::Fail(res, 400, "a column's values are texts");
                return;
            }
        }
    }
    if (!m_ctx.limiter.Allow("excel-ip:" + req.remote_addr, 120, 60)) {
        ServiceContext::Fail(res, 429, "too many requests; wait a minute", 429);
        return;
    }
    std::string path = m_storage.NewTempPath();
    // Row by row, each row written out before the next: the sheet never sits in memory whole.
    std::string tempDir = m_ctx.TempDir();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tempDir.c_str());
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (!workbook) {
        ServiceContext::Fail(res, 500, "the spreadsheet could not be made");
        return;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    Json::ArrayIndex rows = 0;
    for (Json::ArrayIndex c = 0; c < columns.size(); ++c) {
        auto col = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, col, col, 20, nullptr);
        worksheet_write_string(sheet, 0, col, columns[c]["header"].asCString(), bold);
        rows = std::max(rows, columns[c]["value"].size());
    }
    std::string text;
    for (Json::ArrayIndex r = 0; r < rows; ++r) {
        for (Json::ArrayIndex c = 0; c < columns.size(); ++c) {
            const Json::Value& values = columns[c]["value"];
            if (r >= values.size() || !JsonFields::AsText(values[r], text)) continue;
            worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), text.c_str(), nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::remove(path.c_str());
        ServiceContext::Fail(res, 500, "the spreadsheet could not be written");
        return;
    }
    std::string refusal;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !m_storage.FitsAnonymousQuota(req.remote_addr, info.st_size, refusal)) {
        std::remove(path.c_str());
        ServiceContext::Fail(res, 413, refusal.empty() ? "the spreadsheet could not be stored" : refusal);
        return;
    }
    std::string key = m_storage.StoreFile(path, 0, "excel", req.remote_addr);
    std::string address = key.empty() ? std::string() : m_ctx.DownloadAddress(key, "invoices.xlsx", 3600);
    if (address.empty()) {
        if (!key.empty()) m_storage.RemoveObject(key);
        ServiceContext::FailStore(res);
        return;
    }
    ServiceContext::Ok(res, Json::Value(address));
}
