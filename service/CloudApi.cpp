#include "service/CloudApi.h"

#include "service/JsonFields.h"

#include <algorithm>

namespace {

const size_t kMaxNameBytes = 1024;
const int64_t kMaxPage = 1000000000;
const int64_t kMaxPageSize = 200;

// The query value name as a whole number within [low, high]; an absent value keeps out as it is.
bool WholeNumber(const HttpRequest& req, const char* name, int64_t low, int64_t high, int64_t& out) {
    if (!req.HasParam(name)) return true;
    const std::string text = req.Param(name);
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    int64_t value = std::stoll(text);
    if (value < low || value > high) return false;
    out = value;
    return true;
}

// The longest start of text that fits in bytes and ends on a character's boundary: a name cut
// inside a UTF-8 sequence would make every later list reply invalid UTF-8.
std::string Utf8Prefix(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

} // namespace

void CloudApi::Register(HttpRoutes& routes) {
    routes.Get("/orvend-api/api/file/page", Authed(&CloudApi::List));
    routes.Get("/orvend-api/api/file/downloadUrl", Authed(&CloudApi::DownloadUrl));
    routes.Post("/orvend-api/api/file/remove", Authed(&CloudApi::Remove));
    routes.Post("/orvend-api/api/file/oss/token", Authed(&CloudApi::UploadForm));
    routes.Post("/orvend-api/api/file/save", Authed(&CloudApi::Save));
    routes.Post("/orvend-api/api/file/update", Authed(&CloudApi::Update));
}

HttpRoutes::Handler CloudApi::Authed(Handler handler) {
    return [this, handler](const HttpRequest& req, HttpResponse& res) {
        int64_t account = 0;
        auto state = m_ctx.Authenticate(req, account);
        if (state != ServiceContext::TokenState::Valid) {
            ServiceContext::FailAuth(res, state);
            return;
        }
        (this->*handler)(req, res, account);
    };
}

void CloudApi::List(const HttpRequest& req, HttpResponse& res, int64_t account) {
    // Both are bounded before they are multiplied into the offset: an absent value is the first
    // page, one document a page; anything else outside the bounds is refused.
    int64_t page = 1, size = 1;
    if (!WholeNumber(req, "current", 1, kMaxPage, page) || !WholeNumber(req, "size", 1, kMaxPageSize, size)) {
        ServiceContext::Fail(res, 400, "current is a page from 1, size from 1 to 200");
        return;
    }
    auto count = m_ctx.db.One("SELECT COUNT(*) FROM files WHERE owner = ?", {account});
    int64_t total = count ? Database::Int((*count)[0]) : 0;
    std::vector<DbRow> rows;
    if (!count || !m_ctx.db.Exec("SELECT id, name, object_key, md5, updated, size FROM files WHERE owner = ?"
                                 " ORDER BY updated DESC, id DESC LIMIT ? OFFSET ?",
                                 {account, size, (page - 1) * size}, &rows)) {
        ServiceContext::Fail(res, 503, "the documents could not be read; try again later", 503);
        return;
    }
    Json::Value data(Json::objectValue);
    data["curPage"] = static_cast<Json::Int64>(page);
    data["pageSize"] = static_cast<Json::Int64>(size);
    data["totalCount"] = static_cast<Json::Int64>(total);
    data["totalPage"] = static_cast<Json::Int64>((total + size - 1) / size);
    Json::Value result(Json::arrayValue);
    for (const DbRow& row : rows) {
        Json::Value item(Json::objectValue);
        item["id"] = Database::Text(row[0]);
        item["name"] = Database::Text(row[1]);
        item["objectKey"] = Database::Text(row[2]);
        item["md5"] = Database::Text(row[3]);
        item["updateTime"] = ServiceContext::TimeText(Database::Int(row[4]));
        item["size"] = std::to_string(Database::Int(row[5])); // 64-bit as text
        result.append(item);
    }
    data["result"] = result;
    ServiceContext::Ok(res, data);
}

void CloudApi::DownloadUrl(const HttpRequest& req, HttpResponse& res, int64_t account) {
    auto row = m_ctx.db.One("SELECT object_key, name FROM files WHERE id = ? AND owner = ?",
                            {req.Param("id"), account});
    if (!row) {
        ServiceContext::Fail(res, 404, "no such document", 404);
        return;
    }
    std::string address = m_ctx.DownloadAddress(Database::Text((*row)[0]), Database::Text((*row)[1]));
    if (address.empty()) {
        ServiceContext::FailStore(res);
        return;
    }
    ServiceContext::Ok(res, Json::Value(address));
}

void CloudApi::Remove(const HttpRequest& req, HttpResponse& res, int64_t account) {
    std::string key;
    {
        Database::Transaction transaction(m_ctx.db);
        auto row = m_ctx.db.One("SELECT object_key FROM files WHERE id = ? AND owner = ?",
                                {req.Param("id"), account});
        if (!row) {
            ServiceContext::Fail(res, 404, "no such document", 404);
            return;
        }
        key = Database::Text((*row)[0]);
        if (!m_ctx.db.Exec("DELETE FROM files WHERE id = ? AND owner = ?", {req.Param("id"), account}) ||
            !transaction.Commit()) {
            ServiceContext::FailStore(res);
            return;
        }
    }
    m_storage.RemoveObject(key);
    ServiceContext::Ok(res);
}

void CloudApi::UploadForm(const HttpRequest& req, HttpResponse& res, int64_t account) {
    Json::Value body;
    bool parsed = ServiceContext::ParseBody(req, body);
    JsonFields fields(body);
    fields.Text("fileName");
    if (!parsed || !fields.Ok()) {
        ServiceContext::Fail(res, 400, "the request is not an upload-form request");
        return;
    }
    Json::Value form = m_storage.NewUploadForm(account, "cloud");
    if (form.isNull()) {
        ServiceContext::FailStore(res);
        return;
    }
    ServiceContext::Ok(res, form);
}

std::optional<DbRow> CloudApi::FreshObject(const std::string& key, int64_t account) {
    return m_ctx.db.One("SELECT size, md5 FROM objects o WHERE object_key = ? AND owner = ? AND kind = 'cloud'"
                        " AND NOT EXISTS (SELECT 1 FROM files f WHERE f.object_key = o.object_key)",
                        {key, account});
}

void CloudApi::Save(const HttpRequest& req, HttpResponse& res, int64_t account) {
    Json::Value body;
    bool parsed = ServiceContext::ParseBody(req, body);
    JsonFields fields(body);
    std::string name = Utf8Prefix(fields.Text("name"), kMaxNameBytes);
    std::string objectKey = fields.Text("objectKey", true);
    fields.Text("md5");
    if (!parsed || !fields.Ok() || !body["objectKey"].isString()) {
        ServiceContext::Fail(res, 400, "the request is not a new document");
        return;
    }
    int64_t now = ServiceContext::Now();
    Database::Transaction transaction(m_ctx.db);
    auto object = FreshObject(objectKey, account);
    if (!object) {
        ServiceContext::Fail(res, 404, "no such uploaded file", 404);
        return;
    }
    if (!m_storage.FitsQuota(account, Database::Int((*object)[0]))) {
        ServiceContext::Fail(res, 413, "the cloud storage of this account is full");
        return;
    }
    // The digest is the service's own reading of the stored bytes.
    if (!m_ctx.db.Exec("INSERT INTO files (owner, name, object_key, md5, size, updated) VALUES (?, ?, ?, ?, ?, ?)",
                       {account, name, objectKey, (*object)[1], (*object)[0], now})) {
        ServiceContext::FailStore(res);
        return;
    }
    int64_t id = m_ctx.db.LastId();
    if (!transaction.Commit()) {
        ServiceContext::FailStore(res);
        return;
    }
    Json::Value data(Json::objectValue);
    data["id"] = std::to_string(id);
    data["updateTime"] = ServiceContext::TimeText(now);
    data["md5"] = Database::Text((*object)[1]);
    ServiceContext::Ok(res, data);
}

void CloudApi::Update(const HttpRequest& req, HttpResponse& res, int64_t account) {
    Json::Value body;
    bool parsed = ServiceContext::ParseBody(req, body);
    JsonFields fields(body);
    std::string id = fields.Text("id", true);
    std::string objectKey = fields.Text("objectKey", true);
    fields.Text("md5");
    if (!parsed || !fields.Ok() || !body["objectKey"].isString()) {
        ServiceContext::Fail(res, 400, "the request is not a new version");
        return;
    }
    std::string oldKey;
    int64_t now = ServiceContext::Now();
    {
        Database::Transaction transaction(m_ctx.db);
        auto file = m_ctx.db.One("SELECT object_key, size FROM files WHERE id = ? AND owner = ?", {id, account});
        auto object = FreshObject(objectKey, account);
        if (!file || !object) {
            ServiceContext::Fail(res, 404, file ? "no such uploaded file" : "no such document", 404);
            return;
        }
        if (!m_storage.FitsQuota(account, Database::Int((*object)[0]) - Database::Int((*file)[1]))) {
            ServiceContext::Fail(res, 413, "the cloud storage of this account is full");
            return;
        }
        oldKey = Database::Text((*file)[0]);
        if (!m_ctx.db.Exec("UPDATE files SET object_key = ?, md5 = ?, size = ?, updated = ? WHERE id = ?",
                           {objectKey, (*object)[1], (*object)[0], now, id}) ||
            !transaction.Commit()) {
            ServiceContext::FailStore(res);
            return;
        }
    }
    m_storage.RemoveObject(oldKey);
    Json::Value data(Json::objectValue);
    data["id"] = id;
    data["updateTime"] = ServiceContext::TimeText(now);
    ServiceContext::Ok(res, data);
}
