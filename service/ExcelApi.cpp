#include "service/ExcelApi.h"

#include <xlsxwriter.h>

#include <cstdio>

namespace {

const Json::ArrayIndex kMaxColumns = 64;
const Json::ArrayIndex kMaxRows = 100000;

} // namespace

void ExcelApi::Register(httplib::Server& server) {
    server.Post("/orvend-api/api/excel", [this](const auto& req, auto& res) { Build(req, res); });
}

void ExcelApi::Build(const httplib::Request& req, httplib::Response& res) {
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
    }
    if (!m_ctx.limiter.Allow("excel-ip:" + req.remote_addr, 120, 60)) {
        ServiceContext::Fail(res, 429, "too many requests; wait a minute", 429);
        return;
    }
    std::string path = m_storage.NewTempPath();
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (!workbook) {
        ServiceContext::Fail(res, 500, "the spreadsheet could not be made");
        return;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (Json::ArrayIndex c = 0; c < columns.size(); ++c) {
        auto col = static_cast<lxw_col_t>(c);
        worksheet_write_string(sheet, 0, col, columns[c]["header"].asCString(), bold);
        worksheet_set_column(sheet, col, col, 20, nullptr);
        const Json::Value& values = columns[c]["value"];
        for (Json::ArrayIndex r = 0; r < values.size(); ++r) {
            std::string text = values[r].isString() ? values[r].asString() : values[r].toStyledString();
            worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), col, text.c_str(), nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::remove(path.c_str());
        ServiceContext::Fail(res, 500, "the spreadsheet could not be written");
        return;
    }
    std::string key = m_storage.StoreFile(path, 0, "excel");
    if (key.empty()) {
        ServiceContext::Fail(res, 500, "the spreadsheet could not be stored");
        return;
    }
    ServiceContext::Ok(res, Json::Value(m_ctx.DownloadAddress(key, "invoices.xlsx", 3600)));
}
