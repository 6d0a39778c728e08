#pragma once
// Delivers a sign-in code: the configured mail or SMS command (run without a shell around the
// address, which is its first argument; the message is its input), or SMTP through libcurl.
// The code is never logged.
#include "service/ServiceConfig.h"

#include <string>

class CodeSender {
public:
    explicit CodeSender(const ServiceConfig& config) : m_config(config) {}
    bool CanSend(bool mobile) const;
    // language: the language the program asks in ("de_de", "zh_cn"; English for any other).
    bool Send(const std::string& account, bool mobile, const std::string& code, const std::string& language = {}) const;

private:
    bool RunCommand(const std::string& command, const std::string& account, const std::string& message) const;
    bool SendSmtp(const std::string& account, const std::string& subject, const std::string& message) const;
    const ServiceConfig& m_config;
};
