#pragma once
// What a handler answers: a status, header values and a body, either text or an open file that
// is sent as it is read.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class HttpResponse {
public:
    HttpResponse() = default;
    ~HttpResponse();
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    int status = 200;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;

    void SetContent(std::string content, const std::string& type);
    void SetHeader(const std::string& name, const std::string& value);
    void SetRedirect(const std::string& location, int redirectStatus);
    // The body is size bytes of the file open as fd, which the response takes over.
    void SetFile(int fd, int64_t size, const std::string& type);
    // Hands the file's descriptor on (-1 when the body is text); the caller then closes it.
    int TakeFile(int64_t& size);

private:
    int m_fileFd = -1;
    int64_t m_fileSize = 0;
};
