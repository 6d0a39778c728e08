#include "service/ExcelApi.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>

namespace {

const Json::ArrayIndex kMaxColumns = 64;
const Json::ArrayIndex kMaxRows = 100000;
const size_t kMaxNumberFormat = 64;

// A plain decimal ("-1234.5", "98765432.19"): what a number column writes as a number. Anything
// else (a blank, "12.3x", "1e5") stays text, as typed.
bool ReadDecimal(const std::string& text, double* value) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0, points = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] >= '0' && text[k] <= '9') ++digits;
        else if (text[k] == '.' && ++points == 1) continue;
        else return false;
    }
    if (digits == 0 || digits > 17) return false;
    *value = std::strtod(text.c_str(), nullptr);
    return true;
}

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
            column["value"].size() > kMaxRows ||
            (column.isMember("number_format") &&
             (!column["number_format"].isString() || column["number_format"].asString().size() > kMaxNumberFormat))) {
            ServiceContext::Fail(res, 400, "a column is not {\"header\", \"value\": [...], \"number_format\"?}");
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
        // A column with a number format ("0.00") holds numbers a spreadsheet can add up; its
        // values that are no plain decimal stay text.
        lxw_format* number = nullptr;
        if (columns[c].isMember("number_format")) {
            number = workbook_add_format(workbook);
            format_set_num_format(number, columns[c]["number_format"].asCString());
        }
        const Json::Value& values = columns[c]["value"];
        for (Json::ArrayIndex r = 0; r < values.size(); ++r) {
            std::string text = values[r].isString() ? values[r].asString() : values[r].toStyledString();
            auto row = static_cast<lxw_row_t>(r + 1);
            double value = 0;
            if (number && ReadDecimal(text, &value))
                worksheet_write_number(sheet, row, col, value, number);
            else
                worksheet_write_string(sheet, row, col, text.c_str(), nullptr);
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
