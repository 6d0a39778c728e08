#pragma once
// One request as the handlers read it: the method, the decoded path, the query's and a form
// body's decoded values, the header values, the body and the client's address.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MultipartUpload;

// Header names compare without regard to case.
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class HttpRequest {
public:
    std::string method;
    std::string path;
    std::string remoteAddress;
    std::string body;
    std::multimap<std::string, std::string, HeaderNameLess> headers;
    std::multimap<std::string, std::string> params;
    // The groups a route's pattern matched in the path; [0] is the whole path.
    std::vector<std::string> matches;
    // Upload routes: the form, read from the body as it came (the body itself is not kept).
    MultipartUpload* upload = nullptr;
    // Upload and spreadsheet routes: the room reserved for the body (UploadReservations).
    uint64_t reservation = 0;

    // The first value of the header or parameter; "" when there is none.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    std::string Param(const std::string& name) const;
    bool HasParam(const std::string& name) const;
    bool IsMultipart() const;
    bool IsForm() const;

    // "/path?query" as sent: the path decoded, the query's values added to the parameters.
    void SetTarget(const std::string& target);
    // "a=1&b=%20c" into the parameters; '+' is a space, as forms and query strings write it.
    // False when a decoded name or value is not UTF-8.
    bool AddQuery(const std::string& text);
    static std::string Decode(const std::string& text, bool plusIsSpace);
};
