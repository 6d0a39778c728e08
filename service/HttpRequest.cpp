#include "service/HttpRequest.h"

#include "service/Utf8Text.h"

#include <strings.h>

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string HttpRequest::Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

bool HttpRequest::HasHeader(const std::string& name) const { return headers.count(name) > 0; }

std::string HttpRequest::Param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

bool HttpRequest::HasParam(const std::string& name) const { return params.count(name) > 0; }

bool HttpRequest::IsMultipart() const {
    return strncasecmp(Header("Content-Type").c_str(), "multipart/form-data", 19) == 0;
}

bool HttpRequest::IsForm() const {
    return strncasecmp(Header("Content-Type").c_str(), "application/x-www-form-urlencoded", 33) == 0;
}

std::string HttpRequest::Decode(const std::string& text, bool plusIsSpace) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

void HttpRequest::SetTarget(const std::string& target) {
    size_t question = target.find('?');
    path = Decode(target.substr(0, question), false);
    if (question != std::string::npos) AddQuery(target.substr(question + 1));
}

bool HttpRequest::AddQuery(const std::string& text) {
    bool utf8 = true;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(at, end - at);
        size_t equals = item.find('=');
        std::string name = Decode(item.substr(0, equals), true);
        std::string value = equals == std::string::npos ? std::string() : Decode(item.substr(equals + 1), true);
        if (!name.empty()) {
            utf8 = utf8 && IsUtf8(name) && IsUtf8(value);
            params.emplace(std::move(name), std::move(value));
        }
        at = end + 1;
    }
    return utf8;
}
