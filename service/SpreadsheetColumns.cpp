#include "service/SpreadsheetColumns.h"

#include <json/json.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

const char kNoColumns[] = "the request holds no columns";
const char kBadColumn[] = "a column is not {\"header\", \"value\": [...], \"number_format\"?}";
const char kNotTexts[] = "a column's values are texts";
// No client nests deeper than three levels.
const int kMostDepth = 32;

// A number as the service has always read it: an integer as its digits, anything else as a
// double's shortest exact text.
std::string NumberText(const char* text, size_t length) {
    std::string number(text, length);
    if (number.find_first_of(".eE") == std::string::npos) {
        errno = 0;
        char* end = nullptr;
        if (number[0] == '-') {
            long long value = std::strtoll(number.c_str(), &end, 10);
            if (errno == 0) return Json::Value(static_cast<Json::Int64>(value)).asString();
        } else {
            unsigned long long value = std::strtoull(number.c_str(), &end, 10);
            if (errno == 0) return Json::Value(static_cast<Json::UInt64>(value)).asString();
        }
    }
    return Json::Value(std::strtod(number.c_str(), nullptr)).asString();
}

} // namespace

// The reader's events, checked against the columns' shape as they come.
class SpreadsheetReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SpreadsheetReader> {
public:
    explicit SpreadsheetReader(SpreadsheetColumns& out) : m_out(out) {}
    std::string error;

    bool Default() { return Scalar(std::string()); }
    bool Null() { return Scalar(std::string()); }
    bool Bool(bool value) { return Scalar(value ? "true" : "false"); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return Scalar(NumberText(text, length)); }
    bool String(const char* text, rapidjson::SizeType length, bool) { return Scalar(std::string(text, length), true); }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (m_depth == 2 && m_skip == 0) m_key.assign(text, length);
        return true;
    }
    bool StartObject() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(false); }
    bool StartArray() { return Open(true); }
    bool EndArray(rapidjson::SizeType) { return Close(true); }

private:
    bool Fail(const char* why) {
        if (error.empty()) error = why;
        return false;
    }
    bool Open(bool array) {
        if (++m_depth > kMostDepth) return Fail(kNoColumns);
        if (m_skip > 0) return ++m_skip, true;
        if (m_depth == 1) return array || Fail(kNoColumns);
        if (m_depth == 2) {
            if (array) return Fail(kBadColumn);
            if (m_out.m_columns.size() >= SpreadsheetColumns::kMaxColumns) return Fail(kNoColumns);
            m_out.m_columns.emplace_back();
            m_hasHeader = m_hasValues = false;
            return true;
        }
        if (m_depth == 3 && m_key == "value") {
            if (!array) return Fail(kBadColumn);
            m_out.m_columns.back().cells.clear();
            m_hasValues = true;
            m_inValues = true;
            return true;
        }
        if (m_depth == 3 && (m_key == "header" || m_key == "number_format")) return Fail(kBadColumn);
        if (m_inValues) return Fail(kNotTexts);
        m_skip = 1; // another member's value: not looked at
        return true;
    }
    bool Close(bool) {
        --m_depth;
        if (m_skip > 0) return --m_skip, true;
        if (m_depth == 2) m_inValues = false;
        if (m_depth == 1 && (!m_hasHeader || !m_hasValues)) return Fail(kBadColumn);
        if (m_depth == 0 && m_out.m_columns.empty()) return Fail(kNoColumns);
        return true;
    }
    bool Scalar(const std::string& text, bool isString = false) {
        if (m_skip > 0) return true;
        if (m_depth == 0) return Fail(kNoColumns);
        if (m_depth == 1) return Fail(kBadColumn);
        SpreadsheetColumns::Column& column = m_out.m_columns.back();
        if (m_depth == 2) {
            if (m_key == "header") {
                if (!isString) return Fail(kBadColumn);
                column.header = text;
                m_hasHeader = true;
            } else if (m_key == "number_format") {
                if (!isString || text.size() > SpreadsheetColumns::kMaxNumberFormat) return Fail(kBadColumn);
                column.numberFormat = text;
                column.hasNumberFormat = true;
            } else if (m_key == "value") {
                return Fail(kBadColumn);
            }
            return true;
        }
        if (column.cells.size() >= SpreadsheetColumns::kMaxRows) return Fail(kBadColumn);
        column.cells.emplace_back(static_cast<uint32_t>(m_out.m_texts.size()), static_cast<uint32_t>(text.size()));
        m_out.m_texts.append(text);
        m_out.m_texts.push_back('\0');
        return true;
    }

    SpreadsheetColumns& m_out;
    int m_depth = 0;
    int m_skip = 0;
    std::string m_key;
    bool m_hasHeader = false;
    bool m_hasValues = false;
    bool m_inValues = false;
};

bool SpreadsheetColumns::Read(const std::string& body, std::string& error) {
    m_columns.clear();
    m_texts.clear();
    size_t start = body.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    rapidjson::StringStream stream(body.c_str() + start);
    SpreadsheetReader handler(*this);
    rapidjson::Reader reader;
    constexpr unsigned kFlags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseCommentsFlag |
                                rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseTrailingCommasFlag |
                                rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    if (body.find('\0') != std::string::npos || reader.Parse<kFlags>(stream, handler).IsError()) {
        error = handler.error.empty() ? kNoColumns : handler.error;
        return false;
    }
    return true;
}

size_t SpreadsheetColumns::Rows() const {
    size_t rows = 0;
    for (const Column& column : m_columns) rows = std::max(rows, column.cells.size());
    return rows;
}
