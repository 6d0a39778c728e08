#pragma once
// Stored files: the signed upload forms the service hands out, the form POST that stores a file
// under a name the service made, and downloads through short-lived tickets.
#include "service/HttpRoutes.h"
#include "service/MultipartUpload.h"
#include "service/ServiceContext.h"

class StorageApi {
public:
    explicit StorageApi(ServiceContext& context) : m_ctx(context) {}
    void Register(HttpRoutes& routes);

    // The data of an upload-form reply ("ossaccessKeyId", "policy", "signature", "callback",
    // "key", "host") for one file of the given kind ("cloud", "convert") and owner (0: none);
    // null when the form could not be written.
    Json::Value NewUploadForm(int64_t owner, const std::string& kind);
    // Stores a finished file under a new key of its own; the key, or "" on failure. client is
    // the address of the client that sent it, which anonymous files are counted against.
    std::string StoreFile(const std::string& tempPath, int64_t owner, const std::string& kind,
                          const std::string& client = {});
    // Removes an object that nothing refers to any more.
    void RemoveObject(const std::string& key);
    // Whether the account's documents, grown by extra bytes, stay within its quota. Uploads not
    // saved as documents do not count: they are swept after a while.
    bool FitsQuota(int64_t account, int64_t extra);
    // Whether size more bytes sent without an account from client stay within the anonymous
    // quotas, per address and in all (otherwise false with the reason), for an upload that holds
    // the reservation ticket: the room the client's other
    // uploads in progress have reserved counts as used, and the ticket's own reservation ends
    // here, fitting or not (a file that fits counts once recorded). Call it under the
    // reservations' record lock, with the file recorded before the lock is let go.
    bool TakeAnonymousRoom(const std::string& client, int64_t size, uint64_t ticket, std::string& message);
    // A new temporary file in the data folder's tmp/ (the caller removes or renames it).
    std::string NewTempPath();

private:
    void Upload(const HttpRequest& req, HttpResponse& res);
    void Download(const HttpRequest& req, HttpResponse& res);

    ServiceContext& m_ctx;
};
