#pragma once
// Conversion tasks: the upload ticket, the nonce, task creation and status, and the older
// converter interface under /PCApi that uploads, polls and downloads by a signature.
#include "service/ServiceContext.h"
#include "service/StorageApi.h"
#include "service/TaskRunner.h"

class ConvertApi {
public:
    ConvertApi(ServiceContext& context, StorageApi& storage, TaskRunner& runner)
        : m_ctx(context), m_storage(storage), m_runner(runner) {}
    void Register(httplib::Server& server);

private:
    void ClientToken(const httplib::Request& req, httplib::Response& res);
    void Nonce(const httplib::Request& req, httplib::Response& res);
    void Convert(const httplib::Request& req, httplib::Response& res);
    void Info(const httplib::Request& req, httplib::Response& res);
    void LegacyUpload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                      const std::string& operateType);
    void LegacyResult(const httplib::Request& req, httplib::Response& res);
    void LegacyDownload(const httplib::Request& req, httplib::Response& res);
    // Queues a task for a stored file; a type this service cannot convert ends failed at once.
    std::string CreateTask(int64_t owner, const std::string& operateType, const std::string& ext,
                           const std::string& key, const std::string& legacySignature = {},
                           const std::string& options = {});
    // The task of a legacy signature ("signature" or "signature-timeStamp") that the request's
    // "token" header may see.
    std::optional<DbRow> LegacyTask(const httplib::Request& req, httplib::Response& res);
    static std::string OcrOptions(const std::string& names);
    static void LegacyReply(httplib::Response& res, int status, const std::string& message, const Json::Value& data);

    ServiceContext& m_ctx;
    StorageApi& m_storage;
    TaskRunner& m_runner;
};
