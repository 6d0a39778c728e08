#include "service/CloudApi.h"

#include <algorithm>

void CloudApi::Register(httplib::Server& server) {
    server.Get("/orvend-api/api/file/page", Authed(&CloudApi::List));
    server.Get("/orvend-api/api/file/downloadUrl", Authed(&CloudApi::DownloadUrl));
    server.Post("/orvend-api/api/file/remove", Authed(&CloudApi::Remove));
    server.Post("/orvend-api/api/file/oss/token", Authed(&CloudApi::UploadForm));
    server.Post("/orvend-api/api/file/save", Authed(&CloudApi::Save));
    server.Post("/orvend-api/api/file/update", Authed(&CloudApi::Update));
}

httplib::Server::Handler CloudApi::Authed(Handler handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
        int64_t account = 0;
        auto state = m_ctx.Authenticate(req, account);
        if (state != ServiceContext::TokenState::Valid) {
            ServiceContext::FailAuth(res, state);
            return;
        }
        (this->*handler)(req, res, account);
    };
}

void CloudApi::List(const httplib::Request& req, httplib::Response& res, int64_t account) {
    int64_t page = std::max<int64_t>(1, std::atoll(req.get_param_value("current").c_str()));
    int64_t size = std::clamp<int64_t>(std::atoll(req.get_param_value("size").c_str()), 1, 200);
    auto count = m_ctx.db.One("SELECT COUNT(*) FROM files WHERE owner = ?", {account});
    int64_t total = count ? Database::Int((*count)[0]) : 0;
    std::vector<DbRow> rows;
    m_ctx.db.Exec("SELECT id, name, object_key, md5, updated, size FROM files WHERE owner = ?"
                  " ORDER BY updated DESC, id DESC LIMIT ? OFFSET ?",
                  {account, size, (page - 1) * size}, &rows);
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

void CloudApi::DownloadUrl(const httplib::Request& req, httplib::Response& res, int64_t account) {
    auto row = m_ctx.db.One("SELECT object_key, name FROM files WHERE id = ? AND owner = ?",
                            {req.get_param_value("id"), account});
    if (!row) {
        ServiceContext::Fail(res, 404, "no such document", 404);
        return;
    }
    ServiceContext::Ok(res, Json::Value(m_ctx.DownloadAddress(Database::Text((*row)[0]), Database::Text((*row)[1]))));
}

void CloudApi::Remove(const httplib::Request& req, httplib::Response& res, int64_t account) {
    std::string key;
    {
        Database::Transaction transaction(m_ctx.db);
        auto row = m_ctx.db.One("SELECT object_key FROM files WHERE id = ? AND owner = ?",
                                {req.get_param_value("id"), account});
        if (!row) {
            ServiceContext::Fail(res, 404, "no such document", 404);
            return;
        }
        key = Database::Text((*row)[0]);
        m_ctx.db.Exec("DELETE FROM files WHERE id = ? AND owner = ?", {req.get_param_value("id"), account});
        transaction.Commit();
    }
    m_storage.RemoveObject(key);
    ServiceContext::Ok(res);
}

void CloudApi::UploadForm(const httplib::Request& req, httplib::Response& res, int64_t account) {
    Json::Value body;
    if (!ServiceContext::ParseBody(req, body) || !body.isObject()) {
        ServiceContext::Fail(res, 400, "the request is not an upload-form request");
        return;
    }
    ServiceContext::Ok(res, m_storage.NewUploadForm(account, "cloud"));
}

std::optional<DbRow> CloudApi::FreshObject(const std::string& key, int64_t account) {
    return m_ctx.db.One("SELECT size, md5 FROM objects o WHERE object_key = ? AND owner = ? AND kind = 'cloud'"
                        " AND NOT EXISTS (SELECT 1 FROM files f WHERE f.object_key = o.object_key)",
                        {key, account});
}

void CloudApi::Save(const httplib::Request& req, httplib::Response& res, int64_t account) {
    Json::Value body;
    if (!ServiceContext::ParseBody(req, body) || !body.isObject() || !body["objectKey"].isString()) {
        ServiceContext::Fail(res, 400, "the request is not a new document");
        return;
    }
    std::string name = body["name"].asString().substr(0, 1024);
    int64_t now = ServiceContext::Now();
    Database::Transaction transaction(m_ctx.db);
    auto object = FreshObject(body["objectKey"].asString(), account);
    if (!object) {
        ServiceContext::Fail(res, 404, "no such uploaded file", 404);
        return;
    }
    // The digest is the service's own reading of the stored bytes.
    m_ctx.db.Exec("INSERT INTO files (owner, name, object_key, md5, size, updated) VALUES (?, ?, ?, ?, ?, ?)",
                  {account, name, body["objectKey"].asString(), (*object)[1], (*object)[0], now});
    int64_t id = m_ctx.db.LastId();
    transaction.Commit();
    Json::Value data(Json::objectValue);
    data["id"] = std::to_string(id);
    data["updateTime"] = ServiceContext::TimeText(now);
    data["md5"] = Database::Text((*object)[1]);
    ServiceContext::Ok(res, data);
}

void CloudApi::Update(const httplib::Request& req, httplib::Response& res, int64_t account) {
    Json::Value body;
    if (!ServiceContext::ParseBody(req, body) || !body.isObject() || !body["objectKey"].isString()) {
        ServiceContext::Fail(res, 400, "the request is not a new version");
        return;
    }
    std::string id = body["id"].isString() ? body["id"].asString() : body["id"].isIntegral() ? std::to_string(body["id"].asInt64()) : "";
    std::string oldKey;
    int64_t now = ServiceContext::Now();
    {
        Database::Transaction transaction(m_ctx.db);
        auto file = m_ctx.db.One("SELECT object_key FROM files WHERE id = ? AND owner = ?", {id, account});
        auto object = FreshObject(body["objectKey"].asString(), account);
        if (!file || !object) {
            ServiceContext::Fail(res, 404, file ? "no such uploaded file" : "no such document", 404);
            return;
        }
        oldKey = Database::Text((*file)[0]);
        m_ctx.db.Exec("UPDATE files SET object_key = ?, md5 = ?, size = ?, updated = ? WHERE id = ?",
                      {body["objectKey"].asString(), (*object)[1], (*object)[0], now, id});
        transaction.Commit();
    }
    m_storage.RemoveObject(oldKey);
    Json::Value data(Json::objectValue);
    data["id"] = id;
    data["updateTime"] = ServiceContext::TimeText(now);
    ServiceContext::Ok(res, data);
}
