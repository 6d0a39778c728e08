#include "service/HttpResponse.h"

#include <unistd.h>

HttpResponse::~HttpResponse() {
    if (m_fileFd >= 0) close(m_fileFd);
}

void HttpResponse::SetContent(std::string content, const std::string& type) {
    body = std::move(content);
    contentType = type;
}

void HttpResponse::SetHeader(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }

void HttpResponse::SetRedirect(const std::string& location, int redirectStatus) {
    SetHeader("Location", location);
    status = redirectStatus;
}

void HttpResponse::SetFile(int fd, int64_t size, const std::string& type) {
    if (m_fileFd >= 0) close(m_fileFd);
    m_fileFd = fd;
    m_fileSize = size;
    contentType = type;
    body.clear();
}

int HttpResponse::TakeFile(int64_t& size) {
    int fd = m_fileFd;
    size = m_fileSize;
    m_fileFd = -1;
    return fd;
}
