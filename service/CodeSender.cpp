#include "service/CodeSender.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

struct SmtpBody {
    std::string text;
    size_t at = 0;
};

size_t ReadSmtpBody(char* out, size_t size, size_t count, void* user) {
    auto* body = static_cast<SmtpBody*>(user);
    size_t n = std::min(size * count, body->text.size() - body->at);
    std::memcpy(out, body->text.data() + body->at, n);
    body->at += n;
    return n;
}

} // namespace

bool CodeSender::CanSend(bool mobile) const {
    return mobile ? !m_config.smsCommand.empty() : (!m_config.mailCommand.empty() || !m_config.smtpUrl.empty());
}

bool CodeSender::Send(const std::string& account, bool mobile, const std::string& code) const {
    std::string message = "Your OrvendPDF sign-in code is " + code + ". It is valid for " +
                          std::to_string(m_config.codeSeconds / 60) + " minutes.\n";
    if (mobile) return RunCommand(m_config.smsCommand, account, message);
    if (!m_config.mailCommand.empty()) return RunCommand(m_config.mailCommand, account, message);
    return SendSmtp(account, message);
}

bool CodeSender::RunCommand(const std::string& command, const std::string& account, const std::string& message) const {
    int input[2];
    if (command.empty() || pipe2(input, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    if (child == 0) {
        dup2(input[0], 0);
        // The operator's command is the shell text; the address reaches it only as "$1".
        execl("/bin/sh", "sh", "-c", command.c_str(), "orvend-code", account.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    signal(SIGPIPE, SIG_IGN);
    ssize_t written = write(input[1], message.data(), message.size());
    close(input[1]);
    // A hook that hangs must not hold the request: it gets 30 seconds.
    int status = 0;
    for (int waited = 0; waited < 300; ++waited) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return written == static_cast<ssize_t>(message.size()) && WIFEXITED(status) &&
                                  WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

bool CodeSender::SendSmtp(const std::string& account, const std::string& message) const {
    if (m_config.smtpUrl.empty() || m_config.mailFrom.empty()) return false;
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    SmtpBody body;
    body.text = "From: " + m_config.mailFrom + "\r\nTo: " + account +
                "\r\nSubject: OrvendPDF sign-in code\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + message;
    struct curl_slist* recipients = curl_slist_append(nullptr, ("<" + account + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, m_config.smtpUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + m_config.mailFrom + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    if (!m_config.smtpUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_config.smtpUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_config.smtpPassword.c_str());
    }
    // The code travels only under TLS, with the server's certificate checked.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_config.smtpCaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, m_config.smtpCaFile.c_str());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadSmtpBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &body);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}
