#include "service/ExcelApi.h"

#include "service/JsonFields.h"

#include <xlsxwriter.h>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const Json::ArrayIndex kMaxColumns = 64;
const Json::ArrayIndex kMaxRows = 100000;
const int kWaitSeconds = 60;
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
            column["value"].size() > kMaxRows ||
            (column.isMember("number_format") &&
             (!column["number_format"].isString() || column["number_format"].asString().size() > kMaxNumberFormat))) {
            ServiceContext::Fail(res, 400, "a column is not {\"header\", \"value\": [...], \"number_format\"?}");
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
    // A column with a number format ("0.00") holds numbers a spreadsheet can add up; its values
    // that are no plain decimal stay text.
    std::vector<lxw_format*> numberFormats(columns.size(), nullptr);
    for (Json::ArrayIndex c = 0; c < columns.size(); ++c) {
        if (columns[c].isMember("number_format")) {
            numberFormats[c] = workbook_add_format(workbook);
            format_set_num_format(numberFormats[c], columns[c]["number_format"].asCString());
        }
    }
    std::string text;
    for (Json::ArrayIndex r = 0; r < rows; ++r) {
        for (Json::ArrayIndex c = 0; c < columns.size(); ++c) {
            const Json::Value& values = columns[c]["value"];
            if (r >= values.size() || !JsonFields::AsText(values[r], text)) continue;
            const auto row = static_cast<lxw_row_t>(r + 1);
            const auto col = static_cast<lxw_col_t>(c);
            double value = 0;
            if (numberFormats[c] && ReadDecimal(text, &value))
                worksheet_write_number(sheet, row, col, value, numberFormats[c]);
            else
                worksheet_write_string(sheet, row, col, text.c_str(), nullptr);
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
